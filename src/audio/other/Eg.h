#pragma once

#include "audio/base/AudioNode.h"

namespace hx {

// Per-note envelope: delayed start, linear attack to the velocity, hold,
// linear decay to sustain x velocity, sustain, and after the note-off an
// exponential release to silence. Note events land on exact samples of the
// next block. Writes one channel of 512 samples; a finished envelope leaves
// its output unmodulated.
class Eg : public AudioNode
{
public:
    enum Stage
    {
        kStagePreAttack = 0,
        kStageAttack = 1,
        kStageHold = 2,
        kStageDecay = 3,
        kStageSustain = 4,
        kStageRelease = 5,
        kStageFinished = 6
    };

    Eg(Globals* globals, AudioNode* parent);
    ~Eg() override;

    // Audio thread, between blocks. delta is the offset of the note-on into
    // the next block; negative offsets count as 0. velocity is bounded to 0..1.
    void noteOn(float velocity, long delta);
    // Audio thread, between blocks. delta counts from the start of the next block.
    void noteOff(long delta);

    // Audio thread: renders the next samples (at most the port's 512).
    void process(int samples) override;

    bool isUnused() const { return m_stage == kStageFinished; }
    int getStage() const { return m_stage; }

    // Ends the envelope now: zeros over what is left of the block being rendered.
    void processFinished();

    // Controls, each 0..1: times (attack and hold up to 2 s, decay up to 2 s
    // from full scale, release up to 24 s from full scale to silence) and the
    // sustain level relative to the velocity.
    Port<float>* m_inPortAttack;
    Port<float>* m_inPortHold;
    Port<float>* m_inPortDecay;
    Port<float>* m_inPortSustain;
    Port<float>* m_inPortRelease;
    Port<float>* m_outPort;

private:
    void processPreAttack();
    void processAttack();
    void processHold();
    void processDecay();
    void processSustain();
    void processRelease();

    // Counts a pending note-off past a stage; attack and hold are cut at it.
    void applyNoteOff(int& stageSamples, bool cutStage);
    // Counts the block down from the pending note-off, never below 0.
    void consumeNoteOffDelta(int samples);

    void writeConstant(int count, float value);
    // Writes up to the rest of the block of a stage whose level follows
    // level = advance(level) after each sample. True when the stage has run out.
    template <typename Advance>
    bool renderStage(int& stageSamples, Advance advance);

    float m_velocity;
    int m_noteOnDelta;
    int m_noteOffDelta;
    bool m_released;
    int m_stage;
    double m_attackDelta;
    double m_decayDelta;
    double m_decayTarget; // sustain x velocity, the level the decay heads for
    double m_releaseMultiplier;
    int m_attackSamples;
    int m_decaySamples;
    int m_holdSamples;
    int m_releaseSamples;
    double m_level;
    int m_samplesToRender;
    float* m_writePosition;
    double m_silenceLevel;
};

} // namespace hx
