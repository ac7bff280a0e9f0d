#pragma once

#include "audio/base/AudioNode.h"

namespace hx {

// A pitch offset in octaves from two LFOs: l1 * lfo1 + l2 * lfo2 over the LFOs
// that apply, with no exponent (GlobalPitchModulation takes it as its additive
// input). With none the output's flag is cleared and nothing is written.
class GlobalPitchModulationMasterLfos : public AudioNode
{
public:
    GlobalPitchModulationMasterLfos(Globals* globals, AudioNode* parent);
    ~GlobalPitchModulationMasterLfos() override;

    // Audio thread; n at most 512.
    void process(int n) override;

    Port<float>* m_inPortLfo1;
    Port<float>* m_inPortLfo1Intensity;
    Port<float>* m_inPortLfo2;
    Port<float>* m_inPortLfo2Intensity;
    Port<float>* m_outPort;
};

} // namespace hx
