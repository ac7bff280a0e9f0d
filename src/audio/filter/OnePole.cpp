/*
 * Sets up the shared one-pole base: a mono cutoff port, stereo audio ports and one double state
 * per channel, which processBlock carries from block to block.
 */
#include "audio/filter/OnePole.h"

#include "shared/EngineConstants.h"

namespace hx {

OnePole::OnePole(Globals* globals, AudioNode* parent)
    : Filter(globals, parent)
    , m_inPortCutoff(nullptr)
    , m_inPortAudio(nullptr)
    , m_outPort(nullptr)
    , m_stateLeft(0.0)
    , m_stateRight(0.0)
{
    m_inPortCutoff = createInPort(1, EngineConstants::SUB_BLOCK_FRAMES);
    m_inPortAudio = createInPort(2, EngineConstants::SUB_BLOCK_FRAMES);
    m_outPort = createOutPort(2, EngineConstants::SUB_BLOCK_FRAMES);
}

OnePole::~OnePole() = default;

// Zeroing both states makes the next block start from silence.
void OnePole::reset()
{
    m_stateLeft = 0.0;
    m_stateRight = 0.0;
}

} // namespace hx
