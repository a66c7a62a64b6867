#include "engine/Upsampling.h"

#include "engine/Resampler.h"
#include "engine/ResamplerLanes.h"
#include "engine/ResamplerWideLanes.h"

namespace engine
{
namespace
{
using namespace lanes;
namespace rc = ResamplerConfig;

// F consecutive input frames of a U-fold interpolator with C channels. x points
// at the first frame's first word inside the history window (frame k - t lies
// t * C words before it); tap t's U * C lane weights are at hc + U * C * t. A
// stereo lane group holds (p L, p R, p+1 L, p+1 R): each coefficient twice
// against the repeated input frame. A mono group holds four phases.
template <int U, int C, int F>
inline void interpolateFrames (const float* x, const float* hc, std::int32_t M, float* out) noexcept
{
    static_assert (U * C >= 4, "a frame's output fills whole lanes");
    constexpr int G = U * C / 4;
    constexpr std::size_t frameCount = F, groupCount = G;
    Lane4 acc[frameCount][groupCount] = {};

    for (std::int32_t t = 0; t < M; ++t)
    {
        Lane4 hv[groupCount];
        #pragma GCC unroll 8
        for (int g = 0; g < G; ++g)
            hv[g] = load (hc + U * C * t + 4 * g);

        #pragma GCC unroll 8
        for (int f = 0; f < F; ++f)
        {
            const float* xf = x + (f - t) * C;
            const Lane4 xv = C == 2 ? pairTwice (xf) : splat (xf[0]);
            #pragma GCC unroll 8
            for (int g = 0; g < G; ++g)
                acc[f][g] = madd (acc[f][g], hv[g], xv);
        }
    }

    #pragma GCC unroll 8
    for (int f = 0; f < F; ++f)
    {
        #pragma GCC unroll 8
        for (int g = 0; g < G; ++g)
            store (out + f * U * C + 4 * g, acc[f][g]);
    }
}

// Twofold mono: two frames fill one lane group (h0 h1 h0 h1 times x_k x_k x_k+1 x_k+1).
inline void interpolatePairMono (const float* x, const float* h, std::int32_t M, float* out) noexcept
{
    Lane4 acc = zero();
    for (std::int32_t t = 0; t < M; ++t)
        acc = madd (acc, pairTwice (h + 2 * t), eachTwice (x - t));
    store (out, acc);
}

inline void interpolateSingleMono2x (const float* x, const float* h, std::int32_t M, float* out) noexcept
{
    float even = 0.0f, odd = 0.0f;
    for (std::int32_t t = 0; t < M; ++t)
    {
        even = even + h[2 * t] * x[-t];
        odd = odd + h[2 * t + 1] * x[-t];
    }
    out[0] = even;
    out[1] = odd;
}

// The oldest tap reaches M - 1 frames back into the R - C history words, and
// the history plus the block's input has to fit the window.
inline bool fits (std::int32_t R, std::int32_t T, std::int32_t N, std::int32_t U, std::int32_t C) noexcept
{
    const std::int32_t M = T / U;
    return M > 0 && C * M <= R && C * U * M <= resamplerWindowWords && N >= 0 && R - C + C * N <= resamplerWindowWords;
}

template <int U, int C>
void interpolate (Image memory, std::int32_t in, std::int32_t out, std::int32_t config) noexcept
{
    const std::int32_t R = intAt (memory, config + rc::ring_length);
    const std::int32_t T = intAt (memory, config + rc::tap_count);
    const std::int32_t N = intAt (memory, config + rc::frame_length);
    const std::int32_t M = T / U;

    float window[resamplerWindowWords];
    if (! fits (R, T, N, U, C) || ! read_ring_history (memory, in, config, C, window))
        return;

    const float* h = floatsAt (memory, intAt (memory, config + rc::coefficient_index));
    const float* x = window + (R - C);
    float* y = floatsAt (memory, out);
    constexpr int frameWords = U * C;

    std::int32_t k = 0;
    if constexpr (U * C >= 4)
    {
        // Stereo lanes weigh both channels alike: every coefficient twice.
        float doubled[C == 2 ? resamplerWindowWords : 1];
        const float* hc = h;
        if constexpr (C == 2)
        {
            for (std::int32_t w = 0; w < U * M; ++w)
                doubled[2 * w] = doubled[2 * w + 1] = h[w];
            hc = doubled;
        }

        if constexpr ((U == 4 || U == 2) && C == 2)
        {
            if (wideLanes::enabled())
            {
                (U == 4 ? wideLanes::interpolate4xStereo : wideLanes::interpolate2xStereo) (x, hc, M, N, y);
                return;
            }
        }

        constexpr int perPass = U * C <= 8 ? 4 : 2;
        for (; k + perPass <= N; k += perPass)
            interpolateFrames<U, C, perPass> (x + k * C, hc, M, y + k * frameWords);
        for (; k < N; ++k)
            interpolateFrames<U, C, 1> (x + k * C, hc, M, y + k * frameWords);
    }
    else
    {
        for (; k + 2 <= N; k += 2)
            interpolatePairMono (x + k, h, M, y + k * frameWords);
        for (; k < N; ++k)
            interpolateSingleMono2x (x + k, h, M, y + k * frameWords);
    }
}
} // namespace

bool interpolation_fits (Image memory, std::int32_t config) noexcept
{
    const std::int32_t U = intAt (memory, config + rc::factor);
    return (U == 2 || U == 4 || U == 8)
           && fits (intAt (memory, config + rc::ring_length), intAt (memory, config + rc::tap_count),
                    intAt (memory, config + rc::frame_length), U, intAt (memory, config + rc::channels_minus_one) != 0 ? 2 : 1);
}

void upsample_2x_stereo (Image memory, std::int32_t in, std::int32_t out, std::int32_t config) { interpolate<2, 2> (memory, in, out, config); }
void upsample_4x_stereo (Image memory, std::int32_t in, std::int32_t out, std::int32_t config) { interpolate<4, 2> (memory, in, out, config); }
void upsample_8x_stereo (Image memory, std::int32_t in, std::int32_t out, std::int32_t config) { interpolate<8, 2> (memory, in, out, config); }
void upsample_2x_mono (Image memory, std::int32_t in, std::int32_t out, std::int32_t config) { interpolate<2, 1> (memory, in, out, config); }
void upsample_4x_mono (Image memory, std::int32_t in, std::int32_t out, std::int32_t config) { interpolate<4, 1> (memory, in, out, config); }
void upsample_8x_mono (Image memory, std::int32_t in, std::int32_t out, std::int32_t config) { interpolate<8, 1> (memory, in, out, config); }
} // namespace engine
