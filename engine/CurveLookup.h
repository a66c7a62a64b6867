#pragma once

#include "engine/EngineWords.h"

#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define QX_CURVE_SSE 1
#else
 #define QX_CURVE_SSE 0
#endif

namespace engine
{
// Word offsets inside the 4-word curve record (E+78 in the image).
namespace CurveRecord
{
constexpr std::int32_t first_word = 0; // int: index of curve entry 0
constexpr std::int32_t max_index = 1;  // float: highest position on the curve
constexpr std::int32_t scale = 2;      // float
constexpr std::int32_t offset = 3;     // float
} // namespace CurveRecord

// One word through the curve of a record, as curve_lookup maps every word.
struct CurveMap
{
    const float* entries;
    float maxIndex, scale, offset;

    static CurveMap load (Image memory, std::int32_t record) noexcept
    {
        return { floatsAt (memory, intAt (memory, record + CurveRecord::first_word)), floatAt (memory, record + CurveRecord::max_index),
                 floatAt (memory, record + CurveRecord::scale), floatAt (memory, record + CurveRecord::offset) };
    }

    float map (float x) const noexcept
    {
        float v = (scale * x) + offset;
        if (v > maxIndex || std::isnan (v))
            v = maxIndex;
        if (v < 0.0f)
            v = 0.0f;
        const auto k = static_cast<std::int32_t> (v);
        const float f = v - static_cast<float> (k);
        return ((1.0f - f) * entries[k]) + (f * entries[k + 1]);
    }

#if QX_CURVE_SSE
    // The first `Used` lanes with map's operations lane by lane: the same
    // compares, truncation and roundings, the curve entries fetched one by one.
    // Unused lanes come out as zero.
    template <int Used = 4>
    __m128 mapLanes (__m128 x) const noexcept
    {
        static_assert (Used >= 1 && Used <= 4, "four lanes");
        __m128 v = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (scale), x), _mm_set1_ps (offset));
        const __m128 top = _mm_set1_ps (maxIndex);
        const __m128 high = _mm_or_ps (_mm_cmpgt_ps (v, top), _mm_cmpunord_ps (v, v));
        v = _mm_or_ps (_mm_and_ps (high, top), _mm_andnot_ps (high, v));
        v = _mm_andnot_ps (_mm_cmplt_ps (v, _mm_setzero_ps()), v);
        const __m128i k = _mm_cvttps_epi32 (v);
        const __m128 f = _mm_sub_ps (v, _mm_cvtepi32_ps (k));

        alignas (16) std::int32_t at[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (at), k);
        const float* e = entries;
        const auto entry = [&] (int lane, int next) { return lane < Used ? e[at[lane] + next] : 0.0f; };
        const __m128 below = _mm_setr_ps (entry (0, 0), entry (1, 0), entry (2, 0), entry (3, 0));
        const __m128 above = _mm_setr_ps (entry (0, 1), entry (1, 1), entry (2, 1), entry (3, 1));
        return _mm_add_ps (_mm_mul_ps (_mm_sub_ps (_mm_set1_ps (1.0f), f), below), _mm_mul_ps (f, above));
    }
#endif
};

// Maps `count` words from input to output through the sampled curve of the
// record, with linear interpolation between neighbouring entries. Positions are
// clamped to 0 .. max_index (a NaN goes to max_index); the curve must hold at
// least max_index + 2 words. input and output may be the same words.
void curve_lookup (Image memory,
                   std::int32_t record,
                   std::int32_t input,
                   std::int32_t output,
                   std::int32_t count);
} // namespace engine
