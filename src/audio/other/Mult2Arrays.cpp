/*
 * Multiplies two one-channel signals sample by sample. If either input is unmodulated, only the
 * output flag is cleared and the buffer keeps its old samples; otherwise the first samples of the
 * output are written and flagged modulated.
 */
#include "audio/other/Mult2Arrays.h"

#include "shared/EngineConstants.h"

namespace hx {

Mult2Arrays::Mult2Arrays(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
    , m_inPort1(createInPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPort2(createInPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_outPort(createOutPort(1, EngineConstants::SUB_BLOCK_FRAMES))
{
}

void Mult2Arrays::process(int samples)
{
    if (!m_inPort1->isModulated() || !m_inPort2->isModulated()) {
        m_outPort->setModulated(false);
        return;
    }
    float const* a = m_inPort1->getChannel(0);
    float const* b = m_inPort2->getChannel(0);
    float* out = m_outPort->getChannel(0);
    for (int i = 0; i < samples; ++i) {
        out[i] = a[i] * b[i];
    }
    m_outPort->setModulated(true);
}

} // namespace hx
