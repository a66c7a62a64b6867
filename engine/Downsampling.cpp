/*
 * Low-pass filters and thins out oversampled audio by a factor U of 1, 2, 4 or 8, for one channel
 * or two interleaved ones. Each call lines up the ring's history and the new input in a window,
 * oldest frame first. Output frame k is the dot product of the T coefficients with the T frames
 * from U * k on, divided by U. Most variants share decimate; the 4x stereo one builds a window per
 * channel itself. Some stereo cases go to wider kernels when those are enabled.
 */
#include "engine/Downsampling.h"

#include "engine/Resampler.h"
#include "engine/ResamplerLanes.h"
#include "engine/ResamplerWideLanes.h"

#include <algorithm>

namespace engine
{
namespace
{
using namespace lanes;
namespace rc = ResamplerConfig;

// F dot products of the T coefficients with one-channel windows that start
// `spacing` words apart: four taps per lane step, the last T mod 4 taps scalar.
template <int F>
inline void dotFrames (const float* h, std::int32_t T, const float* x, std::int32_t spacing, float* sums) noexcept
{
    constexpr std::size_t frameCount = F;
    Lane4 acc[frameCount] = {};

    std::int32_t n = 0;
    // With T = 10, two steps cover taps 0 to 7 and the scalar tail takes taps 8 and 9.
    for (; n + 4 <= T; n += 4)
    {
        const Lane4 hv = load (h + n);
        #pragma GCC unroll 8
        for (int f = 0; f < F; ++f)
            acc[f] = madd (acc[f], hv, load (x + f * spacing + n));
    }

    #pragma GCC unroll 8
    for (int f = 0; f < F; ++f)
    {
        // The tail is summed on its own and added to the lane total last. Float addition depends
        // on order, so merging the two would change the rounding.
        float tail = 0.0f;
        for (std::int32_t m = n; m < T; ++m)
            tail = tail + h[m] * x[f * spacing + m];
        sums[f] = sum (acc[f]) + tail;
    }
}

// The same over interleaved stereo frames: two taps per lane step
// (h_n h_n h_n+1 h_n+1 times L_n R_n L_n+1 R_n+1), folded into (L, R) per frame.
template <int F>
inline void dotFramesStereo (const float* h, std::int32_t T, const float* x, std::int32_t spacing, float* sums) noexcept
{
    constexpr std::size_t frameCount = F;
    Lane4 acc[frameCount] = {};

    std::int32_t n = 0;
    // Here spacing counts words, not frames, so a stereo caller passes 2 * U. With T = 7, three
    // steps cover taps 0 to 5 and tap 6 is left over.
    for (; n + 2 <= T; n += 2)
    {
        const Lane4 hv = eachTwice (h + n);
        #pragma GCC unroll 8
        for (int f = 0; f < F; ++f)
            acc[f] = madd (acc[f], hv, load (x + f * spacing + 2 * n));
    }

    #pragma GCC unroll 8
    for (int f = 0; f < F; ++f)
    {
        // Must come before the leftover tap, which adds to the sums written here. Steps of two
        // leave at most one tap, so a plain if is enough.
        foldPairs (sums + 2 * f, acc[f]);
        if (n < T)
        {
            sums[2 * f] = sums[2 * f] + h[n] * x[f * spacing + 2 * n];
            sums[2 * f + 1] = sums[2 * f + 1] + h[n] * x[f * spacing + 2 * n + 1];
        }
    }
}

template <int U>
inline float scaled (float sum) noexcept
{
    // For the factors used here, all powers of two, 1 / U is exact, so the multiplication gives
    // the same result as a division.
    return U == 1 ? sum : sum * (1.0f / static_cast<float> (U));
}

// One channel's N outputs from a window whose frame i is X(i + u - T), four
// frames per pass for independent accumulators.
template <int U>
void decimateChannel (const float* h, std::int32_t T, const float* window, std::int32_t N,
                      float* out, std::int32_t outStride) noexcept
{
    float sums[4];
    std::int32_t k = 0;
    // With N = 10, the passes at k = 0 and k = 4 produce outputs 0 to 7, and the loop below adds 8
    // and 9 one at a time.
    for (; k + 4 <= N; k += 4)
    {
        dotFrames<4> (h, T, window + U * k, U, sums);
        // A stride of 2 leaves room for the other channel's words between these.
        for (std::int32_t f = 0; f < 4; ++f)
            out[(k + f) * outStride] = scaled<U> (sums[f]);
    }
    for (; k < N; ++k)
    {
        dotFrames<1> (h, T, window + U * k, U, sums);
        out[k * outStride] = scaled<U> (sums[0]);
    }
}

// A start value k above 0 lets another kernel produce the first frames and leave the rest to this
// one; window and out still refer to frame 0.
template <int U>
void decimateStereo (const float* h, std::int32_t T, const float* window, std::int32_t N, float* out, std::int32_t k = 0) noexcept
{
    float sums[8];
    for (; k + 4 <= N; k += 4)
    {
        dotFramesStereo<4> (h, T, window + 2 * U * k, 2 * U, sums);
        for (std::int32_t w = 0; w < 8; ++w)
            out[2 * k + w] = scaled<U> (sums[w]);
    }
    for (; k < N; ++k)
    {
        dotFramesStereo<1> (h, T, window + 2 * U * k, 2 * U, sums);
        out[2 * k] = scaled<U> (sums[0]);
        out[2 * k + 1] = scaled<U> (sums[1]);
    }
}

// Members on the single interleaved window of the reader with step C * U.
template <int U, int C>
void decimate (Image memory, std::int32_t in, std::int32_t out, std::int32_t config) noexcept
{
    const std::int32_t R = intAt (memory, config + rc::ring_length);
    const std::int32_t T = intAt (memory, config + rc::tap_count);
    const std::int32_t N = intAt (memory, config + rc::frame_length);

    // The window must reach T - U frames back: R = C * T in every stored set.
    if (T < U || C * T > R)
        return;

    // The last output starts at frame U * (N - 1) and reads T frames, so the window needs T - U
    // frames of history plus U * N new ones. If it cannot be filled, the call returns without
    // writing any output.
    float window[resamplerWindowWords];
    if (! read_ring_history (memory, in, config, C * U, window))
        return;

    const float* h = floatsAt (memory, intAt (memory, config + rc::coefficient_index));
    float* y = floatsAt (memory, out);
    // The channel count and factor are settled at compile time, so other instantiations contain no
    // trace of this branch; only enabled() is asked at run time.
    if constexpr (C == 2 && U == 2)
    {
        if (wideLanes::enabled())
        {
            wideLanes::decimate2xStereo (h, T, window, N, y);
            return;
        }
    }
    if constexpr (C == 2 && U == 1)
    {
        if (wideLanes::enabled())
        {
            // Whole passes in sixteen lanes where AVX-512 runs, the rest in four.
            std::int32_t k = 0;
            wideLanes::decimate1xStereo (h, T, window, N, y, k);
            decimateStereo<U> (h, T, window, N, y, k);
            return;
        }
    }
    if constexpr (C == 2)
        decimateStereo<U> (h, T, window, N, y);
    else
        decimateChannel<U> (h, T, window, N, y, 1);
}
} // namespace

void deinterleave_pairs (const float* source, float* left, float* right, std::int32_t pairs) noexcept
{
    for (std::int32_t i = 0; i < pairs; ++i)
    {
        left[i] = source[2 * i];
        right[i] = source[2 * i + 1];
    }
}

// Splits history and input into one window per channel, so that each dot
// product runs over consecutive words.
void downsample_4x_stereo (Image memory, std::int32_t in, std::int32_t out, std::int32_t config)
{
    const std::int32_t R = intAt (memory, config + rc::ring_length);
    const std::int32_t T = intAt (memory, config + rc::tap_count);
    const std::int32_t N = intAt (memory, config + rc::frame_length);
    const std::int32_t p = intAt (memory, config + rc::position);
    // With R = 128 and T = 64 this is 60 frames, which is T - 4. For N = 16 the window holds 124
    // frames, and the last output starts at frame 60 and ends exactly at the window's end.
    const std::int32_t historyFrames = (R - 8) / 2;
    const std::int32_t frames = historyFrames + 4 * N;
    constexpr std::int32_t capacity = resamplerWindowWords / 2;

    // Keeps the two fixed-size arrays from overflowing. T of at least 4 and R of at least 2 * T
    // also make R at least 8, so R - 8 is never negative and the remainder by R is defined.
    if (T < 4 || 2 * T > R || N < 0 || frames > capacity)
        return;

    float left[capacity];
    float right[capacity];
    const float* ring = floatsAt (memory, intAt (memory, config + rc::data_index));
    const float* input = floatsAt (memory, in);

    // Skips the eight words at p and reads the other R - 8 in ring order, ending just before p.
    // With R = 32 and p = 20, the first copy takes words 28 to 31 and the second words 0 to 19.
    // With p = 28, the first takes words 4 to 27 and the second copies nothing. Both p and R must
    // be even, or left and right would change places.
    const std::int32_t first = (p + 8) % R;
    const std::int32_t headWords = std::min (R - 8, R - first);
    deinterleave_pairs (ring + first, left, right, headWords / 2);
    deinterleave_pairs (ring, left + headWords / 2, right + headWords / 2, (R - 8 - headWords) / 2);
    deinterleave_pairs (input, left + historyFrames, right + historyFrames, 4 * N);
    // Has to follow the two ring copies above, because it puts the new input into the ring they
    // read.
    store_into_ring (memory, input, 8 * N, config);

    const float* h = floatsAt (memory, intAt (memory, config + rc::coefficient_index));
    float* y = floatsAt (memory, out);
    if (wideLanes::enabled())
    {
        // Starting at y and y + 1 with a stride of 2 interleaves the two channels again.
        wideLanes::decimate4xChannel (h, T, left, N, y, 2);
        wideLanes::decimate4xChannel (h, T, right, N, y + 1, 2);
        return;
    }
    decimateChannel<4> (h, T, left, N, y, 2);
    decimateChannel<4> (h, T, right, N, y + 1, 2);
}

// The template arguments are the factor, then the channel count.
void downsample_1x_stereo (Image memory, std::int32_t in, std::int32_t out, std::int32_t config) { decimate<1, 2> (memory, in, out, config); }
void downsample_2x_stereo (Image memory, std::int32_t in, std::int32_t out, std::int32_t config) { decimate<2, 2> (memory, in, out, config); }
void downsample_8x_stereo (Image memory, std::int32_t in, std::int32_t out, std::int32_t config) { decimate<8, 2> (memory, in, out, config); }
void downsample_1x_mono (Image memory, std::int32_t in, std::int32_t out, std::int32_t config) { decimate<1, 1> (memory, in, out, config); }
void downsample_2x_mono (Image memory, std::int32_t in, std::int32_t out, std::int32_t config) { decimate<2, 1> (memory, in, out, config); }
void downsample_4x_mono (Image memory, std::int32_t in, std::int32_t out, std::int32_t config) { decimate<4, 1> (memory, in, out, config); }
void downsample_8x_mono (Image memory, std::int32_t in, std::int32_t out, std::int32_t config) { decimate<8, 1> (memory, in, out, config); }
} // namespace engine
