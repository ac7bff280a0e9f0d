#include "audio/other/Mult2Arrays.h"

namespace hx {

Mult2Arrays::Mult2Arrays(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
    , m_inPort1(createInPort(1, 512))
    , m_inPort2(createInPort(1, 512))
    , m_outPort(createOutPort(1, 512))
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
