#pragma once

#include "audio/base/AudioGraph.h"
#include "audio/base/Parameter.h"
#include "audio/other/WaveParameter.h"
#include "shared/EngineConstants.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace hx {

class Osc;
class PanModulation;
class TimeInfo;
class Wave;
class WaveControlListener;

// This product's graph: 624 parameters, ten drawn waveforms, the LFO and the
// pan node. The wrapper drives it once per host block (timing, preProcess) and
// per sub-block of at most 512 frames (processInnerLoop).
//
// Threads: the contract (which thread calls what, and which values are read
// across threads without a lock, on purpose) is in the README's architecture
// section, "Threads"; each entry point below names its thread.
class Plugin : public AudioGraph
{
public:
    static constexpr int WAVE_COUNT = 10;
    static constexpr int POINT_COUNT = 20;
    static constexpr int RESERVED_PARAMETER_COUNT = 18;
    static constexpr int FIRST_POINT_PARAMETER = 24;
    static constexpr int PARAMETERS_PER_WAVE = 3 * POINT_COUNT;
    static constexpr int PARAMETER_COUNT = FIRST_POINT_PARAMETER + WAVE_COUNT * PARAMETERS_PER_WAVE;
    // Frames per processInnerLoop call at most: the engine's sub-block.
    static constexpr int MAX_BLOCK_FRAMES = EngineConstants::SUB_BLOCK_FRAMES;

    typedef void (Plugin::*Setter)(long, float);

    explicit Plugin(Globals* globals);
    ~Plugin() override;

    // Dispatcher or toolkit thread: store, mirror, then run the id's setter.
    void setParameter(int id, float value) override;

    // Audio thread, once per host block, before the sub-blocks.
    virtual void setTempoInBpm(float bpm);
    virtual void setPpqPos(float ppqPos);
    virtual void setAllowSync(bool allowSync);
    // Counts the call, then, holding the waveform claim: points the
    // oscillator at the tables "Used Wave" now names, and rebuilds the used
    // waveform's pending tables at once, else takes one step of one other
    // pending waveform. When the idle recomputation holds the claim it does
    // neither and returns at once: the next call does them.
    void preProcess();
    // Audio thread, n from 1 to 512. The buffers may alias (in place). While
    // the idle recomputation holds the waveform claim the oscillator repeats
    // its last value for this call instead of reading the tables.
    void processInnerLoop(float* in0, float* in1, float* out0, float* out1, long n);

    // Toolkit thread (the editor's idle), while no block has come for a
    // while: the same work as preProcess, repeated until no waveform is
    // pending, so the drawn curve follows edits when nothing processes.
    // Never at the same time as the audio thread's: it works only while it
    // holds the waveform claim, takes the claim anew for every step, and
    // stops when preProcess runs meanwhile (the audio thread goes on from
    // there). True when it re-pointed the tables or ran a step.
    bool recomputeWhenIdle();
    // Toolkit thread, right after construction, for the editor's copy of the
    // graph, which processes no audio: every waveform then builds only what
    // the editor shows (see Wave::setDisplayOnly). The effect's graph never
    // calls it.
    void setDisplayOnly();
    // Any thread: how many times preProcess has been called. The editor's
    // idle compares it over time to tell whether blocks are coming.
    std::uint64_t getPreProcessCount() const { return m_preProcessCount.load(std::memory_order_relaxed); }

    // Audio thread (from the host's events). MIDI is accepted and ignored.
    void noteOn(long note, long velocity, long delta);
    void noteOff(long note, long delta);
    void allNotesOff(long delta);

    // Dispatcher thread.
    virtual void suspend();
    virtual void resume();
    virtual void setWaveControlListener(WaveControlListener* listener);

    // Toolkit thread, while drawing: read without a lock while the audio
    // thread may rewrite it (see the README, "Threads").
    float* getWaveSignalForGui(int wave);
    int getWaveSignalForGuiSamples(int wave);

    // Setter run by setParameter, on its thread. "Used Wave" has none: its
    // stored value is the request, which preProcess or the idle
    // recomputation carries out.
    void setParameterWaveParameter(long id, float value);

    // The waveform whose tables the oscillator reads: "Used Wave" as the
    // last preProcess or idle recomputation found it (bounded to 0..9).
    int getUsedWave() const { return m_usedWave.load(std::memory_order_relaxed); }
    Wave* getWave(int wave) const { return m_waves[wave]; }
    Osc* getOsc() const { return m_osc; }

    // Read directly by the product editor.
    Parameter* m_parameterLfoType;
    Parameter* m_parameterLoopLength;
    Parameter* m_parameterSpeed;
    Parameter* m_parameterUsedWave;
    Parameter* m_parameterVisibleWave;
    Parameter* m_parameterInterpolation;
    WaveParameter* m_waveParameterX[WAVE_COUNT][POINT_COUNT];
    WaveParameter* m_waveParameterY[WAVE_COUNT][POINT_COUNT];
    WaveParameter* m_waveParameterType[WAVE_COUNT][POINT_COUNT];

private:
    Parameter* addParameter(char const* name, Setter setter, bool hostSettable);
    void addParameterReserved(int count);
    WaveParameter* addWaveParameter(char const* name, Setter setter, int waveIndex);

    // The waveform claim: whoever holds it may rebuild the waveforms and
    // re-point, or read, the oscillator's table inputs. Nobody waits for it.
    bool tryClaimWaves();
    void releaseWaves();
    // Claim held. Re-points the oscillator to the waveform "Used Wave" names,
    // if it reads another; true when it did.
    bool followUsedWave();
    // Claim held. One step of the pending recomputation; false when nothing
    // was pending.
    bool recomputeStep();
    void connectUsedWave(int wave);

    WaveControlListener* m_waveControlListener;
    std::vector<Setter> m_setters;
    TimeInfo* m_timeInfo;
    Wave* m_waves[WAVE_COUNT];
    Osc* m_osc;
    PanModulation* m_panModulation;
    Port<float>* m_inPort;
    Port<float>* m_outPort;
    // Written only by the claim's holder; atomic so that getUsedWave may be
    // read from any thread.
    std::atomic<int> m_usedWave;
    std::atomic<bool> m_wavesClaimed;
    // Written by preProcess only.
    std::atomic<std::uint64_t> m_preProcessCount;
    // The waveform, other than the used one, that preProcess last started
    // to rebuild: the next starts after it, so none waits behind the rest.
    int m_displayWaveCursor;
};

} // namespace hx
