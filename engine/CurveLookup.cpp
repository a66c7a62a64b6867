#include "engine/CurveLookup.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define QX_CURVE_SSE 1
#else
 #define QX_CURVE_SSE 0
#endif

namespace engine
{
namespace
{
struct Curve
{
    const float* entries;
    float maxIndex, scale, offset;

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
};

#if QX_CURVE_SSE
// Four words with the scalar map's operations lane by lane: the same compares,
// truncation and roundings, the curve entries fetched one by one.
inline __m128 mapFour (const Curve& c, __m128 x) noexcept
{
    __m128 v = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (c.scale), x), _mm_set1_ps (c.offset));
    const __m128 top = _mm_set1_ps (c.maxIndex);
    const __m128 high = _mm_or_ps (_mm_cmpgt_ps (v, top), _mm_cmpunord_ps (v, v));
    v = _mm_or_ps (_mm_and_ps (high, top), _mm_andnot_ps (high, v));
    v = _mm_andnot_ps (_mm_cmplt_ps (v, _mm_setzero_ps()), v);
    const __m128i k = _mm_cvttps_epi32 (v);
    const __m128 f = _mm_sub_ps (v, _mm_cvtepi32_ps (k));

    alignas (16) std::int32_t at[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (at), k);
    const float* e = c.entries;
    const __m128 below = _mm_setr_ps (e[at[0]], e[at[1]], e[at[2]], e[at[3]]);
    const __m128 above = _mm_setr_ps (e[at[0] + 1], e[at[1] + 1], e[at[2] + 1], e[at[3] + 1]);
    return _mm_add_ps (_mm_mul_ps (_mm_sub_ps (_mm_set1_ps (1.0f), f), below), _mm_mul_ps (f, above));
}
#endif
} // namespace

void curve_lookup (Image memory,
                   std::int32_t record,
                   std::int32_t input,
                   std::int32_t output,
                   std::int32_t count)
{
    const Curve curve { floatsAt (memory, intAt (memory, record + CurveRecord::first_word)),
                        floatAt (memory, record + CurveRecord::max_index),
                        floatAt (memory, record + CurveRecord::scale),
                        floatAt (memory, record + CurveRecord::offset) };
    const float* x = floatsAt (memory, input);
    float* y = floatsAt (memory, output);

    // Word by word in increasing order, each read before it is written, so that
    // any overlap of input and output behaves as the plain one-word loop. Four
    // words at a time keep that when the output does not start inside the input
    // above its first word.
    std::int32_t i = 0;
#if QX_CURVE_SSE
    if (output <= input || output >= input + count)
        for (; i + 4 <= count; i += 4)
            _mm_storeu_ps (y + i, mapFour (curve, _mm_loadu_ps (x + i)));
#endif
    for (; i < count; ++i)
        y[i] = curve.map (x[i]);
}
} // namespace engine
