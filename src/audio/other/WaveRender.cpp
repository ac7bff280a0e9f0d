#include "audio/other/WaveRender.h"

#include "audio/other/WaveStepSequence.h"
#include "audio/other/WaveVectorMath.h"
#include "shared/HxAssert.h"

#include <algorithm>

namespace hx {

namespace {

using namespace wavevec;

// Whether some trunc(x) differs from the one before (stepX[-1] for the
// first) by anything but 0 or 1; count is a multiple of four.
bool irregularRises(int32_t const* stepX, int count)
{
    Int4 rises = {};
    for (int k = 0; k < count; k += 4) {
        Int4 current;
        Int4 previous;
        loadVector(stepX + k, current);
        loadVector(stepX + k - 1, previous);
        rises |= (current - previous) & ~1; // nonzero unless the rise is 0 or 1
    }
    return (rises[0] | rises[1] | rises[2] | rises[3]) != 0;
}

} // namespace

WaveRender::WaveRender(WaveVectorPath const& path)
    : m_path(path)
    , m_stepX()
    , m_stepY()
    , m_packedY()
{
}

void WaveRender::render(int32_t const* x, float const* y, int count, float* out)
{
    int32_t n = 0;
    for (int s = 0; s + 3 < count; ++s) {
        if (x[s + 3] == x[s]) {
            continue;
        }
        int32_t const g = std::max(x[s + 1] - x[s], x[s + 2] - x[s + 1]);
        bool const straight = g == 0 && y[s] == y[s + 1] && y[s + 1] == y[s + 2];
        bool const complete = straight ? !renderStraightLine(x, y, s, out, n) : !renderSteppedSegment(x, y, s, out, n);
        if (complete) {
            return;
        }
    }
}

bool WaveRender::renderStraightLine(int32_t const* x, float const* y, int s, float* out, int32_t& nInOut)
{
    // Three coincident equal control points (a corner): the B-spline
    // degenerates to the line from P0 a sixth of the way towards P3.
    int32_t const end = RENDER_SAMPLES;
    int32_t const x0 = x[s];
    int32_t const x3 = x[s + 3];
    float const y0 = y[s];
    float const y3 = y[s + 3];
    float const w = static_cast<float>(x3 - x0) / 6.0f;
    if (nInOut == 0 && w <= static_cast<float>(-x0)) {
        return true;
    }
    // A local count: the stores through out could otherwise alias it.
    int32_t n = nInOut;
    out[n++] = y0;
    if (n == end) {
        nInOut = n;
        return false;
    }
    float const slopePerU = (y3 - y0) / 6.0f;
    // Four samples at a time while all four lie before the line's end; the
    // last few one by one.
    Int4 const lane = {0, 1, 2, 3};
    while (n + 4 <= end) {
        Float4 const u = __builtin_convertvector((n + lane) - x0, Float4) / w;
        if (!allLanes(u < 1.0f)) {
            break;
        }
        Float4 const value = y0 + u * slopePerU;
        storeVector(out + n, value);
        n += 4;
    }
    while (n < end) {
        float const u = static_cast<float>(n - x0) / w;
        if (!(u < 1.0f)) {
            nInOut = n;
            return true;
        }
        out[n++] = y0 + u * slopePerU;
    }
    nInOut = n;
    return false;
}

bool WaveRender::renderSteppedSegment(int32_t const* px, float const* py, int s, float* out, int32_t& n)
{
    // Uniform cubic B-spline, B(t) = ((a t + b) t + c) t + d with
    // a = (-P0 + 3P1 - 3P2 + P3)/6, b = (3P0 - 6P1 + 3P2)/6,
    // c = (3P2 - 3P0)/6, d = (P0 + 4P1 + P2)/6, once for x and once for y.
    // t steps by 1/G, G the widest gap, so x(t) never skips a sample: a step
    // writes the next sample n when trunc(x(t)) >= n.
    int32_t const end = RENDER_SAMPLES;
    int32_t const x0 = px[s];
    int32_t const x1 = px[s + 1];
    int32_t const x2 = px[s + 2];
    int32_t const x3 = px[s + 3];
    float const y0 = py[s];
    float const y1 = py[s + 1];
    float const y2 = py[s + 2];
    float const y3 = py[s + 3];
    int32_t const widestGap = std::max(std::max(x1 - x0, x2 - x1), x3 - x2);
    hxassert(widestGap > 0);
    float const dt = 1.0f / static_cast<float>(widestGap);
    WaveCubic const x = {static_cast<float>(3 * x1 - x0 - 3 * x2 + x3) / 6.0f,
                         static_cast<float>(3 * x0 - 6 * x1 + 3 * x2) / 6.0f,
                         static_cast<float>(3 * x2 - 3 * x0) / 6.0f, static_cast<float>(x0 + 4 * x1 + x2) / 6.0f};
    // Pure functions of the four levels: computing them before the first
    // written sample gives the same values as computing them at it.
    WaveCubic const y = {(y1 * 3.0f - y0 - y2 * 3.0f + y3) / 6.0f, (y0 * 3.0f - y1 * 6.0f + y2 * 3.0f) / 6.0f,
                         (y2 * 3.0f - y0 * 3.0f) / 6.0f, (y0 + y1 * 4.0f + y2) / 6.0f};

    int32_t* const stepX = m_stepX + 1; // m_stepX[0]: the value before the block
    WaveStepSequence steps(dt);
    for (;;) {
        // x(t) truncated and y(t) for the next block of steps. The values a
        // run writes past its end are overwritten by the next run or lie in
        // the padding.
        int count = 0;
        WaveStepRun run;
        while (count < STEP_BLOCK && steps.next(STEP_BLOCK - count, run)) {
            m_path.evaluateRun(run, x, y, stepX + count, m_stepY + count);
            count += run.count;
        }
        if (count == 0) {
            return true;
        }
        int const lanes = (count + 7) & ~7;
        for (int k = count; k < lanes; ++k) {
            stepX[k] = stepX[count - 1]; // no rise
        }

        // The usual case: trunc(x) starts at or below n and rises by 0 or 1
        // per step. Then n never falls behind: the steps that write are those
        // where trunc(x) first reaches each value from n on, and they write
        // the consecutive samples numbered by those values. Comparing the
        // first step with the lower of its own value and n - 1 folds "starts
        // at or below n" into the rise check.
        m_stepX[0] = std::min(stepX[0], n - 1);
        bool regular = false;
        if (m_path.packWritten != nullptr) {
            int packed = 0;
            regular = m_path.packWritten(stepX, m_stepY, lanes, n, m_packedY, packed);
            if (regular) {
                int const writable = std::min(packed, end - n);
                std::copy(m_packedY, m_packedY + writable, out + n);
                n += writable;
            }
        } else {
            regular = !irregularRises(stepX, lanes);
            if (regular) {
                // Written from the last step back, the first step of each
                // value has the last word.
                int first = 0;
                while (first < count && stepX[first] < n) {
                    ++first;
                }
                int last = count - 1;
                while (last >= first && stepX[last] >= end) {
                    --last;
                }
                int k = last;
                for (; k - 3 >= first; k -= 4) {
                    out[stepX[k]] = m_stepY[k];
                    out[stepX[k - 1]] = m_stepY[k - 1];
                    out[stepX[k - 2]] = m_stepY[k - 2];
                    out[stepX[k - 3]] = m_stepY[k - 3];
                }
                for (; k >= first; --k) {
                    out[stepX[k]] = m_stepY[k];
                }
                if (last >= first) {
                    n = stepX[last] + 1;
                }
            }
        }
        if (regular) {
            if (n == end) {
                return false;
            }
        } else {
            // Anything else, step by step as the rule says.
            for (int k = 0; k < count; ++k) {
                if (stepX[k] < n) {
                    continue;
                }
                out[n++] = m_stepY[k];
                if (n == end) {
                    return false;
                }
            }
        }
    }
}

} // namespace hx
