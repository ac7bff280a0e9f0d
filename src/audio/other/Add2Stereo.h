#pragma once

#include "audio/base/AudioNode.h"

namespace hx {

// Sum of two stereo signals. Reads and writes no modulated flags: whoever
// builds it decides when both inputs carry signals.
class Add2Stereo : public AudioNode
{
public:
    Add2Stereo(Globals* globals, AudioNode* parent);

    // Audio thread.
    void process(int samples) override;

    Port<float>* m_inPortAudio1;
    Port<float>* m_inPortAudio2;
    Port<float>* m_outPort;
};

} // namespace hx
