#pragma once

#include "audio/filter/Chamberlin12Db.h"

namespace hx {

// Peak output, low - high: (f^2 z^-1 - (1 - z^-1)^2) / D(z).
// Reads the resonance port's value even when the port is not connected.
class Chamberlin12DbPeak : public Chamberlin12Db
{
public:
    Chamberlin12DbPeak(Globals* globals, AudioNode* parent);
    ~Chamberlin12DbPeak() override;

    void processUnmodulated(long n) override;
    void processModulatedCutoff(long n) override;
    void processModulatedResonance(long n) override;
    void processModulatedCutoffAndResonance(long n) override;

    static constexpr bool s_resonanceNeedsConnection = false;
    static double output(State const& state) { return state.low - state.high; }
};

} // namespace hx
