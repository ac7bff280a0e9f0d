#pragma once

#include "audio/base/AudioNode.h"

namespace hx {

// A gain factor from two LFOs: (l1 * lfo1 + 1) * (l2 * lfo2 + 1) over the
// LFOs that apply (intensity not 0 and a signal present). With none the
// output's flag is cleared and its samples are left as they were.
class VolumeModulationMasterLfos : public AudioNode
{
public:
    VolumeModulationMasterLfos(Globals* globals, AudioNode* parent);
    ~VolumeModulationMasterLfos() override;

    // Audio thread; n at most 512.
    void process(int n) override;

    Port<float>* m_inPortLfo1;
    Port<float>* m_inPortLfo1Intensity;
    Port<float>* m_inPortLfo2;
    Port<float>* m_inPortLfo2Intensity;
    Port<float>* m_outPort;
};

} // namespace hx
