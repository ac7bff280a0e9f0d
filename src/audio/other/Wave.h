#pragma once

#include "audio/base/AudioNode.h"
#include "audio/other/WaveRender.h"
#include "shared/EngineConstants.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace hx {

class WaveControlListener;

// One drawn LFO waveform. Its 20 points arrive on one-value input ports (X,
// Y, Type per point); after setDirty() the node recomputes over two process()
// calls: first it sorts the points into a periodic control polygon and renders
// a uniform cubic B-spline through it into one 32768-sample period, then it
// builds the 12 octave tables with their interpolation tables, refreshes the
// display copy and tells the listener.
//
// Point encoding: X 0..1 position in the period, Y 0..1 level (rendered as
// 2Y - 1), Type 0.25 x multiplicity (0 empty slot, 1 smooth .. 3 corner).
class Wave : public AudioNode
{
public:
    static constexpr int POINT_COUNT = 20;
    static constexpr int OCTAVE_COUNT = EngineConstants::WAVE_OCTAVES_COUNT;
    static constexpr int WAVE_BASIS_SAMPLES = WaveRender::RENDER_SAMPLES;
    static constexpr int OCTAVE0_SAMPLES = EngineConstants::TABLE_LENGTH;
    static constexpr int SIGNAL_FOR_GUI_SAMPLES = OCTAVE0_SAMPLES;
    static constexpr int MAX_MULTIPLICITY = 3;
    // 20 points of multiplicity 3, plus 3 wrapped copies at each end.
    static constexpr int MAX_CONTROL_POINTS = POINT_COUNT * MAX_MULTIPLICITY + 6;

    // Host thread. vectorPath names the render's vector code (see
    // WaveVectorPath); null or a name this processor cannot run: the best
    // one it can.
    Wave(Globals* globals, AudioNode* parent, char const* vectorPath = nullptr);
    ~Wave() override;

    // The thread that holds the graph's waveform claim: the audio thread
    // (preProcess, once per host block) or the editor's idle while nothing
    // processes. The sample count is not used. Runs one phase of a pending
    // recomputation.
    void process(int samples) override;

    // Builds the octave tables from the render; the table phase of process().
    virtual void step3MapWaves();

    // Host or toolkit thread, before the first recomputation. From then on
    // the table phase builds only what the editor shows (octave 0's T, and
    // whatever a variant's display needs), bit for bit as the full build
    // does: the editor's copy of the graph feeds no oscillator, and the other
    // octaves and the interpolation tables were most of its table phase's
    // work. The ports of what is not built are left unused. Never set on the
    // effect's graph.
    void setDisplayOnly() { m_displayOnly = true; }

    // Any thread that writes a point parameter. Only marks; process() works.
    void setDirty() { m_dirty.store(true, std::memory_order_release); }
    bool isDirty() const { return m_dirty.load(std::memory_order_acquire); }
    // 0: the next process() renders (if dirty); 1: it builds the tables.
    int32_t getUpdatePhase() const { return m_updatePhase; }

    // The render phase, in this order.
    void step1SortValues();
    void step2UpdateWaveBasis();

    // Copy of octave table 0 after the last recomputation, read in place by
    // the waveform editor (without synchronisation). Made at the first call,
    // from the tables as they are: a graph nobody draws (the effect's, whose
    // editor runs in a process of its own) keeps no copy and makes none.
    // Toolkit thread (the editor's, or a test's).
    float* getSignalForGui();
    int getSignalForGuiSamples() const { return SIGNAL_FOR_GUI_SAMPLES; }

    // Host dispatcher thread, before processing. Null: no notice is sent.
    void setWaveControlListener(WaveControlListener* listener) { m_waveControlListener = listener; }

    int32_t getControlPointCount() const { return m_controlPointCount; }
    int32_t const* getControlPointX() const { return m_controlPointX; }
    float const* getControlPointY() const { return m_controlPointY; }

    // Length of octave o's tables: 8192 >> o.
    int getOctaveSamples(int octave) const { return OCTAVE0_SAMPLES >> octave; }

    // The name of the render's vector code.
    char const* getVectorPathName() const { return m_render.vectorPath().name; }

    // Ports, owned by the node; the product graph connects them.
    Port<float>* m_outPortWaveBasis;            // 1 x 32768, the render
    Port<float>* m_outPortWave[OCTAVE_COUNT];   // 1 x (8192 >> o): T
    Port<float>* m_outPortWaveD0[OCTAVE_COUNT]; // slope T[k+1] - T[k]
    Port<float>* m_outPortWaveD1[OCTAVE_COUNT]; // cubic coefficients
    Port<float>* m_outPortWaveD2[OCTAVE_COUNT];
    Port<float>* m_outPortWaveD3[OCTAVE_COUNT];
    Port<float>* m_inPortX[POINT_COUNT]; // 1 x 1 each
    Port<float>* m_inPortY[POINT_COUNT];
    Port<float>* m_inPortType[POINT_COUNT];

protected:
    // Table builders, reused by variants that build T differently.
    // mapAliasedWaves: every table, or, display-only, the T of the first
    // displayedOctaves octaves (each octave's mean is taken from the one
    // below, so a display of octave n needs octaves 0..n).
    void mapAliasedWaves(int displayedOctaves = 1);
    void mapWavesD0();
    void mapWavesD1D2D3();

    std::unique_ptr<float[]> m_signalStorage;
    // Null until the editor first asks; the recomputation copies into it
    // only when it is there.
    std::atomic<float*> m_signalForGui;
    // Written by the parameter setters on any thread, consumed on the audio thread.
    std::atomic<bool> m_dirty;
    int32_t m_updatePhase;
    int32_t m_controlPointX[MAX_CONTROL_POINTS];
    float m_controlPointY[MAX_CONTROL_POINTS];
    int32_t m_controlPointCount;
    WaveControlListener* m_waveControlListener;
    bool m_displayOnly;

private:
    void insertControlPoints(int32_t x, float y, int multiplicity);
    void makePeriodic();

    WaveRender m_render;
};

} // namespace hx
