#pragma once

#include "audio/base/AudioNode.h"

namespace hx {

// Scales one audio signal by two unipolar sources (envelopes, 0..1), two
// bipolar sources (LFOs, -1..1) and a multiplier signal. The unipolar
// intensities a, b are used as stored (0..1), so those factors
// (a * e + 1 - a) only lower the level; the bipolar ones are 2v - 1. No clamp.
// Without an audio signal, or with a full intensity on a missing envelope
// (silence), the output's flag is cleared and nothing is written.
class VolumeModulation : public AudioNode
{
public:
    VolumeModulation(Globals* globals, AudioNode* parent);
    ~VolumeModulation() override;

    // Audio thread; n at most 512.
    void process(int n) override;

    Port<float>* m_inPortAudio;
    Port<float>* m_inPortEg1;
    Port<float>* m_inPortEg1Intensity;
    Port<float>* m_inPortEg2;
    Port<float>* m_inPortEg2Intensity;
    Port<float>* m_inPortLfo1;
    Port<float>* m_inPortLfo1Intensity;
    Port<float>* m_inPortLfo2;
    Port<float>* m_inPortLfo2Intensity;
    Port<float>* m_inPortMult;
    Port<float>* m_outPort;
};

} // namespace hx
