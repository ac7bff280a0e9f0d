#include "platform/fft/FFTReal.h"

#include "shared/HxAssert.h"

#include <fftw3.h>

#include <algorithm>
#include <mutex>

namespace hx {

namespace {

// FFTW's planner is not thread-safe (plan execution is), and it is one per
// process: every plug-in in the host that uses FFTW plans with the same one,
// so a lock of our own would order only our instances. FFTW's threads library
// makes the planner itself take a process-wide lock around every plan made or
// destroyed, by whichever library in the process calls it; we switch that on
// once, before our first plan.
void makePlannerThreadSafe()
{
    static std::once_flag once;
    std::call_once(once, [] { fftwf_make_planner_thread_safe(); });
}

} // namespace

FFTReal::FFTReal(int length)
    : m_length(length)
    , m_workIn(nullptr)
    , m_workOut(nullptr)
    , m_forwardPlan(nullptr)
    , m_inversePlan(nullptr)
{
    hxassert(length >= MIN_LENGTH && length <= MAX_LENGTH && (length & (length - 1)) == 0);
    size_t const bytes = sizeof(float) * static_cast<size_t>(length);
    // Plans run on these aligned buffers only; the transforms copy through
    // them, so callers' arrays need no particular alignment.
    m_workIn = static_cast<float*>(fftwf_malloc(bytes));
    m_workOut = static_cast<float*>(fftwf_malloc(bytes));
    hxassert(m_workIn != 0 && m_workOut != 0);
    std::fill(m_workIn, m_workIn + length, 0.0f);
    std::fill(m_workOut, m_workOut + length, 0.0f);

    makePlannerThreadSafe();
    // FFTW_ESTIMATE: planning must not take measurable time when a node is built.
    m_forwardPlan = fftwf_plan_r2r_1d(length, m_workIn, m_workOut, FFTW_R2HC, FFTW_ESTIMATE);
    m_inversePlan = fftwf_plan_r2r_1d(length, m_workIn, m_workOut, FFTW_HC2R, FFTW_ESTIMATE);
    hxassert(m_forwardPlan != 0 && m_inversePlan != 0);
}

FFTReal::~FFTReal()
{
    fftwf_destroy_plan(m_forwardPlan);
    fftwf_destroy_plan(m_inversePlan);
    m_forwardPlan = nullptr;
    m_inversePlan = nullptr;
    fftwf_free(m_workIn);
    fftwf_free(m_workOut);
    m_workIn = nullptr;
    m_workOut = nullptr;
}

// FFTW's half-complex order is r0, r1, .., r(N/2), i(N/2-1), .., i1: the
// imaginary parts run backwards from the end. Ours run forwards from N/2 + 1.
void FFTReal::forward(float const* samples, float* spectrum)
{
    int const n = m_length;
    int const half = n / 2;
    std::copy(samples, samples + n, m_workIn);
    fftwf_execute(m_forwardPlan);
    std::copy(m_workOut, m_workOut + half + 1, spectrum);
    for (int k = 1; k < half; ++k) {
        spectrum[half + k] = m_workOut[n - k];
    }
}

void FFTReal::inverse(float const* spectrum, float* samples)
{
    int const n = m_length;
    int const half = n / 2;
    std::copy(spectrum, spectrum + half + 1, m_workIn);
    for (int k = 1; k < half; ++k) {
        m_workIn[n - k] = spectrum[half + k];
    }
    fftwf_execute(m_inversePlan);
    std::copy(m_workOut, m_workOut + n, samples);
}

void FFTReal::rescale(float* samples) const
{
    // 1/N is exact for a power of two.
    float const scale = 1.0f / static_cast<float>(m_length);
    for (int i = 0; i < m_length; ++i) {
        samples[i] *= scale;
    }
}

} // namespace hx
