#pragma once

#include "audio/filter/Filter.h"

namespace hx {

// Stereo 12 dB/octave state-variable filter (Chamberlin topology). Per
// channel and sample, in double precision:
//   low  += f * band
//   high  = in - low - q * band
//   band += f * high
// with f = 2 sin(pi fc / fs) and q = 1 - resonance (at least 0.01). A cutoff
// at or above the sample rate acts as Nyquist, and f is held below 2 - q,
// where the recursion would turn unstable. In the z domain, with
// D(z) = 1 + (f^2 + q f - 2) z^-1 + (1 - q f) z^-2:
//   low/in = f^2 z^-1 / D,  band/in = f (1 - z^-1) / D,  high/in = (1 - z^-1)^2 / D.
//
// The response variants only choose what reaches the output and how an
// unmodulated resonance is read; the per-sample loop is shared
// (processBlock), instantiated once per variant and modulation case.
class Chamberlin12Db : public Filter
{
public:
    struct State
    {
        double low;
        double high;
        double band;
    };

    Chamberlin12Db(Globals* globals, AudioNode* parent);
    ~Chamberlin12Db() override;

    // Audio thread. n <= 512.
    void process(int n) override;
    void reset() override;

    virtual void processUnmodulated(long n) = 0;
    virtual void processModulatedCutoff(long n) = 0;
    virtual void processModulatedResonance(long n) = 0;
    virtual void processModulatedCutoffAndResonance(long n) = 0;

    // Block set-up: coefficients for the controls that stay constant.
    void setParameters(float cutoff, float resonance);
    void setParametersModulatedCutoff(float resonance);
    void setParametersModulatedResonance(float cutoff);
    void setParametersModulatedCutoffResonance() {}

    // One sample of both channels with the current coefficients.
    void tick(float inLeft, float inRight)
    {
        tickChannel(m_state[0], inLeft);
        tickChannel(m_state[1], inRight);
    }
    void tickModulatedCutoff(float inLeft, float inRight, float cutoff)
    {
        updateCutoff(cutoff);
        clampFrequency();
        tick(inLeft, inRight);
    }
    void tickModulatedResonance(float inLeft, float inRight, float resonance)
    {
        updateResonance(resonance);
        updateFrequencyFromCutoff();
        clampFrequency();
        tick(inLeft, inRight);
    }
    void tickModulatedCutoffResonance(float inLeft, float inRight, float cutoff, float resonance)
    {
        updateCutoff(cutoff);
        updateResonance(resonance);
        clampFrequency();
        tick(inLeft, inRight);
    }

    Port<float>* m_inPortCutoff;
    Port<float>* m_inPortResonance;
    Port<float>* m_inPortAudio;
    Port<float>* m_outPort;

protected:
    // Response supplies:
    //   static double output(State const&)  the value written per channel;
    //   static constexpr bool s_resonanceNeedsConnection  whether an
    //     unconnected resonance port counts as resonance 0.
    template <class Response, bool kModulatedCutoff, bool kModulatedResonance>
    void processBlock(long n);

    State m_state[2];
    double m_cutoffMultPi;
    double m_f;
    double m_q;

private:
    void tickChannel(State& s, float in)
    {
        s.low = s.low + m_f * s.band;
        s.high = static_cast<double>(in) - s.low - m_q * s.band;
        s.band = s.band + m_f * s.high;
    }

    void updateCutoff(float cutoff);
    void updateResonance(float resonance);
    void updateFrequencyFromCutoff();
    void clampFrequency();

    template <class Response>
    float unmodulatedResonance();
};

} // namespace hx

// The loop is here so that every response variant instantiates it in its own
// translation unit.
namespace hx {

template <class Response>
float Chamberlin12Db::unmodulatedResonance()
{
    if (Response::s_resonanceNeedsConnection && !m_inPortResonance->isConnected()) {
        return 0.0f;
    }
    return m_inPortResonance->getValue();
}

template <class Response, bool kModulatedCutoff, bool kModulatedResonance>
void Chamberlin12Db::processBlock(long n)
{
    float const* cutoff = nullptr;
    float const* resonance = nullptr;
    if constexpr (kModulatedCutoff && kModulatedResonance) {
        setParametersModulatedCutoffResonance();
        cutoff = m_inPortCutoff->getChannel(0);
        resonance = m_inPortResonance->getChannel(0);
    } else if constexpr (kModulatedCutoff) {
        setParametersModulatedCutoff(unmodulatedResonance<Response>());
        cutoff = m_inPortCutoff->getChannel(0);
    } else if constexpr (kModulatedResonance) {
        setParametersModulatedResonance(m_inPortCutoff->getValue());
        resonance = m_inPortResonance->getChannel(0);
    } else {
        setParameters(m_inPortCutoff->getValue(), unmodulatedResonance<Response>());
    }

    float const* inLeft = m_inPortAudio->getChannel(0);
    float const* inRight = m_inPortAudio->getChannel(1);
    float* outLeft = m_outPort->getChannel(0);
    float* outRight = m_outPort->getChannel(1);

    // In and out may be one buffer (second stages of a cascade): sample i is
    // read before it is overwritten.
    for (long i = 0; i < n; ++i) {
        float const left = inLeft[i];
        float const right = inRight[i];
        if constexpr (kModulatedCutoff && kModulatedResonance) {
            tickModulatedCutoffResonance(left, right, cutoff[i], resonance[i]);
        } else if constexpr (kModulatedCutoff) {
            tickModulatedCutoff(left, right, cutoff[i]);
        } else if constexpr (kModulatedResonance) {
            tickModulatedResonance(left, right, resonance[i]);
        } else {
            tick(left, right);
        }
        outLeft[i] = static_cast<float>(Response::output(m_state[0]));
        outRight[i] = static_cast<float>(Response::output(m_state[1]));
    }
}

} // namespace hx
