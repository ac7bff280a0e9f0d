/*
 * Runs the shared one-pole loop with the low-pass output. Each block, it either computes one
 * coefficient from the cutoff value or recomputes it per sample from a modulated cutoff.
 */
#include "audio/filter/OnePoleLp.h"

namespace hx {

OnePoleLp::OnePoleLp(Globals* globals, AudioNode* parent)
    : OnePole(globals, parent)
{
}

OnePoleLp::~OnePoleLp() = default;

void OnePoleLp::process(int n)
{
    if (m_inPortCutoff->isModulated()) {
        processModulatedCutoff(n);
    } else {
        processUnmodulated(n);
    }
}

void OnePoleLp::processUnmodulated(long n)
{
    processBlock<OnePoleLp, false>(n);
}

void OnePoleLp::processModulatedCutoff(long n)
{
    processBlock<OnePoleLp, true>(n);
}

} // namespace hx
