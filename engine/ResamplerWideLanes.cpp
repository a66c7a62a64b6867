#include "engine/ResamplerWideLanes.h"

#include "engine/CodeForms.h"

#include <atomic>
#include <cstddef>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
 #include <immintrin.h>
 #define QX_WIDE_LANES 1
#else
 #define QX_WIDE_LANES 0
#endif

namespace engine::wideLanes
{
namespace
{
bool processorHasAvx() noexcept
{
#if QX_WIDE_LANES
    // GCC's check includes the system's saving of the wide registers (XGETBV).
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx");
#else
    return false;
#endif
}

std::atomic<bool>& switchedOn() noexcept
{
    static std::atomic<bool> on { processorHasAvx() };
    return on;
}
} // namespace

bool enabled() noexcept { return switchedOn().load (std::memory_order_relaxed); }

void setEnabled (bool useThem) noexcept { switchedOn().store (useThem && processorHasAvx(), std::memory_order_relaxed); }

#if QX_WIDE_LANES
namespace
{
// acc + a * b with a separate rounding of the product, as in the four-lane form.
[[gnu::target ("avx"), gnu::always_inline]] inline __m256 madd (__m256 acc, __m256 a, __m256 b) noexcept
{
    return _mm256_add_ps (acc, _mm256_mul_ps (a, b));
}

// One frame's eight output words are the two lane groups of the four-lane
// kernel side by side; (L, R) of the input frame fills all four pairs.
template <int F>
[[gnu::target ("avx")]] inline void interpolateFrames (const float* x, const float* hc, std::int32_t M, float* out) noexcept
{
    __m256 acc[static_cast<std::size_t> (F)];
    for (int f = 0; f < F; ++f)
        acc[f] = _mm256_setzero_ps();

    for (std::int32_t t = 0; t < M; ++t)
    {
        const __m256 hv = _mm256_loadu_ps (hc + 8 * t);
        #pragma GCC unroll 8
        for (int f = 0; f < F; ++f)
        {
            const __m256 xv = _mm256_castpd_ps (_mm256_broadcast_sd (reinterpret_cast<const double*> (x + 2 * (f - t))));
            acc[f] = madd (acc[f], hv, xv);
        }
    }

    for (int f = 0; f < F; ++f)
        _mm256_storeu_ps (out + 8 * f, acc[f]);
}

// (a0 + a2) + (a1 + a3) of one 128-bit half, as the four-lane sum folds.
[[gnu::target ("avx"), gnu::always_inline]] inline float laneSum (__m128 a) noexcept
{
    const __m128 s = _mm_add_ps (a, _mm_movehl_ps (a, a));
    return _mm_cvtss_f32 (_mm_add_ss (s, _mm_shuffle_ps (s, s, 1)));
}

// F frames (F even) whose windows start four words apart: frames f and f + 1
// share one register, since their four-tap slices lie side by side.
template <int F>
[[gnu::target ("avx")]] inline void dotFrames (const float* h, std::int32_t T, const float* x, float* sums) noexcept
{
    constexpr int P = F / 2;
    __m256 acc[static_cast<std::size_t> (P)];
    for (int p = 0; p < P; ++p)
        acc[p] = _mm256_setzero_ps();

    std::int32_t n = 0;
    for (; n + 4 <= T; n += 4)
    {
        const __m256 hv = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (h + n));
        #pragma GCC unroll 8
        for (int p = 0; p < P; ++p)
            acc[p] = madd (acc[p], hv, _mm256_loadu_ps (x + 8 * p + n));
    }

    for (int p = 0; p < P; ++p)
    {
        const float lanes[2] = { laneSum (_mm256_castps256_ps128 (acc[p])), laneSum (_mm256_extractf128_ps (acc[p], 1)) };
        for (int half = 0; half < 2; ++half)
        {
            const int f = 2 * p + half;
            float tail = 0.0f;
            for (std::int32_t m = n; m < T; ++m)
                tail = tail + h[m] * x[4 * f + m];
            sums[f] = lanes[half] + tail;
        }
    }
}
// Sixteen-lane form of dotFrames where AVX-512 runs: the four-tap slices of four
// frames lie side by side, one frame to each quarter of a register.
template <int F>
[[gnu::target ("avx512f")]] inline void dotFramesByFour (const float* h, std::int32_t T, const float* x, float* sums) noexcept
{
    constexpr int P = F / 4;
    __m512 acc[static_cast<std::size_t> (P)];
    for (int p = 0; p < P; ++p)
        acc[p] = _mm512_setzero_ps();

    std::int32_t n = 0;
    for (; n + 4 <= T; n += 4)
    {
        const __m512 hv = _mm512_broadcast_f32x4 (_mm_loadu_ps (h + n));
        #pragma GCC unroll 8
        for (int p = 0; p < P; ++p)
            acc[p] = _mm512_add_ps (acc[p], _mm512_mul_ps (hv, _mm512_loadu_ps (x + 16 * p + n)));
    }

    for (int p = 0; p < P; ++p)
    {
        const float lanes[4] = { laneSum (_mm512_extractf32x4_ps (acc[p], 0)), laneSum (_mm512_extractf32x4_ps (acc[p], 1)),
                                 laneSum (_mm512_extractf32x4_ps (acc[p], 2)), laneSum (_mm512_extractf32x4_ps (acc[p], 3)) };
        for (int quarter = 0; quarter < 4; ++quarter)
        {
            const int f = 4 * p + quarter;
            float tail = 0.0f;
            for (std::int32_t m = n; m < T; ++m)
                tail = tail + h[m] * x[4 * f + m];
            sums[f] = lanes[quarter] + tail;
        }
    }
}

// Passes of sixteen frames from frame k on; k ends at the first frame left over.
[[gnu::target ("avx512f")]] void decimate4xBySixteen (const float* h, std::int32_t T, const float* window, std::int32_t N,
                                                      float* out, std::int32_t outStride, std::int32_t& k) noexcept
{
    float sums[16];
    for (; k + 16 <= N; k += 16)
    {
        dotFramesByFour<16> (h, T, window + 4 * k, sums);
        for (std::int32_t f = 0; f < 16; ++f)
            out[(k + f) * outStride] = sums[f] * 0.25f;
    }
}

// Sixteen-lane form of interpolateFrames where AVX-512 runs: frames 2p and
// 2p + 1 in the two halves of one register, the tap's eight weights in both.
template <int P>
[[gnu::target ("avx512f")]] inline void interpolateFramePairs (const float* x, const float* hc, std::int32_t M, float* out) noexcept
{
    __m512 acc[static_cast<std::size_t> (P)];
    for (int p = 0; p < P; ++p)
        acc[p] = _mm512_setzero_ps();

    for (std::int32_t t = 0; t < M; ++t)
    {
        const __m512 hv = _mm512_castpd_ps (_mm512_broadcast_f64x4 (_mm256_loadu_pd (reinterpret_cast<const double*> (hc + 8 * t))));
        #pragma GCC unroll 8
        for (int p = 0; p < P; ++p)
        {
            // (L, R) of frames 2p - t and 2p + 1 - t: the first four times, then the second.
            const __m512 frames = _mm512_broadcast_f32x4 (_mm_loadu_ps (x + 2 * (2 * p - t)));
            const __m512 xv = _mm512_castpd_ps (_mm512_permute_pd (_mm512_castps_pd (frames), 0xF0));
            acc[p] = _mm512_add_ps (acc[p], _mm512_mul_ps (hv, xv));
        }
    }

    for (int p = 0; p < P; ++p)
        _mm512_storeu_ps (out + 16 * p, acc[p]);
}

// Passes of eight frames from frame k on; k ends at the first frame left over.
[[gnu::target ("avx512f")]] void interpolate4xByEight (const float* x, const float* hc, std::int32_t M, std::int32_t N, float* out,
                                                       std::int32_t& k) noexcept
{
    for (; k + 8 <= N; k += 8)
        interpolateFramePairs<4> (x + 2 * k, hc, M, out + 8 * k);
}

// Frames f and f + 1 of the twofold stereo interpolator share a register: the
// four coefficient words twice, against (L, R, L, R) of each input frame.
template <int F>
[[gnu::target ("avx")]] inline void interpolatePairs (const float* x, const float* hc, std::int32_t M, float* out) noexcept
{
    constexpr int P = F / 2;
    __m256 acc[static_cast<std::size_t> (P)];
    for (int p = 0; p < P; ++p)
        acc[p] = _mm256_setzero_ps();
    const __m256i pick = _mm256_setr_epi32 (0, 1, 0, 1, 2, 3, 2, 3);

    for (std::int32_t t = 0; t < M; ++t)
    {
        const __m256 hv = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (hc + 4 * t));
        #pragma GCC unroll 8
        for (int p = 0; p < P; ++p)
        {
            const __m256 frames = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (x + 2 * (2 * p - t)));
            acc[p] = madd (acc[p], hv, _mm256_permutevar_ps (frames, pick));
        }
    }

    for (int p = 0; p < P; ++p)
        _mm256_storeu_ps (out + 8 * p, acc[p]);
}

// Four-lane sums of one stereo frame of the decimator: (h_n, h_n, h_n+1, h_n+1)
// against (L_n, R_n, L_n+1, R_n+1), folded into (L, R).
[[gnu::target ("avx"), gnu::always_inline]] inline __m128 eachTwice (const float* h) noexcept
{
    const __m128 q = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (h));
    return _mm_unpacklo_ps (q, q);
}

[[gnu::target ("avx"), gnu::always_inline]] inline void foldPairs (__m128 a, const float* h, std::int32_t T, std::int32_t n,
                                                                 const float* x, float* sums) noexcept
{
    const __m128 s = _mm_add_ps (a, _mm_movehl_ps (a, a));
    _mm_storel_pi (reinterpret_cast<__m64*> (sums), s);
    if (n < T)
    {
        sums[0] = sums[0] + h[n] * x[2 * n];
        sums[1] = sums[1] + h[n] * x[2 * n + 1];
    }
}

// Frames 2p and 2p + 1 in one register: their windows lie four words apart, so
// the two-tap slices of both are side by side.
template <int F>
[[gnu::target ("avx")]] inline void dotFramesStereo (const float* h, std::int32_t T, const float* x, float* sums) noexcept
{
    constexpr std::int32_t spacing = 4;
    constexpr int P = F / 2;
    __m256 acc[static_cast<std::size_t> (P)];
    for (int p = 0; p < P; ++p)
        acc[p] = _mm256_setzero_ps();

    std::int32_t n = 0;
    for (; n + 2 <= T; n += 2)
    {
        const __m128 e = eachTwice (h + n);
        const __m256 hv = _mm256_insertf128_ps (_mm256_castps128_ps256 (e), e, 1);
        #pragma GCC unroll 8
        for (int p = 0; p < P; ++p)
        {
            const float* lower = x + 2 * p * spacing + 2 * n;
            const __m256 xv = _mm256_loadu_ps (lower);
            acc[p] = madd (acc[p], hv, xv);
        }
    }

    for (int p = 0; p < P; ++p)
    {
        foldPairs (_mm256_castps256_ps128 (acc[p]), h, T, n, x + 2 * p * spacing, sums + 4 * p);
        foldPairs (_mm256_extractf128_ps (acc[p], 1), h, T, n, x + (2 * p + 1) * spacing, sums + 4 * p + 2);
    }
}

// Frames 4q .. 4q + 3 in the quarters of one register: their windows start two
// words apart, so ten words and a permutation give the four two-tap slices.
template <int F>
[[gnu::target ("avx512f")]] inline void dotFramesStereoByFour (const float* h, std::int32_t T, const float* x, float* sums) noexcept
{
    constexpr int Q = F / 4;
    __m512 acc[static_cast<std::size_t> (Q)];
    for (int q = 0; q < Q; ++q)
        acc[q] = _mm512_setzero_ps();
    const __m512i pick = _mm512_setr_epi32 (0, 1, 2, 3, 2, 3, 4, 5, 4, 5, 6, 7, 6, 7, 8, 9);
    constexpr __mmask16 tenWords = 0x03FF;

    std::int32_t n = 0;
    for (; n + 2 <= T; n += 2)
    {
        const __m512 hv = _mm512_broadcast_f32x4 (eachTwice (h + n));
        #pragma GCC unroll 8
        for (int q = 0; q < Q; ++q)
        {
            const __m512 xv = _mm512_permutexvar_ps (pick, _mm512_maskz_loadu_ps (tenWords, x + 8 * q + 2 * n));
            acc[q] = _mm512_add_ps (acc[q], _mm512_mul_ps (hv, xv));
        }
    }

    for (int q = 0; q < Q; ++q)
    {
        const __m128 quarters[4] = { _mm512_extractf32x4_ps (acc[q], 0), _mm512_extractf32x4_ps (acc[q], 1),
                                     _mm512_extractf32x4_ps (acc[q], 2), _mm512_extractf32x4_ps (acc[q], 3) };
        for (int j = 0; j < 4; ++j)
        {
            const int f = 4 * q + j;
            foldPairs (quarters[j], h, T, n, x + 2 * f, sums + 2 * f);
        }
    }
}

[[gnu::target ("avx512f")]] void decimate1xStereoBySixteen (const float* h, std::int32_t T, const float* window, std::int32_t N,
                                                            float* out, std::int32_t& k) noexcept
{
    float sums[32];
    for (; k + 16 <= N; k += 16)
    {
        dotFramesStereoByFour<16> (h, T, window + 2 * k, sums);
        for (std::int32_t w = 0; w < 32; ++w)
            out[2 * k + w] = sums[w];
    }
}

[[gnu::target ("avx")]] inline void dotFrameStereo (const float* h, std::int32_t T, const float* x, float* sums) noexcept
{
    __m128 acc = _mm_setzero_ps();
    std::int32_t n = 0;
    for (; n + 2 <= T; n += 2)
        acc = _mm_add_ps (acc, _mm_mul_ps (eachTwice (h + n), _mm_loadu_ps (x + 2 * n)));
    foldPairs (acc, h, T, n, x, sums);
}
} // namespace

[[gnu::target ("avx")]] void interpolate2xStereo (const float* x, const float* hc, std::int32_t M, std::int32_t N, float* out) noexcept
{
    std::int32_t k = 0;
    for (; k + 8 <= N; k += 8)
        interpolatePairs<8> (x + 2 * k, hc, M, out + 4 * k);
    for (; k + 4 <= N; k += 4)
        interpolatePairs<4> (x + 2 * k, hc, M, out + 4 * k);
    for (; k + 2 <= N; k += 2)
        interpolatePairs<2> (x + 2 * k, hc, M, out + 4 * k);
    for (; k < N; ++k)
    {
        __m128 acc = _mm_setzero_ps();
        for (std::int32_t t = 0; t < M; ++t)
        {
            const __m128 q = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (x + 2 * (k - t)));
            acc = _mm_add_ps (acc, _mm_mul_ps (_mm_loadu_ps (hc + 4 * t), _mm_movelh_ps (q, q)));
        }
        _mm_storeu_ps (out + 4 * k, acc);
    }
}

void decimate1xStereo (const float* h, std::int32_t T, const float* window, std::int32_t N, float* out, std::int32_t& k) noexcept
{
    if (code_form() == CodeForm::avx512)
        decimate1xStereoBySixteen (h, T, window, N, out, k);
}

[[gnu::target ("avx")]] void decimate2xStereo (const float* h, std::int32_t T, const float* window, std::int32_t N, float* out) noexcept
{
    float sums[16];
    std::int32_t k = 0;
    for (; k + 8 <= N; k += 8)
    {
        dotFramesStereo<8> (h, T, window + 4 * k, sums);
        for (std::int32_t w = 0; w < 16; ++w)
            out[2 * k + w] = sums[w] * 0.5f;
    }
    for (; k + 4 <= N; k += 4)
    {
        dotFramesStereo<4> (h, T, window + 4 * k, sums);
        for (std::int32_t w = 0; w < 8; ++w)
            out[2 * k + w] = sums[w] * 0.5f;
    }
    for (; k < N; ++k)
    {
        dotFrameStereo (h, T, window + 4 * k, sums);
        for (std::int32_t w = 0; w < 2; ++w)
            out[2 * k + w] = sums[w] * 0.5f;
    }
}

[[gnu::target ("avx")]] void interpolate4xStereo (const float* x, const float* hc, std::int32_t M, std::int32_t N, float* out) noexcept
{
    std::int32_t k = 0;
    if (code_form() == CodeForm::avx512)
        interpolate4xByEight (x, hc, M, N, out, k);
    for (; k + 4 <= N; k += 4)
        interpolateFrames<4> (x + 2 * k, hc, M, out + 8 * k);
    for (; k < N; ++k)
        interpolateFrames<1> (x + 2 * k, hc, M, out + 8 * k);
}

[[gnu::target ("avx")]] void decimate4xChannel (const float* h, std::int32_t T, const float* window, std::int32_t N,
                                                float* out, std::int32_t outStride) noexcept
{
    // Eight frames per pass: four accumulators hide the latency of the additions
    // (sixteen frames in four AVX-512 accumulators first, where that runs).
    std::int32_t k = 0;
    if (code_form() == CodeForm::avx512)
        decimate4xBySixteen (h, T, window, N, out, outStride, k);
    float sums[8];
    for (; k + 8 <= N; k += 8)
    {
        dotFrames<8> (h, T, window + 4 * k, sums);
        for (std::int32_t f = 0; f < 8; ++f)
            out[(k + f) * outStride] = sums[f] * 0.25f;
    }
    for (; k + 4 <= N; k += 4)
    {
        dotFrames<4> (h, T, window + 4 * k, sums);
        for (std::int32_t f = 0; f < 4; ++f)
            out[(k + f) * outStride] = sums[f] * 0.25f;
    }
    for (; k + 2 <= N; k += 2)
    {
        dotFrames<2> (h, T, window + 4 * k, sums);
        for (std::int32_t f = 0; f < 2; ++f)
            out[(k + f) * outStride] = sums[f] * 0.25f;
    }
    for (; k < N; ++k)
    {
        // A lone frame: the upper half would read past the window, so four lanes.
        __m128 acc = _mm_setzero_ps();
        std::int32_t n = 0;
        for (; n + 4 <= T; n += 4)
            acc = _mm_add_ps (acc, _mm_mul_ps (_mm_loadu_ps (h + n), _mm_loadu_ps (window + 4 * k + n)));
        float tail = 0.0f;
        for (std::int32_t m = n; m < T; ++m)
            tail = tail + h[m] * window[4 * k + m];
        out[k * outStride] = (laneSum (acc) + tail) * 0.25f;
    }
}
#else
void interpolate4xStereo (const float*, const float*, std::int32_t, std::int32_t, float*) noexcept {}
void interpolate2xStereo (const float*, const float*, std::int32_t, std::int32_t, float*) noexcept {}
void decimate2xStereo (const float*, std::int32_t, const float*, std::int32_t, float*) noexcept {}
void decimate4xChannel (const float*, std::int32_t, const float*, std::int32_t, float*, std::int32_t) noexcept {}
void decimate1xStereo (const float*, std::int32_t, const float*, std::int32_t, float*, std::int32_t&) noexcept {}
#endif
} // namespace engine::wideLanes
