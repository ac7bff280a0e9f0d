#include "audio/other/Toggle2Ins.h"

#include "shared/EngineConstants.h"
#include "shared/HxAssert.h"

namespace hx {

Toggle2Ins::Toggle2Ins(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
    , m_inPortAudio1(createInPort(2, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPortAudio2(createInPort(2, EngineConstants::SUB_BLOCK_FRAMES))
    , m_outPort(createOutPort(2, EngineConstants::SUB_BLOCK_FRAMES))
{
}

void Toggle2Ins::process(int samples)
{
    (void)samples;
    hxassert(m_inPortAudio1->isModulated() != m_inPortAudio2->isModulated());
    // Storage was reserved with the port: this only makes it the one in use.
    m_outPort->lazyAlloc();
    m_outPort->setValue(m_inPortAudio1->isModulated() ? m_inPortAudio1 : m_inPortAudio2);
}

} // namespace hx
