#include "audio/other/AudioMath.h"

#include "shared/EngineConstants.h"

#include <cmath>
#include <cstdlib>

namespace hx {

namespace {
const double kPi = 3.141592653589793;
const float kDefaultSamplerate = 44100.0f;
} // namespace

AudioMath::AudioMath()
    : m_pi(kPi)
    , m_sqrt2(1.41421353816986083984375f)
    , m_samplerate(kDefaultSamplerate)
    , m_pow2()
    , m_noteFrequency()
    , m_piMultMinFilterCutoffDivSamplerate(0.0)
    , m_waveSizeDivSamplerate(0.0)
{
    m_pow2[0] = 1;
    for (int i = 1; i < EngineConstants::WAVE_OCTAVES_COUNT; ++i) {
        m_pow2[i] = m_pow2[i - 1] * 2;
    }

    // Built by repeated multiplication in double from note 0 (three semitones,
    // 2^0.25, above 6.875 Hz = 440 Hz / 64, i.e. 440 Hz five octaves and nine
    // semitones down), so note 69 lands exactly on 440 Hz once rounded to float.
    double frequency = 6.875 * std::pow(2.0, 0.25);
    double const semitone = std::pow(2.0, 1.0 / 12.0);
    for (int note = 0; note < NOTE_COUNT; ++note) {
        m_noteFrequency[note] = static_cast<float>(frequency);
        frequency *= semitone;
    }

    updateDerivedValues();
}

void AudioMath::setSamplerate(float rate)
{
    if (!std::isfinite(rate) || !(rate > 0.0f)) {
        return;
    }
    m_samplerate = rate;
    updateDerivedValues();
}

void AudioMath::updateDerivedValues()
{
    double const rate = static_cast<double>(m_samplerate);
    m_piMultMinFilterCutoffDivSamplerate = (EngineConstants::MIN_FILTER_CUTOFF * m_pi) / rate;
    m_waveSizeDivSamplerate = static_cast<double>(EngineConstants::TABLE_LENGTH) / rate;
}

double AudioMath::getCutoffMultiplicatorMultPi(double x) const
{
    hxassert(m_piMultMinFilterCutoffDivSamplerate != 0);
    return m_piMultMinFilterCutoffDivSamplerate * std::pow(2.0, x * EngineConstants::FILTER_OCTAVES);
}

void AudioMath::failOctaveBound(int exponent)
{
    hxassert(exponent < EngineConstants::WAVE_OCTAVES_COUNT);
    std::abort(); // not reached: the caller has seen the bound broken
}

} // namespace hx
