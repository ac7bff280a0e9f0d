#include "audio/other/WaveBandlimited.h"

#include "platform/fft/FFTReal.h"

#include <algorithm>

namespace hx {

namespace {

int boundedMode(float value)
{
    if (!(value >= 0.0f)) { // negative or NaN
        return 0;
    }
    if (value >= static_cast<float>(WaveBandlimited::MAX_MODE)) {
        return WaveBandlimited::MAX_MODE;
    }
    return static_cast<int>(value);
}

} // namespace

WaveBandlimited::WaveBandlimited(Globals* globals, AudioNode* parent)
    : Wave(globals, parent)
    , m_inPortMode(nullptr)
    , m_ifftBuffer()
    , m_spectrumWaveBasis()
    , m_spectrumOktave()
    , m_spectrum()
    , m_fft()
    , m_fftOwned()
{
    m_inPortMode = createInPort(1, 1);
    m_ifftBuffer.assign(OCTAVE0_SAMPLES, 0.0f);
    m_spectrumWaveBasis.assign(WAVE_BASIS_SAMPLES, 0.0f);

    m_fftOwned[0].reset(new FFTReal(WAVE_BASIS_SAMPLES));
    m_spectrum[0] = m_spectrumWaveBasis.data();
    for (int o = 0; o < OCTAVE_COUNT; ++o) {
        int const samples = getOctaveSamples(o);
        m_fftOwned[o + 1].reset(new FFTReal(samples));
        m_spectrumOktave[o].assign(static_cast<size_t>(samples), 0.0f);
        m_spectrum[o + 1] = m_spectrumOktave[o].data();
    }
    for (int i = 0; i < FFT_COUNT; ++i) {
        m_fft[i] = m_fftOwned[i].get();
    }
}

WaveBandlimited::~WaveBandlimited()
{
    for (int i = 0; i < FFT_COUNT; ++i) {
        m_fft[i] = nullptr;
        m_fftOwned[i].reset();
    }
}

void WaveBandlimited::step3MapWaves()
{
    if (!m_inPortMode->isConnected()) {
        mapAliasedWaves();
        return;
    }
    int const mode = boundedMode(m_inPortMode->getValue());
    if (mode < FIRST_BANDLIMITED_MODE) {
        // The spectrograph transforms octave 5's T, which is averaged from
        // the octaves below it.
        mapAliasedWaves(SPECTROGRAPH_OCTAVE + 1);
        evaluateSpectrographForGui();
    } else {
        mapAntiAliasedWaves();
    }
}

void WaveBandlimited::mapAntiAliasedWaves()
{
    m_fft[0]->forward(m_outPortWaveBasis->getChannel(0), m_spectrum[0]);

    // Each octave's spectrum is cut from the one above it: the bins below a
    // quarter of the table length, scaled by the length ratio (0.25 from the
    // render, 0.5 between octaves) so that a table keeps the render's level.
    // The packed layout puts Re of bin k at k and Im at half + k.
    // Display-only, the chain stops at the spectrograph's octave and only
    // octave 0, the one shown, is transformed back: each spectrum is cut
    // from the spectrum above it, never from a table (the inverse transform
    // leaves its input as it was), so skipping the other tables changes no
    // value that is shown.
    int const octaves = m_displayOnly ? SPECTROGRAPH_OCTAVE + 1 : OCTAVE_COUNT;
    int sourceLength = WAVE_BASIS_SAMPLES;
    for (int o = 0; o < octaves; ++o) {
        int const length = getOctaveSamples(o);
        int const half = length / 2;
        int const sourceHalf = sourceLength / 2;
        int const kept = length / 4;
        float const scale = static_cast<float>(length) / static_cast<float>(sourceLength);
        float const* const source = m_spectrum[o];
        float* const target = m_spectrum[o + 1];
        for (int k = 0; k < kept; ++k) {
            target[k] = scale * source[k];
        }
        // Index half is the real part of the highest bin, not an imaginary
        // part: copying the source's highest bin there would put an
        // alternating component, the very top of the band, into every table.
        target[half] = 0.0f;
        for (int k = 1; k < kept; ++k) {
            target[half + k] = scale * source[sourceHalf + k];
        }
        // The bins kept..half-1 are never written and stay 0 from construction
        // (the spectrograph clears what it writes above bin 63).

        if (!m_displayOnly || o == 0) {
            m_fft[o + 1]->inverse(target, m_ifftBuffer.data());
            m_fft[o + 1]->rescale(m_ifftBuffer.data());
            std::copy(m_ifftBuffer.begin(), m_ifftBuffer.begin() + length, m_outPortWave[o]->getChannel(0));
        }
        sourceLength = length;
    }
    if (m_displayOnly) {
        return;
    }
    mapWavesD0();
    mapWavesD1D2D3();
}

void WaveBandlimited::evaluateSpectrographForGui()
{
    float* const spectrum = m_spectrum[SPECTROGRAPH_OCTAVE + 1];
    m_fft[SPECTROGRAPH_OCTAVE + 1]->forward(m_outPortWave[SPECTROGRAPH_OCTAVE]->getChannel(0), spectrum);
    // Only the harmonics below a quarter of the table length are shown:
    // clear Re and Im of bins 64..127 (element 128, the highest bin, stays).
    int const half = SPECTROGRAPH_LENGTH / 2;
    int const shown = SPECTROGRAPH_LENGTH / 4;
    std::fill(spectrum + shown, spectrum + half, 0.0f);
    std::fill(spectrum + half + shown, spectrum + SPECTROGRAPH_LENGTH, 0.0f);
}

} // namespace hx
