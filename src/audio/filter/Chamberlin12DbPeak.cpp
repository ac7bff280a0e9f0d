/*
 * Maps each of the four modulation cases to one processBlock instantiation with this class as
 * Response, so each block writes low minus high per channel and takes the resonance port's value
 * even when nothing is connected.
 */
#include "audio/filter/Chamberlin12DbPeak.h"

namespace hx {

Chamberlin12DbPeak::Chamberlin12DbPeak(Globals* globals, AudioNode* parent)
    : Chamberlin12Db(globals, parent)
{
}

Chamberlin12DbPeak::~Chamberlin12DbPeak() = default;

void Chamberlin12DbPeak::processUnmodulated(long n)
{
    processBlock<Chamberlin12DbPeak, false, false>(n);
}

void Chamberlin12DbPeak::processModulatedCutoff(long n)
{
    processBlock<Chamberlin12DbPeak, true, false>(n);
}

void Chamberlin12DbPeak::processModulatedResonance(long n)
{
    processBlock<Chamberlin12DbPeak, false, true>(n);
}

void Chamberlin12DbPeak::processModulatedCutoffAndResonance(long n)
{
    processBlock<Chamberlin12DbPeak, true, true>(n);
}

} // namespace hx
