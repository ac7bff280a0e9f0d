#pragma once

#include "shared/EngineConstants.h"
#include "shared/HxAssert.h"

namespace hx {

// Per-instance numeric constants and the tables that depend on the sample rate.
class AudioMath
{
public:
    AudioMath();
    AudioMath(AudioMath const&) = delete;
    AudioMath& operator=(AudioMath const&) = delete;

    // Host dispatcher thread. A rate that is not finite or not above 0 is
    // ignored and the previous one kept: a host can send anything here.
    void setSamplerate(float rate);

    double getPi() const { return m_pi; }
    float getSqrt2() const { return m_sqrt2; }
    double getWaveSizeDivSamplerate() const { return m_waveSizeDivSamplerate; }

    float getSamplerate() const
    {
        hxassert(m_samplerate != 0.f);
        return m_samplerate;
    }

    int getPow2(int exponent) const
    {
        if (exponent >= EngineConstants::WAVE_OCTAVES_COUNT) {
            failOctaveBound(exponent);
        }
        return m_pow2[exponent];
    }

    // Callers keep note within 0..127.
    float getNoteFrequency(int note) const { return m_noteFrequency[note]; }

    // pi * fc / fs for a normalised cutoff x, fc = 50 * 2^(8.5 x) Hz.
    double getCutoffMultiplicatorMultPi(double x) const;

    static constexpr int NOTE_COUNT = 128;

private:
    double m_pi;
    float m_sqrt2;
    float m_samplerate;
    int m_pow2[EngineConstants::WAVE_OCTAVES_COUNT];
    float m_noteFrequency[NOTE_COUNT];
    double m_piMultMinFilterCutoffDivSamplerate;
    double m_waveSizeDivSamplerate;

    void updateDerivedValues();
    // The assertion for an octave out of range, kept out of line: only the
    // source file sees the product's name of the bound.
    [[noreturn]] static void failOctaveBound(int exponent);
};

} // namespace hx
