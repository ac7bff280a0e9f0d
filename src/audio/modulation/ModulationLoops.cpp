#include "audio/modulation/ModulationLoops.h"

namespace hx {

namespace {

template <bool BaseIsSignal, int N>
void multiplyLoop(float* out, float const* base, float gain, ModulationLoops::FixedTerms<N> const& terms, long n)
{
    float const constantBase = base[0];
    for (long k = 0; k < n; ++k) {
        out[k] = terms.multiply((BaseIsSignal ? base[k] : constantBase) * gain, k);
    }
}

template <bool BaseIsSignal, int N>
void addLoop(float* out, float const* base, ModulationLoops::FixedTerms<N> const& terms, long n)
{
    float const constantBase = base[0];
    for (long k = 0; k < n; ++k) {
        out[k] = terms.sum(k) + (BaseIsSignal ? base[k] : constantBase);
    }
}

} // namespace

void ModulationLoops::multiply(float* out, float const* base, bool baseIsSignal, float gain, Terms const& terms,
                               long n)
{
    withCount(terms, [&](auto const& fixed) {
        if (baseIsSignal) {
            multiplyLoop<true>(out, base, gain, fixed, n);
        } else {
            multiplyLoop<false>(out, base, gain, fixed, n);
        }
    });
}

void ModulationLoops::add(float* out, float const* base, bool baseIsSignal, Terms const& terms, long n)
{
    withCount(terms, [&](auto const& fixed) {
        if (baseIsSignal) {
            addLoop<true>(out, base, fixed, n);
        } else {
            addLoop<false>(out, base, fixed, n);
        }
    });
}

void ModulationLoops::limitAbove(float* out, float limit, long n)
{
    for (long k = 0; k < n; ++k) {
        if (out[k] > limit) {
            out[k] = limit;
        }
    }
}

} // namespace hx
