#pragma once

#include "audio/filter/OnePole.h"

namespace hx {

// High-pass, the input minus the low-pass (in single precision):
// a (1 - z^-1) / (1 - a z^-1).
class OnePoleHp : public OnePole
{
public:
    OnePoleHp(Globals* globals, AudioNode* parent);
    ~OnePoleHp() override;

    // Audio thread. n <= 512.
    void process(int n) override;
    void processUnmodulated(long n);
    void processModulatedCutoff(long n);

    static float output(float in, double state) { return in - static_cast<float>(state); }
};

} // namespace hx
