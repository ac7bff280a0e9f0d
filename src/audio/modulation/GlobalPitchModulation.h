#pragma once

#include "audio/base/AudioNode.h"

namespace hx {

// A voice's pitch as a frequency ratio 2^sum, the sum in octaves of two
// envelopes, two LFOs (each times its intensity 2v - 1) and an additive
// signal. When nothing applies the output's flag is cleared and nothing is
// written.
class GlobalPitchModulation : public AudioNode
{
public:
    GlobalPitchModulation(Globals* globals, AudioNode* parent);
    ~GlobalPitchModulation() override;

    // Audio thread; n at most 512. The two envelope inputs are wired both or
    // neither (asserted).
    void process(int n) override;

    // Turns the summed octaves into ratios when the output carries a signal.
    void scaleOutPort(int n);

    Port<float>* m_inPortEg1;
    Port<float>* m_inPortEg1Intensity;
    Port<float>* m_inPortEg2;
    Port<float>* m_inPortEg2Intensity;
    Port<float>* m_inPortLfo1;
    Port<float>* m_inPortLfo1Intensity;
    Port<float>* m_inPortLfo2;
    Port<float>* m_inPortLfo2Intensity;
    Port<float>* m_inPortAdd;
    Port<float>* m_outPort;
};

} // namespace hx
