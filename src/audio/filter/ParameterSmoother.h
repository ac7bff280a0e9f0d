#pragma once

#include "audio/base/AudioNode.h"

namespace hx {

// Smooths a control signal with a one-pole low-pass,
//   state = in (1 - a) + a state,  a = exp(-2 pi fc / fs),
// fc = 50 * 2^(8.5 cutoff) Hz fixed at construction. A constant input passes
// straight through and leaves the memory alone, so a later signal resumes
// from where the last one left it.
class ParameterSmoother : public AudioNode
{
public:
    ParameterSmoother(Globals* globals, AudioNode* parent, float cutoff);

    // Audio thread. samples <= 512.
    void process(int samples) override;

    Port<float>* m_inPort;
    Port<float>* m_outPort;

protected:
    float m_cutoff;
    double m_state;
};

} // namespace hx
