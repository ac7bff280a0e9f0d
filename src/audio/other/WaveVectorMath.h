#pragma once

#include <cstdint>
#include <cstring>

// Vectors of the compiler's vector extension for the waveform's render and
// table builders. Each lane performs the scalar code's operation, one IEEE
// operation for one (the build neither contracts nor reassociates), so the
// lanes give the scalar results bit for bit. Loops are written once over the
// vector type: four lanes (SSE, or any target's vectors) and, on x86
// processors that have it, eight (AVX2). The helpers take vectors by
// reference and are always inlined: eight-lane vectors never cross a call,
// whose convention would depend on the instruction set.
#define HX_WAVE_INLINE __attribute__((always_inline)) inline

namespace hx {
namespace wavevec {

typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));
typedef float Float8 __attribute__((vector_size(32)));
typedef int32_t Int8 __attribute__((vector_size(32)));

template <typename V>
constexpr int lanesOf()
{
    return static_cast<int>(sizeof(V) / sizeof(float));
}

template <typename V, typename E>
HX_WAVE_INLINE void loadVector(E const* p, V& v)
{
    std::memcpy(&v, p, sizeof v);
}

template <typename V, typename E>
HX_WAVE_INLINE void storeVector(E* p, V const& v)
{
    std::memcpy(p, &v, sizeof v);
}

// The even lanes of a then of b (0, 2, .. of their concatenation), and the
// odd ones.
HX_WAVE_INLINE void evenLanes(Float4 const& a, Float4 const& b, Float4& out)
{
#if defined(__clang__)
    out = __builtin_shufflevector(a, b, 0, 2, 4, 6);
#else
    out = __builtin_shuffle(a, b, Int4{0, 2, 4, 6});
#endif
}

HX_WAVE_INLINE void oddLanes(Float4 const& a, Float4 const& b, Float4& out)
{
#if defined(__clang__)
    out = __builtin_shufflevector(a, b, 1, 3, 5, 7);
#else
    out = __builtin_shuffle(a, b, Int4{1, 3, 5, 7});
#endif
}

// Lane masks of comparisons: -1 true, 0 false.
HX_WAVE_INLINE bool allLanes(Int4 const& m)
{
    return (m[0] & m[1] & m[2] & m[3]) != 0;
}

} // namespace wavevec
} // namespace hx
