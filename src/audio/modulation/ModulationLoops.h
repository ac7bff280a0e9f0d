#pragma once

#include "shared/HxAssert.h"

#include <limits>

namespace hx {

// The per-sample arithmetic of the modulation nodes, written once and
// instantiated per number of live sources and per kind of base (a signal or
// one constant), so that no sample loop tests which sources are live.
//
// Every source enters as a term t(k) = ((scale * s[k]) + offset) - subtract,
// evaluated in exactly that order, so that each node's result is its formula
// as written, bit for bit:
//   bipolar factor             (i * s + 1)           scale i, offset 1
//   unipolar factor            (i * s + 1 - i)       scale i, offset 1, subtract i
//   plain signal               s                     scale 1, offset -0
//   summand                    (i * s)               scale i, offset -0
// (adding -0 and subtracting +0 leave every value as it is, the sign of a zero
// included). A source read "held" gives its sample 0 for every k: a missing
// source that counts as 0 is the held term of a zero.
//
// Every product and sum is saturated at the largest float (saturate()): with
// the finite but huge control values a host can deliver, a product would
// otherwise overflow to infinity and the next factor 0 turn it into NaN.
// Results that do not overflow are not touched.
//
// Audio thread; nothing here allocates.
class ModulationLoops
{
public:
    static constexpr int MAX_TERMS = 4;

    struct Term
    {
        float const* signal;
        long step; // 1 for a signal, 0 for a source held at its sample 0
        float scale;
        float offset;
        float subtract;
    };

    static Term bipolarFactor(float const* signal, float intensity) { return Term{signal, 1, intensity, 1.0f, 0.0f}; }
    static Term unipolarFactor(float const* signal, float intensity)
    {
        return Term{signal, 1, intensity, 1.0f, intensity};
    }
    static Term plainSignal(float const* signal) { return Term{signal, 1, 1.0f, -0.0f, 0.0f}; }
    static Term summand(float const* signal, float intensity) { return Term{signal, 1, intensity, -0.0f, 0.0f}; }
    static Term held(Term term)
    {
        term.step = 0;
        return term;
    }

    // x bounded to the finite floats; NaN passes unchanged.
    static float saturate(float x)
    {
        float const largest = std::numeric_limits<float>::max();
        if (x > largest) {
            return largest;
        }
        if (x < -largest) {
            return -largest;
        }
        return x;
    }

    // A fixed-capacity list of terms, filled on the stack per block.
    class Terms
    {
    public:
        Terms()
            : m_terms()
            , m_count(0)
        {
        }

        // At most MAX_TERMS: how many sources a node has is wiring, not a value.
        void add(Term const& term)
        {
            hxassert(m_count < MAX_TERMS);
            m_terms[m_count] = term;
            ++m_count;
        }
        int count() const { return m_count; }
        Term const& operator[](int j) const { return m_terms[j]; }

    private:
        Term m_terms[MAX_TERMS];
        int m_count;
    };

    // The terms of one block with their count known at compile time, so that
    // the loop over them unrolls and the loop over samples carries no test.
    template <int N>
    class FixedTerms
    {
    public:
        explicit FixedTerms(Terms const& terms)
        {
            for (int j = 0; j < N; ++j) {
                m_signal[j] = terms[j].signal;
                m_step[j] = terms[j].step;
                m_scale[j] = terms[j].scale;
                m_offset[j] = terms[j].offset;
                m_subtract[j] = terms[j].subtract;
            }
        }

        // t_j(k).
        float term(int j, long k) const
        {
            return saturate(((m_scale[j] * m_signal[j][k * m_step[j]]) + m_offset[j]) - m_subtract[j]);
        }

        // ((value * t0(k)) * t1(k)) ..., multiplied in list order.
        float multiplyInOrder(float value, long k) const
        {
            for (int j = 0; j < N; ++j) {
                value = saturate(value * term(j, k));
            }
            return value;
        }

        // (t0(k) * t1(k)) * ..., in list order; 1 for no terms.
        float product(long k) const
        {
            if (N == 0) {
                return 1.0f;
            }
            float value = term(0, k);
            for (int j = 1; j < N; ++j) {
                value = saturate(value * term(j, k));
            }
            return value;
        }

        // (t0(k) + t1(k)) + ..., in list order; 0 for no terms.
        float sum(long k) const
        {
            if (N == 0) {
                return 0.0f;
            }
            float value = term(0, k);
            for (int j = 1; j < N; ++j) {
                value = saturate(value + term(j, k));
            }
            return value;
        }

    private:
        float const* m_signal[N > 0 ? N : 1] = {};
        long m_step[N > 0 ? N : 1] = {};
        float m_scale[N > 0 ? N : 1] = {};
        float m_offset[N > 0 ? N : 1] = {};
        float m_subtract[N > 0 ? N : 1] = {};
    };

    // Calls body(FixedTerms<N>(terms)) with N = terms.count(): a body that
    // holds a sample loop is thereby instantiated once per count.
    template <class Body>
    static void withCount(Terms const& terms, Body&& body)
    {
        switch (terms.count()) {
        case 0:
            body(FixedTerms<0>(terms));
            break;
        case 1:
            body(FixedTerms<1>(terms));
            break;
        case 2:
            body(FixedTerms<2>(terms));
            break;
        case 3:
            body(FixedTerms<3>(terms));
            break;
        default:
            body(FixedTerms<4>(terms));
            break;
        }
    }

    // In the loops below base(k) is base[k] when baseIsSignal, else base[0]
    // for every k (read before anything is written, so base may be out in
    // either case).

    // out[k] = ((base(k) * t0(k)) * t1(k)) ...: the base first, then each
    // factor in list order.
    static void multiplyInOrder(float* out, float const* base, bool baseIsSignal, Terms const& terms, long n);

    // out[k] = ((t0(k) * t1(k)) * ...) * base(k): the factors multiplied
    // together first, then the base.
    static void multiplyByProduct(float* out, float const* base, bool baseIsSignal, Terms const& terms, long n);

    // out[k] = ((t0(k) + t1(k)) + ...) + base(k): the summands in list order,
    // the base last.
    static void add(float* out, float const* base, bool baseIsSignal, Terms const& terms, long n);

    // out[k] = (t0(k) + t1(k)) + ...; at least one term.
    static void sum(float* out, Terms const& terms, long n);

    // Samples above limit become limit; nothing else changes.
    static void limitAbove(float* out, float limit, long n);

    // Stereo gains, gainsAt(k, &left, &right) giving those of sample k:
    // outL[k] = left * inL[k], outR[k] = right * inR[k]. Each input sample is
    // read before its output is written, so the ports may share a buffer.
    template <class GainsAt>
    static void applyStereoGains(float* outL, float* outR, float const* inL, float const* inR, long n,
                                 GainsAt&& gainsAt)
    {
        for (long k = 0; k < n; ++k) {
            float left = 0.0f;
            float right = 0.0f;
            gainsAt(k, &left, &right);
            float const l = inL[k];
            float const r = inR[k];
            outL[k] = saturate(left * l);
            outR[k] = saturate(right * r);
        }
    }
};

} // namespace hx
