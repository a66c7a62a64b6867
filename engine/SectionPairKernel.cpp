#include "engine/SectionPairKernel.h"

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define QX_SECTION_PAIR_SSE 1
#else
 #define QX_SECTION_PAIR_SSE 0
#endif

namespace engine
{
#if QX_SECTION_PAIR_SSE
namespace
{
namespace f = BankSectionCoefficients;

// (p[0], p[1], 0, 0); __m64 is a may-alias type, so this is safe on float words.
inline __m128 loadPair (const float* p) noexcept
{
    return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p));
}

// Lanes (first left, first right, second left, second right).
struct Lanes
{
    __m128 c[f::size], d[f::size];
    __m128 s0, s1;

    Lanes (const RampedSectionLane* (&l)[4]) noexcept
    {
        for (int j = 0; j < f::size; ++j)
        {
            c[j] = _mm_setr_ps (l[0]->c[j], l[1]->c[j], l[2]->c[j], l[3]->c[j]);
            d[j] = _mm_setr_ps (l[0]->d[j], l[1]->d[j], l[2]->d[j], l[3]->d[j]);
        }
        s0 = _mm_setr_ps (l[0]->s0, l[1]->s0, l[2]->s0, l[3]->s0);
        s1 = _mm_setr_ps (l[0]->s1, l[1]->s1, l[2]->s1, l[3]->s1);
    }

    void unpack (RampedSectionLane* (&l)[4]) const noexcept
    {
        alignas (16) float w[4];
        for (int j = 0; j < f::size; ++j)
        {
            _mm_store_ps (w, c[j]);
            for (int k = 0; k < 4; ++k)
                l[k]->c[j] = w[k];
        }
        _mm_store_ps (w, s0);
        for (int k = 0; k < 4; ++k)
            l[k]->s0 = w[k];
        _mm_store_ps (w, s1);
        for (int k = 0; k < 4; ++k)
            l[k]->s1 = w[k];
    }

    // RampedSectionLane::step in every lane.
    __m128 step (__m128 x) noexcept
    {
        const __m128 w = _mm_add_ps (_mm_mul_ps (c[f::sin_a], s0), _mm_mul_ps (c[f::cos_a], x));
        const __m128 v = _mm_sub_ps (_mm_mul_ps (c[f::cos_a], s0), _mm_mul_ps (c[f::sin_a], x));
        const __m128 n0 = _mm_sub_ps (_mm_mul_ps (c[f::cos_b], s1), _mm_mul_ps (c[f::sin_b], w));
        const __m128 n1 = _mm_add_ps (_mm_mul_ps (c[f::sin_b], s1), _mm_mul_ps (c[f::cos_b], w));
        s0 = n0;
        s1 = n1;
        const __m128 a = _mm_add_ps (_mm_mul_ps (c[f::tap_v], v), _mm_mul_ps (c[f::tap_x], x));
        return _mm_add_ps (_mm_add_ps (a, _mm_mul_ps (c[f::tap_s0], n0)), _mm_mul_ps (c[f::tap_s1], n1));
    }

    // The words RampedSectionLane::advance moves after frame k of a group.
    static constexpr int first[5] = { 0, 2, 4, 7, 8 };

    // After a frame of phase P of the first section (phase P - 2 of the second):
    // the first section's lanes advance the words of P, the second's those of P - 2.
    template <int P>
    void advance() noexcept
    {
        constexpr int Q = (P + 2) % 4;
        #pragma GCC unroll 8
        for (int j = first[P]; j < first[P + 1]; ++j)
            c[j] = _mm_castpd_ps (_mm_move_sd (_mm_castps_pd (c[j]), _mm_castps_pd (_mm_add_ps (c[j], d[j]))));
        #pragma GCC unroll 8
        for (int j = first[Q]; j < first[Q + 1]; ++j)
            c[j] = _mm_castpd_ps (_mm_move_sd (_mm_castps_pd (_mm_add_ps (c[j], d[j])), _mm_castps_pd (c[j])));
    }
};

// Frame i of the first section and frame i - 2 of the second; the low halves
// of `older` and `newer` hold the first section's outputs of frames i - 2 and
// i - 1. Two frames apart, the second section's input is ready a whole frame
// before it is needed, so the first section's recurrence sets the pace.
template <int P>
inline void pairedFrame (Lanes& lanes, const float* x, float* y, std::int32_t i, __m128& older, __m128& newer) noexcept
{
    const __m128 in = loadPair (x + 2 * i);
    const __m128 out = lanes.step (_mm_movelh_ps (in, older));
    lanes.advance<P>();
    _mm_storeh_pi (reinterpret_cast<__m64*> (y + 2 * (i - 2)), out);
    older = newer;
    newer = out;
}

// Frame k through the first section's two lanes alone, advancing phase P.
inline __m128 firstAlone (const float* x, std::int32_t k, int phase, RampedSectionLane& left, RampedSectionLane& right) noexcept
{
    const float m[2] = { left.step (x[2 * k]), right.step (x[2 * k + 1]) };
    left.advance (phase);
    right.advance (phase);
    return loadPair (m);
}

// Frame k through the second section's two lanes alone, from the low half of `in`.
inline void secondAlone (__m128 in, float* y, std::int32_t k, int phase, RampedSectionLane& left, RampedSectionLane& right) noexcept
{
    alignas (16) float v[4];
    _mm_store_ps (v, in);
    y[2 * k] = left.step (v[0]);
    y[2 * k + 1] = right.step (v[1]);
    left.advance (phase);
    right.advance (phase);
}
} // namespace

void ramp_stereo_pair (const float* x, float* y, std::int32_t n,
                       RampedSectionLane& left1, RampedSectionLane& right1,
                       RampedSectionLane& left2, RampedSectionLane& right2) noexcept
{
    const std::int32_t groups = n / 4;
    if (groups <= 0)
        return;

    // Frames 0 and 1 through the first section alone; their outputs wait.
    __m128 older = firstAlone (x, 0, 0, left1, right1);
    __m128 newer = firstAlone (x, 1, 1, left1, right1);

    const RampedSectionLane* in[4] = { &left1, &right1, &left2, &right2 };
    Lanes lanes (in);
    pairedFrame<2> (lanes, x, y, 2, older, newer);
    pairedFrame<3> (lanes, x, y, 3, older, newer);
    for (std::int32_t i = 4; i < 4 * groups; i += 4)
    {
        pairedFrame<0> (lanes, x, y, i, older, newer);
        pairedFrame<1> (lanes, x, y, i + 1, older, newer);
        pairedFrame<2> (lanes, x, y, i + 2, older, newer);
        pairedFrame<3> (lanes, x, y, i + 3, older, newer);
    }
    RampedSectionLane* out[4] = { &left1, &right1, &left2, &right2 };
    lanes.unpack (out);

    // The last two frames through the second section alone.
    const std::int32_t k = 4 * groups - 2;
    secondAlone (older, y, k, 2, left2, right2);
    secondAlone (newer, y, k + 1, 3, left2, right2);
}
#else
void ramp_stereo_pair (const float* x, float* y, std::int32_t n,
                       RampedSectionLane& left1, RampedSectionLane& right1,
                       RampedSectionLane& left2, RampedSectionLane& right2) noexcept
{
    ramp_stereo (x, y, n, left1, right1);
    ramp_stereo (y, y, n, left2, right2);
}
#endif
} // namespace engine
