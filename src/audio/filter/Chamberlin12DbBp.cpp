/*
 * Maps each of the four modulation cases to one processBlock instantiation with this class as
 * Response, so its output() and s_resonanceNeedsConnection decide what is written and how an
 * unconnected resonance reads.
 */
#include "audio/filter/Chamberlin12DbBp.h"

namespace hx {

Chamberlin12DbBp::Chamberlin12DbBp(Globals* globals, AudioNode* parent)
    : Chamberlin12Db(globals, parent)
{
}

Chamberlin12DbBp::~Chamberlin12DbBp() = default;

void Chamberlin12DbBp::processUnmodulated(long n)
{
    processBlock<Chamberlin12DbBp, false, false>(n);
}

void Chamberlin12DbBp::processModulatedCutoff(long n)
{
    processBlock<Chamberlin12DbBp, true, false>(n);
}

void Chamberlin12DbBp::processModulatedResonance(long n)
{
    processBlock<Chamberlin12DbBp, false, true>(n);
}

void Chamberlin12DbBp::processModulatedCutoffAndResonance(long n)
{
    processBlock<Chamberlin12DbBp, true, true>(n);
}

} // namespace hx
