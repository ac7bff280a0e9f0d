#pragma once

#include "audio/other/Wave.h"

#include <memory>
#include <vector>

namespace hx {

class FFTReal;

// A Wave that can build its octave tables band-limited: the render's spectrum
// is cut, per octave, to the harmonics below a quarter of that octave's table
// length and transformed back. It can also offer the editor the spectrum of
// octave 5's table (256 values). The mode input selects:
//   unconnected  averaged tables, spectrum untouched
//   0, 1, 2      averaged tables, spectrum recomputed from octave 5
//   3, 4         band-limited tables, spectrum = the one octave 5 was built from
// A mode outside 0..4 (a host or a chunk may send anything) is bounded to it,
// NaN to 0. Display-only (see Wave), it builds octave 0's T and the spectrum
// the editor shows, and nothing else.
class WaveBandlimited : public Wave
{
public:
    static constexpr int FFT_COUNT = OCTAVE_COUNT + 1; // the render's, then one per octave
    static constexpr int SPECTROGRAPH_OCTAVE = 5;
    static constexpr int SPECTROGRAPH_LENGTH = OCTAVE0_SAMPLES >> SPECTROGRAPH_OCTAVE;
    static constexpr int MAX_MODE = 4;
    static constexpr int FIRST_BANDLIMITED_MODE = 3;

    // Host thread: makes the FFT plans.
    WaveBandlimited(Globals* globals, AudioNode* parent);
    ~WaveBandlimited() override;

    // Audio thread, the table phase of process().
    void step3MapWaves() override;

    float* getSpectrographForGui() { return m_spectrumOktave[SPECTROGRAPH_OCTAVE].data(); }
    int getSpectrographForGuiLength() const { return SPECTROGRAPH_LENGTH; }

    Port<float>* m_inPortMode; // 1 x 1; may stay unconnected

protected:
    void mapAntiAliasedWaves();
    void evaluateSpectrographForGui();

    std::vector<float> m_ifftBuffer;                   // 8192
    std::vector<float> m_spectrumWaveBasis;            // 32768, the render's spectrum
    std::vector<float> m_spectrumOktave[OCTAVE_COUNT]; // 8192 >> o each
    float* m_spectrum[FFT_COUNT];                      // the render's, then octaves 0..11
    FFTReal* m_fft[FFT_COUNT];                         // sizes 32768, 8192, .., 4
    std::unique_ptr<FFTReal> m_fftOwned[FFT_COUNT];    // the same objects, owned
};

} // namespace hx
