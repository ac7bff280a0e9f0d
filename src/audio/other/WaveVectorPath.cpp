#include "audio/other/WaveVectorPath.h"

#include "audio/other/WaveVectorMath.h"

#include <cstring>

// On x86 the render's vector loops are also compiled for AVX2, used where the
// processor has it.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define HX_WAVE_AVX2 1
#include <immintrin.h>
#endif

namespace hx {

namespace {

using namespace wavevec;

// trunc(x(t)) and y(t) for the steps of one run, a vector of lanes at a
// time: up to lanes - 1 values past the run's end are written too. Indices
// stay below 2^24: exact in float, also after adding the lane count.
template <typename FloatV, typename IntV>
HX_WAVE_INLINE void evaluateRunLanes(WaveStepRun run, WaveCubic x, WaveCubic y, int32_t* stepX, float* stepY)
{
    constexpr int lanes = lanesOf<FloatV>();
    FloatV index = {};
    for (int lane = 0; lane < lanes; ++lane) {
        index[lane] = static_cast<float>(run.firstIndex + lane);
    }
    for (int i = 0; i < run.count; i += lanes) {
        FloatV const t = run.start + index * run.step;
        FloatV xt;
        FloatV yt;
        x.evaluate(t, xt);
        y.evaluate(t, yt);
        IntV const truncated = __builtin_convertvector(xt, IntV);
        storeVector(stepX + i, truncated);
        storeVector(stepY + i, yt);
        index += static_cast<float>(lanes);
    }
}

// Four lanes where SSE registers are all there is (eight would not fit
// the sixteen registers), eight with AVX2.
void evaluateRunPortable(WaveStepRun const& run, WaveCubic const& x, WaveCubic const& y, int32_t* stepX, float* stepY)
{
    evaluateRunLanes<Float4, Int4>(run, x, y, stepX, stepY);
}

constexpr WaveVectorPath s_portable = {"portable", &evaluateRunPortable, nullptr};

#if defined(HX_WAVE_AVX2)
__attribute__((target("avx2"))) void evaluateRunAvx2(WaveStepRun const& run, WaveCubic const& x, WaveCubic const& y,
                                                     int32_t* stepX, float* stepY)
{
    evaluateRunLanes<Float8, Int8>(run, x, y, stepX, stepY);
}

// For each mask of eight lanes, the indices of its set lanes in rising
// order, then zeros.
struct LeftPackTable
{
    uint8_t lanes[256][8];
};

constexpr LeftPackTable makeLeftPackTable()
{
    LeftPackTable table{};
    for (int mask = 0; mask < 256; ++mask) {
        int count = 0;
        for (int lane = 0; lane < 8; ++lane) {
            if ((mask >> lane) & 1) {
                table.lanes[mask][count++] = static_cast<uint8_t>(lane);
            }
        }
    }
    return table;
}

constexpr LeftPackTable s_leftPack = makeLeftPackTable();

__attribute__((target("avx2,popcnt"))) bool packWrittenAvx2(int32_t const* stepX, float const* stepY, int count,
                                                            int32_t n, float* packed, int& packedCount)
{
    __m256i const one = _mm256_set1_epi32(1);
    __m256i const notOne = _mm256_set1_epi32(~1);
    __m256i const belowN = _mm256_set1_epi32(n - 1);
    __m256i rises = _mm256_setzero_si256();
    int written = 0;
    for (int k = 0; k < count; k += 8) {
        __m256i const x = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(stepX + k));
        __m256i const previous = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(stepX + k - 1));
        __m256i const rise = _mm256_sub_epi32(x, previous);
        rises = _mm256_or_si256(rises, _mm256_and_si256(rise, notOne));
        __m256i const writes = _mm256_and_si256(_mm256_cmpeq_epi32(rise, one), _mm256_cmpgt_epi32(x, belowN));
        int const mask = _mm256_movemask_ps(_mm256_castsi256_ps(writes));
        __m256i const order =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<__m128i const*>(s_leftPack.lanes[mask])));
        _mm256_storeu_ps(packed + written, _mm256_permutevar8x32_ps(_mm256_loadu_ps(stepY + k), order));
        written += __builtin_popcount(static_cast<unsigned>(mask));
    }
    packedCount = written;
    return _mm256_testz_si256(rises, rises) != 0;
}

constexpr WaveVectorPath s_avx2 = {"avx2", &evaluateRunAvx2, &packWrittenAvx2};

bool processorHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("popcnt") != 0;
}
#endif

} // namespace

WaveVectorPath const& WaveVectorPath::best()
{
#if defined(HX_WAVE_AVX2)
    static bool const hasAvx2 = processorHasAvx2();
    if (hasAvx2) {
        return s_avx2;
    }
#endif
    return s_portable;
}

WaveVectorPath const* WaveVectorPath::byName(char const* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    if (std::strcmp(name, s_portable.name) == 0) {
        return &s_portable;
    }
#if defined(HX_WAVE_AVX2)
    if (std::strcmp(name, s_avx2.name) == 0 && processorHasAvx2()) {
        return &s_avx2;
    }
#endif
    return nullptr;
}

} // namespace hx
