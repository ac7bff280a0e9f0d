#pragma once

#include "audio/base/AudioNode.h"

namespace hx {

// Stereo gain driven by a bipolar control m: g = (m + 1) / 2, so -1 silences,
// 0 halves and +1 passes the signal unchanged. An unmodulated control is a
// constant: its sample 0 applies to the whole block.
class StereoMultScaled : public AudioNode
{
public:
    StereoMultScaled(Globals* globals, AudioNode* parent);

    // Audio thread.
    void process(int samples) override;

    Port<float>* m_inPortAudio;
    Port<float>* m_inPortMod;
    Port<float>* m_outPort;

private:
    template <bool PerSampleControl>
    void scale(int samples);
};

} // namespace hx
