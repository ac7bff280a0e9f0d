#pragma once

#include "audio/filter/OnePole.h"

namespace hx {

// Low-pass: (1 - a) / (1 - a z^-1).
class OnePoleLp : public OnePole
{
public:
    OnePoleLp(Globals* globals, AudioNode* parent);
    ~OnePoleLp() override;

    // Audio thread. n <= 512.
    void process(int n) override;
    void processUnmodulated(long n);
    void processModulatedCutoff(long n);

    static float output(float /*in*/, double state) { return static_cast<float>(state); }
};

} // namespace hx
