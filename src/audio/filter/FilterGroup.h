#pragma once

#include "audio/base/AudioNode.h"

namespace hx {

class Add2Stereo;
class FilterWrapper;
class QuillbendPanModulation;
class QuillbendVolumeModulation;
class Toggle2Ins;

// Two filter slots, routed per block in series (slot 0 then slot 1) or in
// parallel (both fed by the input, each with its own volume and pan stage,
// then summed). Both paths are built and wired once; only the chosen one is
// processed, the other keeps its state. The result of the chosen path reaches
// the output through a Toggle2Ins, whose inputs' modulated flags this node
// sets to name the path.
class FilterGroup : public AudioNode
{
public:
    static constexpr int SLOT_COUNT = 2;
    static constexpr int MOD_SOURCE_COUNT = 4;

    FilterGroup(Globals* globals, AudioNode* parent);
    ~FilterGroup() override;

    // Audio thread. n <= 512.
    void process(int n) override;
    void reset();

    Port<float>* m_inPortCutoff[SLOT_COUNT];
    Port<float>* m_inPortResonance[SLOT_COUNT];
    Port<float>* m_inPortType[SLOT_COUNT];
    Port<float>* m_inPortRouting;
    Port<float>* m_inPortVolume[SLOT_COUNT];
    Port<float>* m_inPortVolumeMod[SLOT_COUNT][MOD_SOURCE_COUNT];
    Port<float>* m_inPortVolumeModIntensity[SLOT_COUNT][MOD_SOURCE_COUNT];
    Port<float>* m_inPortPan[SLOT_COUNT];
    Port<float>* m_inPortPanMod[SLOT_COUNT][MOD_SOURCE_COUNT];
    Port<float>* m_inPortPanModIntensity[SLOT_COUNT][MOD_SOURCE_COUNT];
    Port<float>* m_inPortAudio;
    Port<float>* m_outPort;

protected:
    FilterWrapper* m_serialFilter[SLOT_COUNT];
    FilterWrapper* m_parallelFilter[SLOT_COUNT];
    QuillbendVolumeModulation* m_volumeModulation[SLOT_COUNT];
    QuillbendPanModulation* m_panModulation[SLOT_COUNT];
    Add2Stereo* m_add2Stereo;
    Toggle2Ins* m_toggle2Ins;

private:
    void connectInnerPorts();
};

} // namespace hx
