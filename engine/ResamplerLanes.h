#pragma once

// Four single-precision lanes for the resampler dot products: SSE where the
// target has it (every x86-64 build), plain arrays elsewhere or when
// QX_LANES_SCALAR is defined. Both forms add in the same order, so they give the
// same bits; that order inside a dot product is the kernels' own choice.

#if (defined(__SSE2__) || defined(_M_X64)) && ! defined(QX_LANES_SCALAR)
 #include <emmintrin.h>
 #define QX_LANES_SSE 1
#else
 #define QX_LANES_SSE 0
#endif

namespace engine::lanes
{
#if QX_LANES_SSE
struct Lane4
{
    __m128 v;
};

inline Lane4 zero() noexcept { return { _mm_setzero_ps() }; }
inline Lane4 load (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
inline Lane4 splat (float x) noexcept { return { _mm_set1_ps (x) }; }
// (p[0], p[1], p[0], p[1])
// __m64 is a may-alias type, so these 64-bit moves are safe on float words.
inline __m128 loadPair (const float* p) noexcept
{
    return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p));
}
inline Lane4 pairTwice (const float* p) noexcept
{
    const __m128 q = loadPair (p);
    return { _mm_movelh_ps (q, q) };
}
// (p[0], p[0], p[1], p[1])
inline Lane4 eachTwice (const float* p) noexcept
{
    const __m128 q = loadPair (p);
    return { _mm_unpacklo_ps (q, q) };
}
inline Lane4 madd (Lane4 acc, Lane4 a, Lane4 b) noexcept { return { _mm_add_ps (acc.v, _mm_mul_ps (a.v, b.v)) }; }
inline Lane4 add (Lane4 a, Lane4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
inline Lane4 scale (Lane4 a, float s) noexcept { return { _mm_mul_ps (a.v, _mm_set1_ps (s)) }; }
inline void store (float* p, Lane4 a) noexcept { _mm_storeu_ps (p, a.v); }
// (a0, b0, a1, b1) and (a2, b2, a3, b3)
inline Lane4 interleaveLow (Lane4 a, Lane4 b) noexcept { return { _mm_unpacklo_ps (a.v, b.v) }; }
inline Lane4 interleaveHigh (Lane4 a, Lane4 b) noexcept { return { _mm_unpackhi_ps (a.v, b.v) }; }
// (a0 + a2, a1 + a3) into out[0], out[1]
inline void foldPairs (float* out, Lane4 a) noexcept
{
    const __m128 s = _mm_add_ps (a.v, _mm_movehl_ps (a.v, a.v));
    _mm_storel_pi (reinterpret_cast<__m64*> (out), s);
}
inline float sum (Lane4 a) noexcept
{
    const __m128 s = _mm_add_ps (a.v, _mm_movehl_ps (a.v, a.v));
    return _mm_cvtss_f32 (_mm_add_ss (s, _mm_shuffle_ps (s, s, 1)));
}
#else
struct Lane4
{
    float v[4];
};

inline Lane4 zero() noexcept { return { { 0.0f, 0.0f, 0.0f, 0.0f } }; }
inline Lane4 load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
inline Lane4 splat (float x) noexcept { return { { x, x, x, x } }; }
inline Lane4 pairTwice (const float* p) noexcept { return { { p[0], p[1], p[0], p[1] } }; }
inline Lane4 eachTwice (const float* p) noexcept { return { { p[0], p[0], p[1], p[1] } }; }
inline Lane4 madd (Lane4 acc, Lane4 a, Lane4 b) noexcept
{
    for (int i = 0; i < 4; ++i)
        acc.v[i] = acc.v[i] + a.v[i] * b.v[i];
    return acc;
}
inline Lane4 add (Lane4 a, Lane4 b) noexcept
{
    for (int i = 0; i < 4; ++i)
        a.v[i] = a.v[i] + b.v[i];
    return a;
}
inline Lane4 scale (Lane4 a, float s) noexcept
{
    for (int i = 0; i < 4; ++i)
        a.v[i] = a.v[i] * s;
    return a;
}
inline void store (float* p, Lane4 a) noexcept
{
    for (int i = 0; i < 4; ++i)
        p[i] = a.v[i];
}
inline Lane4 interleaveLow (Lane4 a, Lane4 b) noexcept { return { { a.v[0], b.v[0], a.v[1], b.v[1] } }; }
inline Lane4 interleaveHigh (Lane4 a, Lane4 b) noexcept { return { { a.v[2], b.v[2], a.v[3], b.v[3] } }; }
inline void foldPairs (float* out, Lane4 a) noexcept
{
    out[0] = a.v[0] + a.v[2];
    out[1] = a.v[1] + a.v[3];
}
inline float sum (Lane4 a) noexcept { return (a.v[0] + a.v[2]) + (a.v[1] + a.v[3]); }
#endif
} // namespace engine::lanes
