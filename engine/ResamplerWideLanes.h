#pragma once

#include <cstdint>

// Eight-lane (AVX) forms of the two busiest resampler kernels, chosen at run time
// where the processor and the system support AVX. Each of their eight lanes does
// exactly the work of one lane of the four-lane kernels, in the same order (no
// fused multiply-add), so both forms give the same bits on every machine.
namespace engine::wideLanes
{
// Whether the eight-lane kernels run: the processor's answer, unless a test has
// switched them off to compare both forms.
bool enabled() noexcept;
void setEnabled (bool useThem) noexcept;

// Fourfold stereo interpolator over N frames: x, hc (coefficients doubled for
// the two channels), M taps per phase and out as in the four-lane kernel.
void interpolate4xStereo (const float* x, const float* hc, std::int32_t M, std::int32_t N, float* out) noexcept;

// Fourfold decimator of one channel window: N outputs, each the T-tap dot
// product over four lanes of taps (lane sums folded (0 + 2) + (1 + 3), the last
// T mod 4 taps added after), scaled by 1/4, written every outStride words.
void decimate4xChannel (const float* h, std::int32_t T, const float* window, std::int32_t N,
                        float* out, std::int32_t outStride) noexcept;
// Twofold stereo interpolator, the same arguments (four coefficient words per tap).
void interpolate2xStereo (const float* x, const float* hc, std::int32_t M, std::int32_t N, float* out) noexcept;

// Twofold stereo decimator over one interleaved window: N output frames, each
// (L, R) the T-tap dot products over lanes of two taps (folded (0 + 2), (1 + 3),
// an odd last tap added after), scaled by 1/2.
void decimate2xStereo (const float* h, std::int32_t T, const float* window, std::int32_t N, float* out) noexcept;

// The stereo FIR at the model rate (u = 1) from frame k on, sixteen frames at a
// time where AVX-512 runs (dotFramesStereo's lanes, four frames to a register);
// k ends at the first frame left for the four-lane kernel.
void decimate1xStereo (const float* h, std::int32_t T, const float* window, std::int32_t N, float* out, std::int32_t& k) noexcept;
} // namespace engine::wideLanes
