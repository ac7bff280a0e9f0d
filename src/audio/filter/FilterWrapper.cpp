/*
 * Runs a stereo block through one of ten inner filters, or none, picked each block by the type
 * control. The constructor creates this node's five ports and the ten filters. connectInnerPorts
 * then links every filter's inputs to the wrapper's inputs and every filter's output to the
 * wrapper's output; the second stage of each 24 dB type takes its audio from its first stage
 * instead. process runs only the filters of the chosen type, so the idle ones keep their state
 * until reset clears all ten.
 */
#include "audio/filter/FilterWrapper.h"

#include "audio/filter/Chamberlin12DbBp.h"
#include "audio/filter/Chamberlin12DbHp.h"
#include "audio/filter/Chamberlin12DbLp.h"
#include "audio/filter/Chamberlin12DbNotch.h"
#include "audio/filter/Chamberlin12DbPeak.h"
#include "audio/filter/OnePoleHp.h"
#include "audio/filter/OnePoleLp.h"
#include "shared/EngineConstants.h"
#include "shared/HxAssert.h"

namespace hx {

FilterWrapper::FilterWrapper(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
    , m_inPortCutoff(nullptr)
    , m_inPortResonance(nullptr)
    , m_inPortType(nullptr)
    , m_inPortAudio(nullptr)
    , m_outPort(nullptr)
    , m_onePoleLp(nullptr)
    , m_onePoleHp(nullptr)
    , m_lp1(nullptr)
    , m_lp2(nullptr)
    , m_hp1(nullptr)
    , m_hp2(nullptr)
    , m_bp1(nullptr)
    , m_bp2(nullptr)
    , m_peak(nullptr)
    , m_notch(nullptr)
{
    m_inPortCutoff = createInPort(1, EngineConstants::SUB_BLOCK_FRAMES);
    m_inPortResonance = createInPort(1, EngineConstants::SUB_BLOCK_FRAMES);
    // The type is a one-sample control, read once per block by boundedType.
    m_inPortType = createInPort(1, 1);
    m_inPortAudio = createInPort(2, EngineConstants::SUB_BLOCK_FRAMES);
    m_outPort = createOutPort(2, EngineConstants::SUB_BLOCK_FRAMES);

    m_onePoleLp = new OnePoleLp(globals, this);
    m_onePoleHp = new OnePoleHp(globals, this);
    m_lp1 = new Chamberlin12DbLp(globals, this);
    m_lp2 = new Chamberlin12DbLp(globals, this);
    m_hp1 = new Chamberlin12DbHp(globals, this);
    m_hp2 = new Chamberlin12DbHp(globals, this);
    m_bp1 = new Chamberlin12DbBp(globals, this);
    m_bp2 = new Chamberlin12DbBp(globals, this);
    m_peak = new Chamberlin12DbPeak(globals, this);
    m_notch = new Chamberlin12DbNotch(globals, this);

    // Wiring dereferences the port pointers of this node and of every filter, so it has to come
    // after both are created.
    connectInnerPorts();
}

FilterWrapper::~FilterWrapper()
{
    delete m_onePoleLp;
    m_onePoleLp = nullptr;
    delete m_onePoleHp;
    m_onePoleHp = nullptr;
    delete m_lp1;
    m_lp1 = nullptr;
    delete m_lp2;
    m_lp2 = nullptr;
    delete m_hp1;
    m_hp1 = nullptr;
    delete m_hp2;
    m_hp2 = nullptr;
    delete m_bp1;
    m_bp1 = nullptr;
    delete m_bp2;
    m_bp2 = nullptr;
    delete m_peak;
    m_peak = nullptr;
    delete m_notch;
    m_notch = nullptr;
}

// A first stage takes cutoff, resonance and audio from the wrapper and writes to the wrapper's
// output.
template <class First>
void FilterWrapper::connectFirstStage(First* filter)
{
    m_inPortCutoff->connect(filter->m_inPortCutoff, true);
    m_inPortResonance->connect(filter->m_inPortResonance, true);
    m_inPortAudio->connect(filter->m_inPortAudio, true);
    filter->m_outPort->connect(m_outPort, true);
}

// A second stage shares the cutoff but gets no resonance connection; its audio comes from the
// feeder's output, so the feeder must process first.
template <class Second, class First>
void FilterWrapper::connectSecondStage(Second* filter, First* feeder)
{
    m_inPortCutoff->connect(filter->m_inPortCutoff, true);
    feeder->m_outPort->connect(filter->m_inPortAudio, true);
    filter->m_outPort->connect(m_outPort, true);
}

void FilterWrapper::connectInnerPorts()
{
    // The one-pole filters have no resonance input, so only cutoff and audio are linked.
    for (OnePole* onePole : {static_cast<OnePole*>(m_onePoleLp), static_cast<OnePole*>(m_onePoleHp)}) {
        m_inPortCutoff->connect(onePole->m_inPortCutoff, true);
        m_inPortAudio->connect(onePole->m_inPortAudio, true);
        onePole->m_outPort->connect(m_outPort, true);
    }
    connectFirstStage(m_lp1);
    connectSecondStage(m_lp2, m_lp1);
    connectFirstStage(m_hp1);
    connectSecondStage(m_hp2, m_hp1);
    connectFirstStage(m_bp1);
    connectSecondStage(m_bp2, m_bp1);
    connectFirstStage(m_peak);
    connectFirstStage(m_notch);
}

int FilterWrapper::boundedType()
{
    float const type = m_inPortType->getValue();
    // Truncation towards zero: -0.5 still bypasses, 10.9 is still type 10.
    if (!(type > -1.0f)) {
        return kTypeBypass;
    }
    // Catches 10.9, anything larger and +infinity.
    if (type >= static_cast<float>(kTypeBp24)) {
        return kTypeBp24;
    }
    return static_cast<int>(type);
}

void FilterWrapper::process(int n)
{
    // Unmodulated audio leaves every filter untouched and only clears the output's flag.
    if (!m_inPortAudio->isModulated()) {
        m_outPort->setModulated(false);
        return;
    }
    m_outPort->setModulated(true);

    switch (boundedType()) {
    case kTypeBypass:
        m_outPort->setValue(m_inPortAudio);
        break;
    case kTypeOnePoleLp:
        m_onePoleLp->process(n);
        break;
    case kTypeOnePoleHp:
        m_onePoleHp->process(n);
        break;
    case kTypeLp12:
        m_lp1->process(n);
        break;
    case kTypeHp12:
        m_hp1->process(n);
        break;
    case kTypeBp12:
        m_bp1->process(n);
        break;
    case kTypePeak12:
        m_peak->process(n);
        break;
    case kTypeNotch12:
        m_notch->process(n);
        break;
    // The second stage filters what the first has just produced, so the order of the two calls
    // matters.
    case kTypeLp24:
        m_lp1->process(n);
        m_lp2->process(n);
        break;
    case kTypeHp24:
        m_hp1->process(n);
        m_hp2->process(n);
        break;
    case kTypeBp24:
        m_bp1->process(n);
        m_bp2->process(n);
        break;
    default:
        // Unreachable while boundedType keeps its result in 0..10.
        hxassert(false);
    }
}

// Clears all ten filters, including those idle under the current type.
void FilterWrapper::reset()
{
    m_onePoleLp->reset();
    m_onePoleHp->reset();
    m_lp1->reset();
    m_lp2->reset();
    m_hp1->reset();
    m_hp2->reset();
    m_bp1->reset();
    m_bp2->reset();
    m_peak->reset();
    m_notch->reset();
}

} // namespace hx
