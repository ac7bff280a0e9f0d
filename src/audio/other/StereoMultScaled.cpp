/*
 * Scales a stereo block by a gain taken from a bipolar control. Each process() call chooses one of
 * two variants of the same loop: a per-sample gain when the control is modulated, or one constant
 * gain otherwise.
 */
#include "audio/other/StereoMultScaled.h"

#include "shared/EngineConstants.h"

namespace hx {

StereoMultScaled::StereoMultScaled(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
    , m_inPortAudio(createInPort(2, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPortMod(createInPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_outPort(createOutPort(2, EngineConstants::SUB_BLOCK_FRAMES))
{
}

// The template flag decides at compile time whether the control is indexed per sample or always at
// 0, so the loop itself has no test.
template <bool PerSampleControl>
void StereoMultScaled::scale(int samples)
{
    float const* mod = m_inPortMod->getChannel(0);
    float const* inLeft = m_inPortAudio->getChannel(0);
    float const* inRight = m_inPortAudio->getChannel(1);
    float* outLeft = m_outPort->getChannel(0);
    float* outRight = m_outPort->getChannel(1);
    for (int i = 0; i < samples; ++i) {
        // For example, m = 0.2 gives (0.2 + 1) * 0.5 = 0.6, so both channels are written at 60 %
        // of their input.
        float const gain = (mod[PerSampleControl ? i : 0] + 1.0f) * 0.5f;
        outLeft[i] = gain * inLeft[i];
        outRight[i] = gain * inRight[i];
    }
}

void StereoMultScaled::process(int samples)
{
    // The rest of an unmodulated control's buffer is stale, never a signal.
    if (m_inPortMod->isModulated()) {
        scale<true>(samples);
    } else {
        scale<false>(samples);
    }
}

} // namespace hx
