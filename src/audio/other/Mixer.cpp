/*
 * Mixes three mono inputs into a two-channel output, each scaled by a gain and panned once per
 * block. process visits the inputs in order and skips any whose audio port is unmodulated. The
 * first one that sounds overwrites both channels, and later ones add to them, so the buffer never
 * needs clearing.
 */
#include "audio/other/Mixer.h"

#include "audio/other/AudioMath.h"
#include "shared/EngineConstants.h"
#include "shared/HxAssert.h"

#include <cmath>

namespace hx {

Mixer::Mixer(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
    , m_inPortAudio1(createInPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPortGain1(createInPort(1, 1))
    , m_inPortPan1(createInPort(1, 1))
    , m_inPortAudio2(createInPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPortGain2(createInPort(1, 1))
    , m_inPortPan2(createInPort(1, 1))
    , m_inPortAudio3(createInPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPortGain3(createInPort(1, 1))
    , m_inPortPan3(createInPort(1, 1))
    , m_outPort(createOutPort(2, EngineConstants::SUB_BLOCK_FRAMES))
{
}

template <bool Accumulate>
void Mixer::mixInput(Port<float>* audio, Port<float>* gainPort, Port<float>* panPort, int samples)
{
    // Gain and pan are single values, so one pair of channel gains holds for the whole block.
    float const gain = gainPort->getValue();
    float pan = panPort->getValue();
    // A pan can come from a host or a stored program: bounded, NaN to centre.
    if (std::isnan(pan)) {
        pan = 0.5f;
    } else if (pan < 0.0f) {
        pan = 0.0f;
    } else if (pan > 1.0f) {
        pan = 1.0f;
    }
    hxassert((pan >= 0.f) && (pan <= 1.f));

    // left = sqrt(1 - P) G sqrt2, right = sqrt2 (G sqrt(P)): sqrt2 so that the
    // centre gives G on both sides.
    double const sqrt2 = getAudioMath()->getSqrt2();
    // Pan 0 gives a left gain of G times sqrt2 (about 1.41 G) and a right gain of 0, and pan 1
    // mirrors it, so the sides are louder than the centre.
    float const leftGain = static_cast<float>(std::sqrt(static_cast<double>(1.0f - pan)) * gain * sqrt2);
    float const rightGain = static_cast<float>(sqrt2 * (gain * std::sqrt(static_cast<double>(pan))));

    float const* in = audio->getChannel(0);
    float* left = m_outPort->getChannel(0);
    float* right = m_outPort->getChannel(1);
    for (int i = 0; i < samples; ++i) {
        if (Accumulate) {
            left[i] += leftGain * in[i];
            right[i] += rightGain * in[i];
        } else {
            left[i] = leftGain * in[i];
            right[i] = rightGain * in[i];
        }
    }
}

void Mixer::process(int samples)
{
    Port<float>* const inputs[3][3] = {{m_inPortAudio1, m_inPortGain1, m_inPortPan1},
                                       {m_inPortAudio2, m_inPortGain2, m_inPortPan2},
                                       {m_inPortAudio3, m_inPortGain3, m_inPortPan3}};
    bool written = false;
    for (auto const& input : inputs) {
        if (!input[0]->isModulated()) {
            continue;
        }
        // Overwriting first and adding after keeps the previous block's samples out of the sum.
        if (written) {
            mixInput<true>(input[0], input[1], input[2], samples);
        } else {
            mixInput<false>(input[0], input[1], input[2], samples);
            m_outPort->setModulated(true);
            written = true;
        }
    }
    // With no input sounding, only the flag changes, and both channels keep the previous block's
    // samples.
    if (!written) {
        m_outPort->setModulated(false);
    }
}

} // namespace hx
