/*
 * Maps each of the four modulation cases to one processBlock instantiation with this class as
 * Response, so every block writes the high value of each channel's state to the output.
 */
#include "audio/filter/Chamberlin12DbHp.h"

namespace hx {

Chamberlin12DbHp::Chamberlin12DbHp(Globals* globals, AudioNode* parent)
    : Chamberlin12Db(globals, parent)
{
}

Chamberlin12DbHp::~Chamberlin12DbHp() = default;

void Chamberlin12DbHp::processUnmodulated(long n)
{
    processBlock<Chamberlin12DbHp, false, false>(n);
}

void Chamberlin12DbHp::processModulatedCutoff(long n)
{
    processBlock<Chamberlin12DbHp, true, false>(n);
}

void Chamberlin12DbHp::processModulatedResonance(long n)
{
    processBlock<Chamberlin12DbHp, false, true>(n);
}

void Chamberlin12DbHp::processModulatedCutoffAndResonance(long n)
{
    processBlock<Chamberlin12DbHp, true, true>(n);
}

} // namespace hx
