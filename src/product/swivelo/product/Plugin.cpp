#include "product/swivelo/product/Plugin.h"

#include "audio/modulation/PanModulation.h"
#include "audio/other/Osc.h"
#include "audio/other/TimeInfo.h"
#include "audio/other/Wave.h"
#include "gui/event/WaveControlListener.h"
#include "product/swivelo/product/GlobalConstants.h"
#include "shared/EngineConstants.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace hx {

namespace {

// The four-character code "NVS1", first character in the most significant byte.
constexpr int kUniqueId = ('N' << 24) | ('V' << 16) | ('S' << 8) | '1';

// True when the n floats at a and at b share no address.
bool disjoint(float const* a, float const* b, int n)
{
    std::uintptr_t const ua = reinterpret_cast<std::uintptr_t>(a);
    std::uintptr_t const ub = reinterpret_cast<std::uintptr_t>(b);
    std::uintptr_t const bytes = sizeof(float) * static_cast<std::uintptr_t>(n);
    return ua + bytes <= ub || ub + bytes <= ua;
}

// The pan stage may write the host's buffers directly when each output is
// either its own channel's input or apart from it, and overlaps nothing else.
bool canPanInPlace(float const* in0, float const* in1, float const* out0, float const* out1, int n)
{
    return (out0 == in0 || disjoint(out0, in0, n)) && (out1 == in1 || disjoint(out1, in1, n)) &&
           disjoint(out0, in1, n) && disjoint(out1, in0, n) && disjoint(out0, out1, n);
}

// "Used Wave" arrives unconverted from chunks and hosts: any float.
int boundedWaveIndex(float value)
{
    if (!(value >= 0.0f)) { // NaN and negatives
        return 0;
    }
    if (value >= static_cast<float>(Plugin::WAVE_COUNT - 1)) {
        return Plugin::WAVE_COUNT - 1;
    }
    return static_cast<int>(value);
}

} // namespace

Plugin::Plugin(Globals* globals)
    : AudioGraph(globals)
    , m_parameterLfoType(nullptr)
    , m_parameterLoopLength(nullptr)
    , m_parameterSpeed(nullptr)
    , m_parameterUsedWave(nullptr)
    , m_parameterVisibleWave(nullptr)
    , m_parameterInterpolation(nullptr)
    , m_waveParameterX()
    , m_waveParameterY()
    , m_waveParameterType()
    , m_waveControlListener(nullptr)
    , m_setters()
    , m_timeInfo(nullptr)
    , m_waves()
    , m_osc(nullptr)
    , m_panModulation(nullptr)
    , m_inPort(nullptr)
    , m_outPort(nullptr)
    , m_usedWave(-1)
    , m_wavesClaimed(false)
    , m_preProcessCount(0)
    , m_displayWaveCursor(0)
{
    m_setters.reserve(PARAMETER_COUNT);
    m_timeInfo = new TimeInfo(globals, this);

    m_parameterLoopLength = addParameter("Loop Length", nullptr, true);
    m_parameterUsedWave = addParameter("Used Wave", nullptr, true);
    m_parameterVisibleWave = addParameter("Visible Wave", nullptr, true);
    m_parameterInterpolation = addParameter("Interpolation", nullptr, true);
    m_parameterLfoType = addParameter("LFO Type", nullptr, true);
    m_parameterSpeed = addParameter("Speed", nullptr, true);
    addParameterReserved(RESERVED_PARAMETER_COUNT);

    char name[32];
    for (int w = 0; w < WAVE_COUNT; ++w) {
        for (int p = 0; p < POINT_COUNT; ++p) {
            std::snprintf(name, sizeof name, "Wave%d.%d X", w + 1, p + 1);
            m_waveParameterX[w][p] = addWaveParameter(name, &Plugin::setParameterWaveParameter, w);
            std::snprintf(name, sizeof name, "Wave%d.%d Y", w + 1, p + 1);
            m_waveParameterY[w][p] = addWaveParameter(name, &Plugin::setParameterWaveParameter, w);
            std::snprintf(name, sizeof name, "Wave%d.%d Type", w + 1, p + 1);
            m_waveParameterType[w][p] = addWaveParameter(name, &Plugin::setParameterWaveParameter, w);
        }
    }

    for (int w = 0; w < WAVE_COUNT; ++w) {
        m_waves[w] = new Wave(globals, this);
    }
    m_osc = new Osc(globals, this);
    m_panModulation = new PanModulation(globals, this);

    for (int w = 0; w < WAVE_COUNT; ++w) {
        for (int p = 0; p < POINT_COUNT; ++p) {
            m_waveParameterX[w][p]->getPort()->connect(m_waves[w]->m_inPortX[p], true);
            m_waveParameterY[w][p]->getPort()->connect(m_waves[w]->m_inPortY[p], true);
            m_waveParameterType[w][p]->getPort()->connect(m_waves[w]->m_inPortType[p], true);
        }
    }

    connectUsedWave(0);
    m_osc->m_inPortType->setValue(0.0f);
    m_osc->m_inPortEnabled->setValue(1.0f);

    m_parameterInterpolation->getPort()->connect(m_osc->m_inPortInterpolation, true);
    m_timeInfo->m_outPortTempo->connect(m_osc->m_inPortTempo, true);
    m_timeInfo->m_outPortPpqPos->connect(m_osc->m_inPortPpqPos, true);
    m_timeInfo->m_outPortAllowSync->connect(m_osc->m_inPortAllowSync, true);
    m_parameterLfoType->getPort()->connect(m_osc->m_inPortType, true);
    m_parameterLoopLength->getPort()->connect(m_osc->m_inPortLoopLength, true);
    m_parameterSpeed->getPort()->connect(m_osc->m_inPortSpeed, true);
    m_osc->m_outPort->connect(m_panModulation->m_inPortMod, true);

    m_inPort = createInPort(2, EngineConstants::SUB_BLOCK_FRAMES);
    m_outPort = createOutPort(2, EngineConstants::SUB_BLOCK_FRAMES);
    m_inPort->connect(m_panModulation->m_inPortAudio, true);
    m_panModulation->m_outPort->connect(m_outPort, true);

    m_uniqueId = kUniqueId;
    m_numInputs = 2;
    m_numOutputs = 2;
}

Plugin::~Plugin()
{
    delete m_panModulation;
    m_panModulation = nullptr;
    delete m_osc;
    m_osc = nullptr;
    for (Wave*& wave : m_waves) {
        delete wave;
        wave = nullptr;
    }
    delete m_timeInfo;
    m_timeInfo = nullptr;
    m_setters.clear();
}

Parameter* Plugin::addParameter(char const* name, Setter setter, bool hostSettable)
{
    m_setters.push_back(setter);
    Parameter* parameter = new Parameter(m_globals, this, name, hostSettable);
    Node::addParameter(parameter);
    return parameter;
}

void Plugin::addParameterReserved(int count)
{
    for (int i = 0; i < count; ++i) {
        addParameter("-", nullptr, false);
    }
}

WaveParameter* Plugin::addWaveParameter(char const* name, Setter setter, int waveIndex)
{
    m_setters.push_back(setter);
    WaveParameter* parameter = new WaveParameter(m_globals, this, name, waveIndex);
    Node::addParameter(parameter);
    return parameter;
}

void Plugin::setParameter(int id, float value)
{
    if (getParameter(id) == nullptr) {
        return;
    }
    AudioGraph::setParameter(id, value);
    Setter const setter = m_setters[static_cast<size_t>(id)];
    if (setter != nullptr) {
        (this->*setter)(id, value);
    }
}

bool Plugin::tryClaimWaves()
{
    bool expected = false;
    return m_wavesClaimed.compare_exchange_strong(expected, true, std::memory_order_acquire, std::memory_order_relaxed);
}

void Plugin::releaseWaves()
{
    m_wavesClaimed.store(false, std::memory_order_release);
}

bool Plugin::followUsedWave()
{
    // The stored parameter value is the one request: two threads writing it
    // at once leave one value, and the tables follow that value, whichever
    // write came last.
    int const w = boundedWaveIndex(m_parameterUsedWave->getPort()->getValue());
    if (w == m_usedWave.load(std::memory_order_relaxed)) {
        return false;
    }
    connectUsedWave(w);
    return true;
}

void Plugin::connectUsedWave(int w)
{
    m_usedWave.store(w, std::memory_order_relaxed);
    Wave* wave = m_waves[w];
    for (int k = 0; k < GlobalConstants::WAVE_OCTAVES_COUNT; ++k) {
        wave->m_outPortWave[k]->connect(m_osc->m_inPortWave[k], true);
        wave->m_outPortWaveD0[k]->connect(m_osc->m_inPortWaveD0[k], true);
        wave->m_outPortWaveD1[k]->connect(m_osc->m_inPortWaveD1[k], true);
        wave->m_outPortWaveD2[k]->connect(m_osc->m_inPortWaveD2[k], true);
        wave->m_outPortWaveD3[k]->connect(m_osc->m_inPortWaveD3[k], true);
    }
}

void Plugin::setParameterWaveParameter(long id, float value)
{
    (void)value;
    WaveParameter* parameter = static_cast<WaveParameter*>(getParameter(static_cast<int>(id)));
    m_waves[parameter->getWaveIndex()]->setDirty();
}

void Plugin::setTempoInBpm(float bpm)
{
    m_timeInfo->setTempoInBpm(bpm);
}

void Plugin::setPpqPos(float ppqPos)
{
    m_timeInfo->setPpqPos(ppqPos);
}

void Plugin::setAllowSync(bool allowSync)
{
    m_timeInfo->setAllowSync(allowSync);
}

void Plugin::preProcess()
{
    m_preProcessCount.store(m_preProcessCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (!tryClaimWaves()) {
        return; // the idle recomputation is at work: this block skips, the next goes on
    }
    followUsedWave();
    recomputeStep();
    releaseWaves();
}

bool Plugin::recomputeWhenIdle()
{
    bool worked = false;
    std::uint64_t const blocks = getPreProcessCount();
    // The claim is taken for one step at a time: a host that starts to
    // process meanwhile finds it taken for at most one step, and the
    // oscillator holds its value only for the calls within that step.
    for (int step = 0; step < 2 * WAVE_COUNT + 1 && getPreProcessCount() == blocks; ++step) {
        if (!tryClaimWaves()) {
            break;
        }
        bool const followed = followUsedWave();
        bool const stepped = recomputeStep();
        releaseWaves();
        worked = worked || followed || stepped;
        if (!stepped) {
            break;
        }
    }
    return worked;
}

void Plugin::setDisplayOnly()
{
    for (Wave* wave : m_waves) {
        wave->setDisplayOnly();
    }
}

bool Plugin::recomputeStep()
{
    // A waveform with nothing pending would do nothing in process(), but
    // would still pay for clearing its dirty flag atomically; the plain reads
    // skip it, and a mark set meanwhile is taken by the next block.
    auto pending = [](Wave const* wave) { return wave->getUpdatePhase() != 0 || wave->isDirty(); };

    // The waveform the oscillator reads is rebuilt first, over the same two
    // calls as ever, so the sound follows an edit without delay.
    int const used = m_usedWave.load(std::memory_order_relaxed);
    Wave* const usedWave = m_waves[used];
    if (pending(usedWave)) {
        usedWave->process(0);
        return true;
    }

    // The others only feed the display. After a program change all ten are
    // pending, and rebuilding them together would overrun short host blocks:
    // a call that has not worked on the used one advances one of them by one
    // step, so no call does more than one step of a rebuild. One halfway
    // through goes first, then the pending ones in turn from the last served.
    for (int w = 0; w < WAVE_COUNT; ++w) {
        if (w != used && m_waves[w]->getUpdatePhase() != 0) {
            m_waves[w]->process(0);
            return true;
        }
    }
    for (int k = 1; k <= WAVE_COUNT; ++k) {
        int const w = (m_displayWaveCursor + k) % WAVE_COUNT;
        if (w != used && m_waves[w]->isDirty()) {
            m_displayWaveCursor = w;
            m_waves[w]->process(0);
            return true;
        }
    }
    return false;
}

void Plugin::processInnerLoop(float* in0, float* in1, float* out0, float* out1, long n)
{
    // Hosts do send empty blocks; there is nothing to do, and an oscillator
    // that wrote nothing would leave the pan stage without a signal.
    if (n <= 0) {
        return;
    }
    int const frames = static_cast<int>(n);
    if (tryClaimWaves()) {
        m_osc->process(frames);
        releaseWaves();
    } else {
        // The idle recomputation is rewriting tables the oscillator may read:
        // for this call it holds its last value rather than read them.
        m_osc->hold(frames);
    }
    if (canPanInPlace(in0, in1, out0, out1, frames)) {
        // Straight from the host's input to its output: the pan stage reads
        // each sample before it writes it, so a channel processed in place
        // needs no copy.
        m_panModulation->processBuffers(in0, in1, out0, out1, frames);
        return;
    }
    // Any other overlap (an output over the other channel's input, or two
    // outputs on one buffer) goes through the graph's own buffers, which
    // gives the result of copying every input before writing any output.
    std::memmove(m_inPort->getChannel(0), in0, sizeof(float) * static_cast<size_t>(frames));
    std::memmove(m_inPort->getChannel(1), in1, sizeof(float) * static_cast<size_t>(frames));
    m_panModulation->process(frames);
    std::memmove(out0, m_outPort->getChannel(0), sizeof(float) * static_cast<size_t>(frames));
    std::memmove(out1, m_outPort->getChannel(1), sizeof(float) * static_cast<size_t>(frames));
}

void Plugin::noteOn(long note, long velocity, long delta)
{
    (void)note;
    (void)velocity;
    (void)delta;
}

void Plugin::noteOff(long note, long delta)
{
    (void)note;
    (void)delta;
}

void Plugin::allNotesOff(long delta)
{
    (void)delta;
}

void Plugin::suspend()
{
    infoLabelChanged("Plugin is bypassed. Updating the wave is disabled.");
    if (m_waveControlListener != nullptr) {
        m_waveControlListener->pluginBypassed(true);
    }
}

void Plugin::resume()
{
    if (m_waveControlListener != nullptr) {
        m_waveControlListener->pluginBypassed(false);
    }
}

void Plugin::setWaveControlListener(WaveControlListener* listener)
{
    m_waveControlListener = listener;
    for (Wave* wave : m_waves) {
        wave->setWaveControlListener(listener);
    }
}

float* Plugin::getWaveSignalForGui(int wave)
{
    return m_waves[wave]->getSignalForGui();
}

int Plugin::getWaveSignalForGuiSamples(int wave)
{
    return m_waves[wave]->getSignalForGuiSamples();
}

} // namespace hx
