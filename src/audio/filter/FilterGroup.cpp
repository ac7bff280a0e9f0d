/*
 * Builds the two-slot group's inner graph once and, each block, runs only the path the routing
 * port picks. The constructor creates every outer port and every inner node, then wires them in
 * connectInnerPorts; process relies on that wiring and on serial slot 0 running before slot 1. The
 * group owns all inner nodes and deletes them in its destructor.
 */
#include "audio/filter/FilterGroup.h"

#include "audio/filter/FilterWrapper.h"
#include "audio/modulation/QuillbendPanModulation.h"
#include "audio/modulation/QuillbendVolumeModulation.h"
#include "audio/other/Add2Stereo.h"
#include "audio/other/Toggle2Ins.h"
#include "shared/EngineConstants.h"
#include "shared/HxAssert.h"

#include <cmath>

namespace hx {

FilterGroup::FilterGroup(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
    , m_inPortCutoff()
    , m_inPortResonance()
    , m_inPortType()
    , m_inPortRouting(nullptr)
    , m_inPortVolume()
    , m_inPortVolumeMod()
    , m_inPortVolumeModIntensity()
    , m_inPortPan()
    , m_inPortPanMod()
    , m_inPortPanModIntensity()
    , m_inPortAudio(nullptr)
    , m_outPort(nullptr)
    , m_serialFilter()
    , m_parallelFilter()
    , m_volumeModulation()
    , m_panModulation()
    , m_add2Stereo(nullptr)
    , m_toggle2Ins(nullptr)
{
    // Cutoff and resonance carry a sub-block of samples so they can be modulated per sample; the
    // type port holds one value per block.
    for (int i = 0; i < SLOT_COUNT; ++i) {
        m_inPortCutoff[i] = createInPort(1, EngineConstants::SUB_BLOCK_FRAMES);
        m_inPortResonance[i] = createInPort(1, EngineConstants::SUB_BLOCK_FRAMES);
        m_inPortType[i] = createInPort(1, 1);
    }
    m_inPortRouting = createInPort(1, 1);
    // Volume and pan are one value per block, each of their four modulation sources a sub-block,
    // and each source has its own one-value intensity port.
    for (int i = 0; i < SLOT_COUNT; ++i) {
        m_inPortVolume[i] = createInPort(1, 1);
        for (int k = 0; k < MOD_SOURCE_COUNT; ++k) {
            m_inPortVolumeMod[i][k] = createInPort(1, EngineConstants::SUB_BLOCK_FRAMES);
            m_inPortVolumeModIntensity[i][k] = createInPort(1, 1);
        }
        m_inPortPan[i] = createInPort(1, 1);
        for (int k = 0; k < MOD_SOURCE_COUNT; ++k) {
            m_inPortPanMod[i][k] = createInPort(1, EngineConstants::SUB_BLOCK_FRAMES);
            m_inPortPanModIntensity[i][k] = createInPort(1, 1);
        }
    }
    m_inPortAudio = createInPort(2, EngineConstants::SUB_BLOCK_FRAMES);
    m_outPort = createOutPort(2, EngineConstants::SUB_BLOCK_FRAMES);

    for (int i = 0; i < SLOT_COUNT; ++i) {
        m_serialFilter[i] = new FilterWrapper(globals, this);
        m_parallelFilter[i] = new FilterWrapper(globals, this);
        m_volumeModulation[i] = new QuillbendVolumeModulation(globals, this);
        m_panModulation[i] = new QuillbendPanModulation(globals, this);
    }
    m_add2Stereo = new Add2Stereo(globals, this);
    m_toggle2Ins = new Toggle2Ins(globals, this);

    // Wiring needs every inner node to exist, so it comes last.
    connectInnerPorts();
}

FilterGroup::~FilterGroup()
{
    // Deletes each inner node allocated with new in the constructor; the outer ports come from
    // createInPort and createOutPort and are not deleted here.
    for (int i = 0; i < SLOT_COUNT; ++i) {
        delete m_serialFilter[i];
        m_serialFilter[i] = nullptr;
        delete m_parallelFilter[i];
        m_parallelFilter[i] = nullptr;
        delete m_volumeModulation[i];
        m_volumeModulation[i] = nullptr;
        delete m_panModulation[i];
        m_panModulation[i] = nullptr;
    }
    delete m_add2Stereo;
    m_add2Stereo = nullptr;
    delete m_toggle2Ins;
    m_toggle2Ins = nullptr;
}

void FilterGroup::connectInnerPorts()
{
    for (int i = 0; i < SLOT_COUNT; ++i) {
        // Each outer control fans out to both wrappers of its slot, so whichever path runs next
        // already sees the current cutoff, resonance and type.
        m_inPortCutoff[i]->connect(m_serialFilter[i]->m_inPortCutoff, true);
        m_inPortCutoff[i]->connect(m_parallelFilter[i]->m_inPortCutoff, true);
        m_inPortResonance[i]->connect(m_serialFilter[i]->m_inPortResonance, true);
        m_inPortResonance[i]->connect(m_parallelFilter[i]->m_inPortResonance, true);
        m_inPortType[i]->connect(m_serialFilter[i]->m_inPortType, true);
        m_inPortType[i]->connect(m_parallelFilter[i]->m_inPortType, true);
    }

    // Serial chain: group input into slot 0, slot 0's output into slot 1's input.
    m_inPortAudio->connect(m_serialFilter[0]->m_inPortAudio, true);
    m_serialFilter[0]->m_outPort->connect(m_serialFilter[1]->m_inPortAudio, true);

    // Parallel: both slots read the same group input.
    m_inPortAudio->connect(m_parallelFilter[0]->m_inPortAudio, true);
    m_inPortAudio->connect(m_parallelFilter[1]->m_inPortAudio, true);

    for (int i = 0; i < SLOT_COUNT; ++i) {
        QuillbendVolumeModulation* volume = m_volumeModulation[i];
        QuillbendPanModulation* pan = m_panModulation[i];
        // Per slot the parallel chain is filter, volume stage, pan stage, then adder input 1 for
        // slot 0 or input 2 for slot 1.
        m_parallelFilter[i]->m_outPort->connect(volume->m_inPortAudio, true);
        m_inPortVolume[i]->connect(volume->m_inPortVolume, true);
        for (int k = 0; k < MOD_SOURCE_COUNT; ++k) {
            m_inPortVolumeMod[i][k]->connect(volume->m_inPortMod[k], true);
            m_inPortVolumeModIntensity[i][k]->connect(volume->m_inPortModIntensity[k], true);
        }
        volume->m_outPort->connect(pan->m_inPortAudio, true);
        m_inPortPan[i]->connect(pan->m_inPortPan, true);
        for (int k = 0; k < MOD_SOURCE_COUNT; ++k) {
            m_inPortPanMod[i][k]->connect(pan->m_inPortMod[k], true);
            m_inPortPanModIntensity[i][k]->connect(pan->m_inPortModIntensity[k], true);
        }
        pan->m_outPort->connect(i == 0 ? m_add2Stereo->m_inPortAudio1 : m_add2Stereo->m_inPortAudio2, true);
    }

    // Toggle input 1 takes the serial result, input 2 the summed parallel result; the toggle's
    // output is the group output.
    m_serialFilter[1]->m_outPort->connect(m_toggle2Ins->m_inPortAudio1, true);
    m_add2Stereo->m_outPort->connect(m_toggle2Ins->m_inPortAudio2, true);
    m_toggle2Ins->m_outPort->connect(m_outPort, true);
}

void FilterGroup::process(int n)
{
    // Audio in, routing and out must be connected; only these asserts check it.
    hxassert(m_inPortAudio->isConnected());
    hxassert(m_inPortRouting->isConnected());
    hxassert(m_outPort->isConnected());

    // Routing truncates towards zero: 0 (anything strictly between -1 and 1)
    // is serial, every other value parallel. A NaN from the host counts as 0.
    float const routing = m_inPortRouting->getValue();
    // For example 0.7 gives serial, while 1.0 and -2.3 give parallel.
    bool const parallel = std::fabs(routing) >= 1.0f;

    if (!parallel) {
        // Slot 1 reads slot 0's output, so this order is required within the block.
        m_serialFilter[0]->process(n);
        m_serialFilter[1]->process(n);
        m_toggle2Ins->m_inPortAudio1->setModulated(true);
        m_toggle2Ins->m_inPortAudio2->setModulated(false);
    } else {
        // Within each slot the filter, volume and pan stages run in chain order; the adder runs
        // only after both slots have written.
        for (int i = 0; i < SLOT_COUNT; ++i) {
            m_parallelFilter[i]->process(n);
            m_volumeModulation[i]->process(n);
            m_panModulation[i]->process(n);
        }
        m_add2Stereo->process(n);
        m_toggle2Ins->m_inPortAudio1->setModulated(false);
        m_toggle2Ins->m_inPortAudio2->setModulated(true);
    }
    // The flags just set are shared with the paths' results, so the toggle
    // sees exactly one modulated input whatever the filters wrote.
    m_toggle2Ins->process(n);
}

void FilterGroup::reset()
{
    // Both wrappers of each slot are cleared, the idle path's too, so a later routing switch does
    // not resume old history; the volume, pan, adder and toggle nodes are not reset here.
    for (int i = 0; i < SLOT_COUNT; ++i) {
        m_serialFilter[i]->reset();
        m_parallelFilter[i]->reset();
    }
}

} // namespace hx
