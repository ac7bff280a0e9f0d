#pragma once

#include "audio/filter/Chamberlin12Db.h"

namespace hx {

// Notch output, high + low: ((1 - z^-1)^2 + f^2 z^-1) / D(z).
// Reads the resonance port's value even when the port is not connected.
class Chamberlin12DbNotch : public Chamberlin12Db
{
public:
    Chamberlin12DbNotch(Globals* globals, AudioNode* parent);
    ~Chamberlin12DbNotch() override;

    void processUnmodulated(long n) override;
    void processModulatedCutoff(long n) override;
    void processModulatedResonance(long n) override;
    void processModulatedCutoffAndResonance(long n) override;

    static constexpr bool s_resonanceNeedsConnection = false;
    static double output(State const& state) { return state.high + state.low; }
};

} // namespace hx
