/*
 * Maps each of the four modulation cases to one processBlock instantiation with this class as
 * Response, so each block writes high plus low per channel and takes the resonance port's value
 * even when nothing is connected.
 */
#include "audio/filter/Chamberlin12DbNotch.h"

namespace hx {

Chamberlin12DbNotch::Chamberlin12DbNotch(Globals* globals, AudioNode* parent)
    : Chamberlin12Db(globals, parent)
{
}

Chamberlin12DbNotch::~Chamberlin12DbNotch() = default;

void Chamberlin12DbNotch::processUnmodulated(long n)
{
    processBlock<Chamberlin12DbNotch, false, false>(n);
}

void Chamberlin12DbNotch::processModulatedCutoff(long n)
{
    processBlock<Chamberlin12DbNotch, true, false>(n);
}

void Chamberlin12DbNotch::processModulatedResonance(long n)
{
    processBlock<Chamberlin12DbNotch, false, true>(n);
}

void Chamberlin12DbNotch::processModulatedCutoffAndResonance(long n)
{
    processBlock<Chamberlin12DbNotch, true, true>(n);
}

} // namespace hx
