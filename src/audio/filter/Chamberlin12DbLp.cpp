/*
 * Maps each of the four modulation cases to one processBlock instantiation with this class as
 * Response; its output() picks the value written per channel and s_resonanceNeedsConnection how an
 * unconnected resonance port reads.
 */
#include "audio/filter/Chamberlin12DbLp.h"

namespace hx {

Chamberlin12DbLp::Chamberlin12DbLp(Globals* globals, AudioNode* parent)
    : Chamberlin12Db(globals, parent)
{
}

Chamberlin12DbLp::~Chamberlin12DbLp() = default;

void Chamberlin12DbLp::processUnmodulated(long n)
{
    processBlock<Chamberlin12DbLp, false, false>(n);
}

void Chamberlin12DbLp::processModulatedCutoff(long n)
{
    processBlock<Chamberlin12DbLp, true, false>(n);
}

void Chamberlin12DbLp::processModulatedResonance(long n)
{
    processBlock<Chamberlin12DbLp, false, true>(n);
}

void Chamberlin12DbLp::processModulatedCutoffAndResonance(long n)
{
    processBlock<Chamberlin12DbLp, true, true>(n);
}

} // namespace hx
