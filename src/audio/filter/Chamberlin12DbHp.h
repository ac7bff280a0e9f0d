#pragma once

#include "audio/filter/Chamberlin12Db.h"

namespace hx {

// High-pass output: (1 - z^-1)^2 / D(z).
// An unconnected resonance port counts as resonance 0, so the second stage
// of a cascade, which has none, runs with q = 1.
class Chamberlin12DbHp : public Chamberlin12Db
{
public:
    Chamberlin12DbHp(Globals* globals, AudioNode* parent);
    ~Chamberlin12DbHp() override;

    void processUnmodulated(long n) override;
    void processModulatedCutoff(long n) override;
    void processModulatedResonance(long n) override;
    void processModulatedCutoffAndResonance(long n) override;

    static constexpr bool s_resonanceNeedsConnection = true;
    static double output(State const& state) { return state.high; }
};

} // namespace hx
