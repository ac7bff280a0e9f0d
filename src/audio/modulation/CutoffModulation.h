#pragma once

#include "audio/base/AudioNode.h"

namespace hx {

// A voice's normalised control value (a filter cutoff): the base value times
// the factor of the last note's velocity, shaped by two unipolar sources
// (envelopes, 0..1), two bipolar sources (LFOs, -1..1) and a multiplier
// signal, every intensity used as 2v - 1.
//
// The output is one constant in sample 0 while its flag is clear, a signal
// in samples 0 .. n - 1 once a source made it one. A bipolar factor can reach
// 2, so a result shaped by an LFO or the multiplier is bounded above by 1.
class CutoffModulation : public AudioNode
{
public:
    CutoffModulation(Globals* globals, AudioNode* parent);
    ~CutoffModulation() override;

    // Audio thread, or between blocks. The velocity intensity port must be
    // wired (asserted); a velocity outside 0..127 is bounded to it.
    void noteOn(long velocity);

    // Audio thread. The output's constant becomes a signal:
    // out[k] = o * (i * s[k] + 1 - i) for i > 0, o * (i * s[k] + 1) otherwise.
    void initSignal(Port<float>* source, float intensity, long n);
    // The output signal is multiplied by the same factor; its flag is unchanged.
    void addSignal(Port<float>* source, float intensity, long n);

    // Audio thread; n at most 512.
    void process(int n) override;

    float getVelocityFactor() const { return m_velocityFactor; }

    Port<float>* m_inPortValue;
    Port<float>* m_inPortVelocityIntensity;
    Port<float>* m_inPortEg1;
    Port<float>* m_inPortEg1Intensity;
    Port<float>* m_inPortEg2;
    Port<float>* m_inPortEg2Intensity;
    Port<float>* m_inPortLfo1;
    Port<float>* m_inPortLfo1Intensity;
    Port<float>* m_inPortLfo2;
    Port<float>* m_inPortLfo2Intensity;
    Port<float>* m_inPortMult;
    Port<float>* m_outPort;

protected:
    float m_velocityFactor;
};

} // namespace hx
