/*
 * Adds two stereo inputs sample by sample into the output, treating the left and right channels
 * alike.
 */
#include "audio/other/Add2Stereo.h"

#include "shared/EngineConstants.h"

namespace hx {

Add2Stereo::Add2Stereo(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
    , m_inPortAudio1(createInPort(2, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPortAudio2(createInPort(2, EngineConstants::SUB_BLOCK_FRAMES))
    , m_outPort(createOutPort(2, EngineConstants::SUB_BLOCK_FRAMES))
{
}

void Add2Stereo::process(int samples)
{
    // samples must not exceed SUB_BLOCK_FRAMES, the length every port buffer here was created
    // with.
    for (unsigned int c = 0; c < 2; ++c) {
        float const* a = m_inPortAudio1->getChannel(c);
        float const* b = m_inPortAudio2->getChannel(c);
        float* out = m_outPort->getChannel(c);
        // Both inputs are read for every frame whatever their flags, so each must hold valid
        // samples.
        for (int i = 0; i < samples; ++i) {
            out[i] = a[i] + b[i];
        }
    }
}

} // namespace hx
