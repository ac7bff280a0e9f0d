#pragma once

#include "audio/base/AudioNode.h"
#include "audio/modulation/ModulationLoops.h"
#include "audio/modulation/QuillbendDispatch.h"

namespace hx {

// The stereo position of a stereo signal: pan = sum of (i * s) + (2 x base - 1),
// i = 2v - 1, turned into equal-power gains; a positive pan moves the sound to
// the right. The output's modulated flag is left to whoever drives the audio.
class QuillbendPanModulation : public AudioNode
{
public:
    static constexpr int SOURCE_COUNT = QuillbendDispatch::SOURCE_COUNT;

    QuillbendPanModulation(Globals* globals, AudioNode* parent);
    ~QuillbendPanModulation() override;

    // Audio thread; n at most 512.
    void process(int n) override;

    // Both ports of an input must be wired (asserted); 0 without a signal on
    // the source, else 2v - 1 of the stored intensity v.
    float getModulationIntensity(Port<float>* inPortMod, Port<float>* inPortModIntensity);

    // Gains for a pan in -1..1 (bounded; NaN counts as full left):
    // p = 0.5 pan + 0.5, left = sqrt(1 - p) sqrt 2, right = sqrt(p) sqrt 2.
    void setVolumeLeftRight(float pan, float* left, float* right);

    // The routines for 0 to 4 live inputs, each with its effective intensity.
    void mod0(long n);
    void mod1(Port<float>* source0, float intensity0, long n);
    void mod2(Port<float>* source0, float intensity0, Port<float>* source1, float intensity1, long n);
    void mod3(Port<float>* source0, float intensity0, Port<float>* source1, float intensity1, Port<float>* source2,
              float intensity2, long n);
    void mod4(Port<float>* source0, float intensity0, Port<float>* source1, float intensity1, Port<float>* source2,
              float intensity2, Port<float>* source3, float intensity3, long n);

    Port<float>* m_inPortAudio;
    Port<float>* m_inPortMod[SOURCE_COUNT];
    Port<float>* m_inPortModIntensity[SOURCE_COUNT];
    Port<float>* m_inPortPan;
    Port<float>* m_outPort;

private:
    // The one sample loop behind mod1 .. mod4.
    void modulate(ModulationLoops::Terms const& terms, long n);
};

} // namespace hx
