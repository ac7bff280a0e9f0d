#pragma once

#include "audio/filter/Filter.h"
#include "audio/other/AudioMath.h"

#include <cmath>

namespace hx {

// Stereo 6 dB/octave one-pole smoother, per channel in double precision:
//   state = in (1 - a) + a state,   a = exp(-2 pi fc / fs),
// i.e. low-pass (1 - a) / (1 - a z^-1). The variants decide what reaches the
// output; the loop (processBlock) is shared. A plain OnePole processes nothing.
class OnePole : public Filter
{
public:
    OnePole(Globals* globals, AudioNode* parent);
    ~OnePole() override;

    void reset() override;

    Port<float>* m_inPortCutoff;
    Port<float>* m_inPortAudio;
    Port<float>* m_outPort;

protected:
    // Response supplies static float output(float in, double state).
    template <class Response, bool kModulatedCutoff>
    void processBlock(long n);

    double coefficient(float cutoff) const
    {
        return std::exp(-2.0 * getAudioMath()->getCutoffMultiplicatorMultPi(static_cast<double>(cutoff)));
    }

    double m_stateLeft;
    double m_stateRight;
};

template <class Response, bool kModulatedCutoff>
void OnePole::processBlock(long n)
{
    float const* cutoff = nullptr;
    double a = 0.0;
    if constexpr (kModulatedCutoff) {
        cutoff = m_inPortCutoff->getChannel(0);
    } else {
        a = coefficient(m_inPortCutoff->getValue());
    }

    float const* inLeft = m_inPortAudio->getChannel(0);
    float const* inRight = m_inPortAudio->getChannel(1);
    float* outLeft = m_outPort->getChannel(0);
    float* outRight = m_outPort->getChannel(1);

    // In and out may be one buffer: sample i is read before it is overwritten.
    for (long i = 0; i < n; ++i) {
        if constexpr (kModulatedCutoff) {
            a = coefficient(cutoff[i]);
        }
        float const left = inLeft[i];
        float const right = inRight[i];
        m_stateLeft = static_cast<double>(left) * (1.0 - a) + a * m_stateLeft;
        m_stateRight = static_cast<double>(right) * (1.0 - a) + a * m_stateRight;
        outLeft[i] = Response::output(left, m_stateLeft);
        outRight[i] = Response::output(right, m_stateRight);
    }
}

} // namespace hx
