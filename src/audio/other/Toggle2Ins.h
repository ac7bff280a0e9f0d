#pragma once

#include "audio/base/AudioNode.h"

namespace hx {

// Passes on whichever of two stereo inputs carries a signal; exactly one of
// them must. The output's modulated flag is left to the builder.
class Toggle2Ins : public AudioNode
{
public:
    Toggle2Ins(Globals* globals, AudioNode* parent);

    // Audio thread. Copies whole channels, whatever the block length.
    void process(int samples) override;

    Port<float>* m_inPortAudio1;
    Port<float>* m_inPortAudio2;
    Port<float>* m_outPort;
};

} // namespace hx
