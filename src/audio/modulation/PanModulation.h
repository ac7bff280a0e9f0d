#pragma once

#include "audio/base/AudioNode.h"

namespace hx {

// The output stage: pans the stereo input by a control signal m (-1 full
// right .. +1 full left) with an equal-power law. With p = (m + 1) / 2 clamped
// to 0..1 the gains are sqrt(2p) on the left and sqrt(2(1 - p)) on the right,
// so both are 1 at the centre, their squares always add up to 2, and no
// signal crosses between the channels.
class PanModulation : public AudioNode
{
public:
    PanModulation(Globals* globals, AudioNode* parent);
    ~PanModulation() override;

    // Audio thread. The control input must be connected and carry a
    // per-sample signal in this block. Input and output may share a buffer.
    void process(int samples) override;

    // Audio thread. The same as process(), but reading the stereo input from
    // and writing the output to the given buffers instead of the ports, so a
    // caller that holds the signal elsewhere needs no copies. An output may
    // be the very buffer of its own channel's input; it must not overlap the
    // other channel's buffers.
    void processBuffers(float const* inLeft, float const* inRight, float* outLeft, float* outRight, int samples);

    Port<float>* m_inPortAudio; // 2 x 512: channel 0 left, channel 1 right
    Port<float>* m_inPortMod;   // 1 x 512: the pan control m per sample
    Port<float>* m_outPort;     // 2 x 512
};

} // namespace hx
