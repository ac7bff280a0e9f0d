/*
 * Produces a gain-factor signal from up to two LFOs, each scaled by its bipolar intensity; the
 * node has no audio input of its own. An LFO counts only when its intensity is not 0 and its port
 * carries a signal. With none, the output is marked unmodulated so that consumers can skip the
 * factor.
 */
#include "audio/modulation/VolumeModulationMasterLfos.h"

#include "audio/modulation/ModulationControl.h"
#include "audio/modulation/ModulationLoops.h"
#include "shared/EngineConstants.h"

namespace hx {

VolumeModulationMasterLfos::VolumeModulationMasterLfos(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
    , m_inPortLfo1(createInPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPortLfo1Intensity(createInPort(1, 1))
    , m_inPortLfo2(createInPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPortLfo2Intensity(createInPort(1, 1))
    , m_outPort(createOutPort(1, EngineConstants::SUB_BLOCK_FRAMES))
{
}

VolumeModulationMasterLfos::~VolumeModulationMasterLfos() = default;

void VolumeModulationMasterLfos::process(int n)
{
    float const l1 = ModulationControl::bipolarIntensity(m_inPortLfo1Intensity);
    float const l2 = ModulationControl::bipolarIntensity(m_inPortLfo2Intensity);

    ModulationLoops::Terms factors;
    // Factors are added in order, so with a single LFO the product is that LFO's factor alone.
    if (l1 != 0.0f && m_inPortLfo1->isModulated()) {
        factors.add(ModulationLoops::bipolarFactor(m_inPortLfo1->getChannel(0), l1));
    }
    if (l2 != 0.0f && m_inPortLfo2->isModulated()) {
        factors.add(ModulationLoops::bipolarFactor(m_inPortLfo2->getChannel(0), l2));
    }
    if (factors.count() == 0) {
        m_outPort->setModulated(false);
        return;
    }
    // Passed by address with false, as one value for every sample rather than a buffer of n
    // samples.
    float const unity = 1.0f;
    // (f1 * f2) * 1 is exactly f1 * f2.
    ModulationLoops::multiplyByProduct(m_outPort->getChannel(0), &unity, false, factors, n);
    m_outPort->setModulated(true);
}

} // namespace hx
