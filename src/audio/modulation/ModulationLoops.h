#pragma once

#include "shared/HxAssert.h"

namespace hx {

// The per-sample arithmetic of the modulation nodes, written once and
// instantiated per number of live sources and per kind of base (a signal or
// one constant), so that no sample loop tests which sources are live.
//
// Every source enters as a term t(k) = scale * s[k] + offset: (i * s + 1) for
// a bipolar factor, (i * s + 1 - i) for a unipolar one, (1 * s + 0) for a plain
// multiplier, (i * s + 0) for a summand.
//
// Audio thread; nothing here allocates.
class ModulationLoops
{
public:
    static constexpr int MAX_TERMS = 4;

    struct Term
    {
        float const* signal;
        float scale;
        float offset;
    };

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
        void add(float const* signal, float scale, float offset)
        {
            hxassert(m_count < MAX_TERMS);
            m_terms[m_count] = Term{signal, scale, offset};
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
                m_scale[j] = terms[j].scale;
                m_offset[j] = terms[j].offset;
            }
        }

        // value * t0(k) * t1(k) ..., multiplied in list order.
        float multiply(float value, long k) const
        {
            for (int j = 0; j < N; ++j) {
                value *= m_scale[j] * m_signal[j][k] + m_offset[j];
            }
            return value;
        }

        // t0(k) + t1(k) + ..., added in list order (0 for no terms).
        float sum(long k) const
        {
            float value = 0.0f;
            for (int j = 0; j < N; ++j) {
                value += m_scale[j] * m_signal[j][k] + m_offset[j];
            }
            return value;
        }

    private:
        float const* m_signal[N > 0 ? N : 1] = {};
        float m_scale[N > 0 ? N : 1] = {};
        float m_offset[N > 0 ? N : 1] = {};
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

    // out[k] = ((base(k) * gain) * t0(k)) * t1(k) ..., terms in list order.
    // base(k) is base[k] when baseIsSignal, else base[0] for every k (read
    // before anything is written, so base may be out in either case).
    static void multiply(float* out, float const* base, bool baseIsSignal, float gain, Terms const& terms, long n);

    // out[k] = ((t0(k) + t1(k)) + ...) + base(k): the summands in list order,
    // the base last. base may be out, as above.
    static void add(float* out, float const* base, bool baseIsSignal, Terms const& terms, long n);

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
            outL[k] = left * l;
            outR[k] = right * r;
        }
    }
};

} // namespace hx
