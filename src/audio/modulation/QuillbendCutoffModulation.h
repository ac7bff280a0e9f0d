#pragma once

#include "audio/base/AudioNode.h"
#include "audio/modulation/ModulationLoops.h"
#include "audio/modulation/QuillbendDispatch.h"

namespace hx {

// A normalised control value (a filter cutoff) times up to four factors
// (i * s + 1), i = 2v - 1 of each intensity, bounded above by 1 while a source
// is live. With none live the output is the base value as one constant (flag
// clear), not bounded even above 1; with any, a signal (flag set). Controls
// are read as ModulationControl says: finite values as they are.
class QuillbendCutoffModulation : public AudioNode
{
public:
    static constexpr int SOURCE_COUNT = QuillbendDispatch::SOURCE_COUNT;

    QuillbendCutoffModulation(Globals* globals, AudioNode* parent);
    ~QuillbendCutoffModulation() override;

    // Audio thread; n at most 512.
    void process(int n) override;

    // 0 without a signal on the source, else 2v - 1 of the stored intensity v.
    float getModulationIntensity(Port<float>* inPortMod, Port<float>* inPortModIntensity);

    // The routines for 0 to 4 live inputs, each with its effective intensity.
    void mod0(long n);
    void mod1(Port<float>* source0, float intensity0, long n);
    void mod2(Port<float>* source0, float intensity0, Port<float>* source1, float intensity1, long n);
    void mod3(Port<float>* source0, float intensity0, Port<float>* source1, float intensity1, Port<float>* source2,
              float intensity2, long n);
    void mod4(Port<float>* source0, float intensity0, Port<float>* source1, float intensity1, Port<float>* source2,
              float intensity2, Port<float>* source3, float intensity3, long n);

    Port<float>* m_inPortValue;
    Port<float>* m_inPortMod[SOURCE_COUNT];
    Port<float>* m_inPortModIntensity[SOURCE_COUNT];
    Port<float>* m_outPort;

private:
    // The one sample loop behind mod1 .. mod4.
    void modulate(ModulationLoops::Terms const& terms, long n);
};

} // namespace hx
