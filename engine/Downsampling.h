#pragma once

#include "engine/EngineWords.h"

#include <cstdint>

namespace engine
{
// Decimators, called only by downsample with its arguments: output frame k is
// (1/u) times the sum over n of h[n] * X(u*k + u - T + n). Every kernel has
// copied its input into its window and the ring before it writes, so out may
// equal in. None changes the record.
void downsample_1x_stereo (Image memory, std::int32_t in, std::int32_t out, std::int32_t config);
void downsample_2x_stereo (Image memory, std::int32_t in, std::int32_t out, std::int32_t config);
void downsample_4x_stereo (Image memory, std::int32_t in, std::int32_t out, std::int32_t config);
void downsample_8x_stereo (Image memory, std::int32_t in, std::int32_t out, std::int32_t config);
void downsample_1x_mono (Image memory, std::int32_t in, std::int32_t out, std::int32_t config);
void downsample_2x_mono (Image memory, std::int32_t in, std::int32_t out, std::int32_t config);
void downsample_4x_mono (Image memory, std::int32_t in, std::int32_t out, std::int32_t config);
void downsample_8x_mono (Image memory, std::int32_t in, std::int32_t out, std::int32_t config);

// left[i] = source[2i], right[i] = source[2i + 1] for i < pairs.
void deinterleave_pairs (const float* source, float* left, float* right, std::int32_t pairs) noexcept;
} // namespace engine
