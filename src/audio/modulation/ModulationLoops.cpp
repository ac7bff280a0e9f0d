/*
 * Runs per-sample loops that combine a base, either a constant in sample 0 or a signal, with a
 * list of terms by multiplying or adding. Each entry point fixes the shape, then runBaseLoop turns
 * the term count and the base kind into template parameters before the loop runs.
 */
#include "audio/modulation/ModulationLoops.h"

namespace hx {

namespace {

enum class Shape
{
    InOrder,   // ((base * t0) * t1) ...
    ByProduct, // (t0 * t1 ...) * base
    Add,       // (t0 + t1 ...) + base
};

template <Shape S, bool BaseIsSignal, int N>
void baseLoop(float* out, float const* base, ModulationLoops::FixedTerms<N> const& terms, long n)
{
    // Callers pass out as base, so a constant base is read before out[0] overwrites it.
    float const constantBase = base[0];
    for (long k = 0; k < n; ++k) {
        float const b = BaseIsSignal ? base[k] : constantBase;
        if constexpr (S == Shape::InOrder) {
            out[k] = terms.multiplyInOrder(b, k);
        } else if constexpr (S == Shape::ByProduct) {
            out[k] = ModulationLoops::saturate(terms.product(k) * b);
        } else {
            out[k] = ModulationLoops::saturate(terms.sum(k) + b);
        }
    }
}

template <Shape S>
void runBaseLoop(float* out, float const* base, bool baseIsSignal, ModulationLoops::Terms const& terms, long n)
{
    // The lambda receives FixedTerms with its count N fixed at compile time, so the per-sample
    // loop has no count to check.
    ModulationLoops::withCount(terms, [&](auto const& fixed) {
        // The base kind also becomes a template parameter, keeping the branch out of the loop.
        if (baseIsSignal) {
            baseLoop<S, true>(out, base, fixed, n);
        } else {
            baseLoop<S, false>(out, base, fixed, n);
        }
    });
}

} // namespace

void ModulationLoops::multiplyInOrder(float* out, float const* base, bool baseIsSignal, Terms const& terms, long n)
{
    runBaseLoop<Shape::InOrder>(out, base, baseIsSignal, terms, n);
}

void ModulationLoops::multiplyByProduct(float* out, float const* base, bool baseIsSignal, Terms const& terms, long n)
{
    runBaseLoop<Shape::ByProduct>(out, base, baseIsSignal, terms, n);
}

void ModulationLoops::add(float* out, float const* base, bool baseIsSignal, Terms const& terms, long n)
{
    runBaseLoop<Shape::Add>(out, base, baseIsSignal, terms, n);
}

void ModulationLoops::sum(float* out, Terms const& terms, long n)
{
    // With no base, at least one term is needed to produce a value.
    hxassert(terms.count() > 0);
    withCount(terms, [&](auto const& fixed) {
        for (long k = 0; k < n; ++k) {
            out[k] = fixed.sum(k);
        }
    });
}

// Only caps from above: with limit 1, the values 1.3 and 0.8 become 1 and 0.8, and NaN fails the
// test and passes through.
void ModulationLoops::limitAbove(float* out, float limit, long n)
{
    for (long k = 0; k < n; ++k) {
        if (out[k] > limit) {
            out[k] = limit;
        }
    }
}

} // namespace hx
