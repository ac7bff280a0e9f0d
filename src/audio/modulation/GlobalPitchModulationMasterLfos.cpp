/*
 * Sums two LFO signals, each weighted by a bipolar intensity read from its control port, into the
 * output for the block. Only the LFOs that apply become summands; with none, the output is flagged
 * unmodulated and left unwritten.
 */
#include "audio/modulation/GlobalPitchModulationMasterLfos.h"

#include "audio/modulation/ModulationControl.h"
#include "audio/modulation/ModulationLoops.h"
#include "shared/EngineConstants.h"

namespace hx {

GlobalPitchModulationMasterLfos::GlobalPitchModulationMasterLfos(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
    , m_inPortLfo1(createInPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPortLfo1Intensity(createInPort(1, 1))
    , m_inPortLfo2(createInPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPortLfo2Intensity(createInPort(1, 1))
    , m_outPort(createOutPort(1, EngineConstants::SUB_BLOCK_FRAMES))
{
}

GlobalPitchModulationMasterLfos::~GlobalPitchModulationMasterLfos() = default;

void GlobalPitchModulationMasterLfos::process(int n)
{
    // Stored intensities map as 2v - 1: 0.75 gives 0.5, and 0.5 gives 0, which skips that LFO.
    float const l1 = ModulationControl::bipolarIntensity(m_inPortLfo1Intensity);
    float const l2 = ModulationControl::bipolarIntensity(m_inPortLfo2Intensity);

    ModulationLoops::Terms summands;
    // An LFO counts only with a nonzero intensity and a port carrying a signal; a constant port is
    // ignored.
    if (l1 != 0.0f && m_inPortLfo1->isModulated()) {
        summands.add(ModulationLoops::summand(m_inPortLfo1->getChannel(0), l1));
    }
    if (l2 != 0.0f && m_inPortLfo2->isModulated()) {
        summands.add(ModulationLoops::summand(m_inPortLfo2->getChannel(0), l2));
    }
    // ModulationLoops::sum asserts at least one term, so the empty case has to return here.
    if (summands.count() == 0) {
        m_outPort->setModulated(false);
        return;
    }
    ModulationLoops::sum(m_outPort->getChannel(0), summands, n);
    m_outPort->setModulated(true);
}

} // namespace hx
