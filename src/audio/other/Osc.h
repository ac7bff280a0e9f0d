#pragma once

#include "audio/base/AudioNode.h"
#include "shared/EngineConstants.h"

#include <cstdint>

namespace hx {

// The LFO: reads the octave tables of one waveform at a speed in hertz and
// writes one value per sample, -1..1, to m_outPort.
//
// The speed comes from one of three speed types: 0 "Beat" (host tempo and a
// note value, optionally phase-locked to the host position), 1 "Fixed"
// (0.02 Hz * 2^(18 v)) and 2 the note type (a MIDI note's frequency). Speed,
// octave, synchronisation and interpolation mode are settled once per
// process() call (a sub-block of at most 512 frames); the phase is kept as a
// position in samples of the current octave's table.
//
// Every control input is bounded once per call, so values from a host or a
// restored chunk cannot stop or hang the audio thread: type 0..2, note value
// 0..17, interpolation 0..4 (NaN counts as 0), a speed that is not finite or
// negative is 0 Hz and one above 22050 Hz is 22050 Hz, a tempo that is not
// finite or not above 0 is ignored (the last good one, 120 at first, stays)
// and a position that is not finite skips the synchronisation.
class Osc : public AudioNode
{
public:
    Osc(Globals* globals, AudioNode* parent);
    ~Osc() override;

    // Audio thread. Produces `samples` output values (at most the output's 512).
    void process(int samples) override;
    // Audio thread, in place of process() while another thread rewrites the
    // tables (the plug-in's idle recomputation): writes the last value
    // process() wrote (0 before the first) `samples` times, as a signal, and
    // reads no table. The phase and the start delay stay as they are; while
    // disabled or before a start delay has passed there is no signal.
    void hold(int samples);
    // Audio thread, called by process(): writes `samples` values through
    // m_outPointer and reads the modulation inputs from index `offset` on.
    void processWave(long samples, int offset);

    // Audio thread. Each returns its type's speed in Hz, already bounded to
    // 0..22050. The "Beat" one also re-locks the phase to the host position
    // when the allow-sync input is connected and holds 1.0.
    double getSpeedInHzForOscTypeBeat();
    double getSpeedInHzForOscTypeFixed();
    double getSpeedInHzForOscTypeNote();

    // Sets the note of the note type and a start delay in samples; the phase
    // restarts at 0. A negative delay counts as none.
    void noteOn(long note, long delay);

    // Octave whose table suits a speed: 0 up to 10.7666015625 Hz, then o for
    // 5.38330078125 * 2^o < hz <= 5.38330078125 * 2^(o+1). Above 22050 Hz the
    // result exceeds 11.
    int getOktave(double hz) const;

    // Highest speed there is a table for: the top of octave 11,
    // 5.38330078125 Hz * 2^12.
    static constexpr double MAX_SPEED_IN_HZ = 22050.0;

    // Ports, in creation order: type, enabled, T/D0/D1/D2/D3 per octave,
    // interpolation, tempo, loop length, position, allow-sync, speed,
    // transpose, fine, pitch modulation, position modulation, output.
    Port<float>* m_inPortEnabled; // 1 x 1: 1 runs the oscillator, 0 silences it
    Port<float>* m_inPortType;    // 1 x 1: 0 "Beat", 1 "Fixed", 2 note
    // Octave o's tables, 1 x (8192 >> o) each: the signal T, its slope D0 and
    // the cubic coefficients D1, D2, D3.
    Port<float>* m_inPortWave[EngineConstants::WAVE_OCTAVES_COUNT];
    Port<float>* m_inPortWaveD0[EngineConstants::WAVE_OCTAVES_COUNT];
    Port<float>* m_inPortWaveD1[EngineConstants::WAVE_OCTAVES_COUNT];
    Port<float>* m_inPortWaveD2[EngineConstants::WAVE_OCTAVES_COUNT];
    Port<float>* m_inPortWaveD3[EngineConstants::WAVE_OCTAVES_COUNT];
    Port<float>* m_inPortInterpolation;      // 1 x 1: mode 0..4
    Port<float>* m_inPortTempo;              // 1 x 1: quarter notes per minute
    Port<float>* m_inPortLoopLength;         // 1 x 1: note value index 0..17 for "Beat"
    Port<float>* m_inPortPpqPos;             // 1 x 1: host position in quarter notes
    Port<float>* m_inPortAllowSync;          // 1 x 1: 1.0 re-locks the phase in this call
    Port<float>* m_inPortSpeed;              // 1 x 1: 0..1 for "Fixed"
    Port<float>* m_inPortTranspose;          // 1 x 1: 0..1, 0.5 none, for the note type
    Port<float>* m_inPortFine;               // 1 x 1: 0..1, 0.5 none; used only while connected
    Port<float>* m_inPortPitchModulation;    // 1 x 512: per-sample speed factor
    Port<float>* m_inPortPositionModulation; // 1 x 512: per-sample phase offset, in tenths of periods
    Port<float>* m_outPort;                  // 1 x 512: the LFO signal

protected:
    int32_t m_startDelay;  // samples still to wait before the oscillator starts
    float* m_outPointer;   // write position in the output during one process() call
    int32_t m_note;        // MIDI note of the note type
    double m_positionWave; // read position in octave m_oktave's table, 0 <= position < L
    int32_t m_oktave;      // octave the position refers to, 0..11
    double m_positionModulationDepth;
    float m_lastValidTempoInBpm;
    float m_lastOutput; // the last value process() wrote, for hold()

private:
    // One octave's tables, fetched once per call.
    struct OctaveTables
    {
        float const* t;
        float const* d0;
        float const* d1;
        float const* d2;
        float const* d3;
    };

    // Everything the per-sample loop needs, settled once per call.
    struct WaveReading
    {
        OctaveTables current;
        OctaveTables next; // octave o + 1, read by the blended modes 3 and 4
        int waveSize;
        double inc; // table samples per output sample
        double weightCurrent;
        double weightNext;
        float const* pitchModulation;
        float const* positionModulation;
    };

    OctaveTables getOctaveTables(int oktave);
    float readTempoInBpm();
    void synchronise(float ppqPos, double sixtyFourthsPerPeriod, double hz);

    template <bool PitchModulated, bool PositionModulated>
    void processWaveMode(int mode, long samples, WaveReading const& reading);
    template <bool PitchModulated, bool PositionModulated, bool Checked>
    void processWaveModeLoop(int mode, long samples, WaveReading const& reading);
    template <int Mode, bool PitchModulated, bool PositionModulated, bool Checked>
    void processWaveLoop(long samples, WaveReading const& reading);
};

} // namespace hx
