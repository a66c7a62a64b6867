#pragma once

#include "engine/EngineWords.h"

#include <cstdint>

namespace engine
{
// Polyphase interpolators, called only by upsample with its arguments: output
// frame u*k + p is phase p of input frame k, the sum over taps t of
// h[u*t + p] * x(k - t). None changes the record.
void upsample_2x_stereo (Image memory, std::int32_t in, std::int32_t out, std::int32_t config);
void upsample_4x_stereo (Image memory, std::int32_t in, std::int32_t out, std::int32_t config);
void upsample_8x_stereo (Image memory, std::int32_t in, std::int32_t out, std::int32_t config);
void upsample_2x_mono (Image memory, std::int32_t in, std::int32_t out, std::int32_t config);
void upsample_4x_mono (Image memory, std::int32_t in, std::int32_t out, std::int32_t config);
void upsample_8x_mono (Image memory, std::int32_t in, std::int32_t out, std::int32_t config);

// True when the record's interpolator writes its output: a factor with a
// kernel, at least one tap per phase, and history plus input inside the window.
bool interpolation_fits (Image memory, std::int32_t config) noexcept;
} // namespace engine
