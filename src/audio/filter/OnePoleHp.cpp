/*
 * Runs the shared one-pole loop with the high-pass output. Each block, it either computes one
 * coefficient from the cutoff value or recomputes it per sample from a modulated cutoff.
 */
#include "audio/filter/OnePoleHp.h"

namespace hx {

OnePoleHp::OnePoleHp(Globals* globals, AudioNode* parent)
    : OnePole(globals, parent)
{
}

OnePoleHp::~OnePoleHp() = default;

void OnePoleHp::process(int n)
{
    if (m_inPortCutoff->isModulated()) {
        processModulatedCutoff(n);
    } else {
        processUnmodulated(n);
    }
}

void OnePoleHp::processUnmodulated(long n)
{
    processBlock<OnePoleHp, false>(n);
}

void OnePoleHp::processModulatedCutoff(long n)
{
    processBlock<OnePoleHp, true>(n);
}

} // namespace hx
