#pragma once

#include "engine/EngineWords.h"

#include <cstdint>

namespace engine
{
// Two ramped bank sections in series on n mono samples: the records (and their
// increments) at coefficients and coefficients + stride, state section 1 s0, s1,
// section 2 s0, s1. n must be at least 4; only whole groups of four run.
void cascade_mono_ramp (Image memory, std::int32_t in, std::int32_t out, std::int32_t n,
                        std::int32_t coefficients, std::int32_t increments, std::int32_t state,
                        std::int32_t stride);

// Direct-form (transposed) second-order kernels: words 1..5 of a record are
// b0, b1, b2, a1, a2; two-lane records interleave left and right words.
void biquad_stereo_ramp (Image memory, std::int32_t in, std::int32_t out, std::int32_t n,
                         std::int32_t coefficients, std::int32_t increments, std::int32_t state);
void biquad_mono_ramp (Image memory, std::int32_t in, std::int32_t out, std::int32_t n,
                       std::int32_t coefficients, std::int32_t increments, std::int32_t state);

// Word movers: bit-for-bit copies (NaN payloads and signed zeros survive).
void duplicate_words (Image memory, std::int32_t src, std::int32_t dst, std::int32_t n);
void interleave_words (Image memory, std::int32_t a, std::int32_t b, std::int32_t dst, std::int32_t n);
// Sets every word from first up to, not including, last; an empty range writes nothing.
void fill_words (Image memory, std::int32_t first, std::int32_t last, const EngineWord& value);
} // namespace engine
