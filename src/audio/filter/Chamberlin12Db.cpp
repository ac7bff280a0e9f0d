#include "audio/filter/Chamberlin12Db.h"

#include "audio/other/AudioMath.h"
#include "shared/EngineConstants.h"

#include <cmath>

namespace hx {

namespace {
// Above this the damping is held: q may not reach 0, or the filter would ring
// forever.
const float kMaxResonance = 0.99f;
const float kMinDamping = 0.01f;
// Distance kept from the stability limit f < 2 - q.
const float kStabilityMargin = 0.01f;
// pi * fc / fs. Between Nyquist and the sample rate 2 sin() folds back to
// lower frequencies, which is how this filter behaves there. From fc = fs on
// it turns negative (or, not a number, undefined) and the recursion blows up;
// a cutoff there (a low sample rate, a control far beyond 1) acts as Nyquist.
const double kSampleRateMultPi = 3.141592653589793;
const double kNyquistMultPi = 1.5707963267948966;
} // namespace

Chamberlin12Db::Chamberlin12Db(Globals* globals, AudioNode* parent)
    : Filter(globals, parent)
    , m_inPortCutoff(nullptr)
    , m_inPortResonance(nullptr)
    , m_inPortAudio(nullptr)
    , m_outPort(nullptr)
    , m_state()
    , m_cutoffMultPi(0.0)
    , m_f(0.0)
    , m_q(0.0)
{
    m_inPortCutoff = createInPort(1, EngineConstants::SUB_BLOCK_FRAMES);
    m_inPortResonance = createInPort(1, EngineConstants::SUB_BLOCK_FRAMES);
    m_inPortAudio = createInPort(2, EngineConstants::SUB_BLOCK_FRAMES);
    m_outPort = createOutPort(2, EngineConstants::SUB_BLOCK_FRAMES);
    Chamberlin12Db::reset();
}

Chamberlin12Db::~Chamberlin12Db() = default;

void Chamberlin12Db::process(int n)
{
    bool const cutoffModulated = m_inPortCutoff->isModulated();
    bool const resonanceModulated = m_inPortResonance->isConnected() && m_inPortResonance->isModulated();
    if (cutoffModulated && resonanceModulated) {
        processModulatedCutoffAndResonance(n);
    } else if (cutoffModulated) {
        processModulatedCutoff(n);
    } else if (resonanceModulated) {
        processModulatedResonance(n);
    } else {
        processUnmodulated(n);
    }
}

void Chamberlin12Db::reset()
{
    for (State& state : m_state) {
        state.low = 0.0;
        state.band = 0.0;
    }
}

void Chamberlin12Db::setParameters(float cutoff, float resonance)
{
    updateCutoff(cutoff);
    updateResonance(resonance);
    clampFrequency();
}

void Chamberlin12Db::setParametersModulatedCutoff(float resonance)
{
    updateResonance(resonance);
    updateFrequencyFromCutoff();
    clampFrequency();
}

void Chamberlin12Db::setParametersModulatedResonance(float cutoff)
{
    updateCutoff(cutoff);
    clampFrequency();
}

void Chamberlin12Db::updateCutoff(float cutoff)
{
    m_cutoffMultPi = getAudioMath()->getCutoffMultiplicatorMultPi(static_cast<double>(cutoff));
    // Also catches NaN.
    if (!(m_cutoffMultPi < kSampleRateMultPi)) {
        m_cutoffMultPi = kNyquistMultPi;
    }
    updateFrequencyFromCutoff();
}

void Chamberlin12Db::updateFrequencyFromCutoff()
{
    m_f = 2.0 * std::sin(m_cutoffMultPi);
}

void Chamberlin12Db::updateResonance(float resonance)
{
    if (resonance > kMaxResonance) {
        m_q = static_cast<double>(kMinDamping);
    } else {
        m_q = static_cast<double>(1.0f - resonance);
    }
}

void Chamberlin12Db::clampFrequency()
{
    double const limit = 2.0 - m_q;
    if (m_f >= limit) {
        m_f = limit - static_cast<double>(kStabilityMargin);
    }
}

} // namespace hx
