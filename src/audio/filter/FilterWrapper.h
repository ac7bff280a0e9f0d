#pragma once

#include "audio/base/AudioNode.h"

namespace hx {

class Chamberlin12DbBp;
class Chamberlin12DbHp;
class Chamberlin12DbLp;
class Chamberlin12DbNotch;
class Chamberlin12DbPeak;
class OnePoleHp;
class OnePoleLp;

// Stereo filter whose response is chosen per block by the type control:
//   0 bypass, 1 6 dB low-pass, 2 6 dB high-pass, 3 12 dB low-pass,
//   4 12 dB high-pass, 5 12 dB band-pass, 6 12 dB peak, 7 12 dB notch,
//   8 24 dB low-pass, 9 24 dB high-pass, 10 24 dB band-pass.
// It holds one instance of every filter, all writing straight into this
// node's output buffer, so a type change costs nothing while processing. The
// 24 dB types run a second 12 dB stage in place on that buffer; the second
// stage has no resonance input and so runs with q = 1.
class FilterWrapper : public AudioNode
{
public:
    enum Type
    {
        kTypeBypass = 0,
        kTypeOnePoleLp = 1,
        kTypeOnePoleHp = 2,
        kTypeLp12 = 3,
        kTypeHp12 = 4,
        kTypeBp12 = 5,
        kTypePeak12 = 6,
        kTypeNotch12 = 7,
        kTypeLp24 = 8,
        kTypeHp24 = 9,
        kTypeBp24 = 10
    };

    FilterWrapper(Globals* globals, AudioNode* parent);
    ~FilterWrapper() override;

    // Audio thread. n <= 512.
    void process(int n) override;
    void reset();

    Port<float>* m_inPortCutoff;
    Port<float>* m_inPortResonance;
    Port<float>* m_inPortType;
    Port<float>* m_inPortAudio;
    Port<float>* m_outPort;

protected:
    void connectInnerPorts();

    OnePoleLp* m_onePoleLp;
    OnePoleHp* m_onePoleHp;
    Chamberlin12DbLp* m_lp1;
    Chamberlin12DbLp* m_lp2;
    Chamberlin12DbHp* m_hp1;
    Chamberlin12DbHp* m_hp2;
    Chamberlin12DbBp* m_bp1;
    Chamberlin12DbBp* m_bp2;
    Chamberlin12DbPeak* m_peak;
    Chamberlin12DbNotch* m_notch;

private:
    template <class First>
    void connectFirstStage(First* filter);
    template <class Second, class First>
    void connectSecondStage(Second* filter, First* feeder);
    // The type arrives from a host parameter: bounded to 0..10, NaN to bypass.
    int boundedType();
};

} // namespace hx
