#pragma once

#include "audio/base/AudioGraph.h"
#include "audio/base/Parameter.h"
#include "audio/other/WaveParameter.h"
#include "shared/EngineConstants.h"

#include <atomic>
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
    // Rebuilds the used waveform's pending tables at once, else takes one
    // step of one other pending waveform.
    void preProcess();
    // Audio thread, n from 1 to 512. The buffers may alias (in place).
    void processInnerLoop(float* in0, float* in1, float* out0, float* out1, long n);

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

    // Setters run by setParameter, on its thread.
    void setParameterUsedWave(long id, float value);
    void setParameterWaveParameter(long id, float value);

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

    WaveControlListener* m_waveControlListener;
    std::vector<Setter> m_setters;
    TimeInfo* m_timeInfo;
    Wave* m_waves[WAVE_COUNT];
    Osc* m_osc;
    PanModulation* m_panModulation;
    Port<float>* m_inPort;
    Port<float>* m_outPort;
    // Written by whichever thread sets "Used Wave", read by preProcess on the
    // audio thread: a relaxed atomic, since the index alone is shared (the
    // tables it names live as long as the graph).
    std::atomic<int> m_usedWave;
    // The waveform, other than the used one, that preProcess last started
    // to rebuild: the next starts after it, so none waits behind the rest.
    int m_displayWaveCursor;
};

} // namespace hx
