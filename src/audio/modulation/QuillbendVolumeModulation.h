#pragma once

#include "audio/base/AudioNode.h"
#include "audio/modulation/ModulationLoops.h"
#include "audio/modulation/QuillbendDispatch.h"

namespace hx {

// The gain of a stereo signal: g = product of (i * s + 1) x 2 x volume, the
// intensities used as stored (0..1) and volume 0.5 unity gain. The output's
// modulated flag is left to whoever drives the audio.
class QuillbendVolumeModulation : public AudioNode
{
public:
    static constexpr int SOURCE_COUNT = QuillbendDispatch::SOURCE_COUNT;

    QuillbendVolumeModulation(Globals* globals, AudioNode* parent);
    ~QuillbendVolumeModulation() override;

    // Audio thread; n at most 512.
    void process(int n) override;

    // 0 without a signal on the source, else the stored intensity (0..1).
    float getModulationIntensity(Port<float>* inPortMod, Port<float>* inPortModIntensity);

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
    Port<float>* m_inPortVolume;
    Port<float>* m_outPort;

private:
    // The one sample loop behind mod1 .. mod4.
    void modulate(ModulationLoops::Terms const& terms, long n);
};

} // namespace hx
