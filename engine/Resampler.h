#pragma once

#include "engine/EngineWords.h"

#include <cstdint>

namespace engine
{
// Largest history window (in words) a resampler kernel keeps on its stack:
// ring history plus one block of input. The stored sets need at most 696.
constexpr std::int32_t resamplerWindowWords = 1024;

// Base rate up to u times the rate: `in` holds C * frame_length words, `out`
// receives u * C * frame_length. Picks the kernel for the record's factor
// (2, 4, 8) and channel count, then moves the ring position on.
void upsample (Image memory, std::int32_t in, std::int32_t out, std::int32_t config);

// upsample (in, out1, config1) then upsample (in, out2, config2), word for word.
// When both records describe the same conversion over rings holding the same
// history, the second result is a copy of the first (its ring still takes the
// input, so the histories stay alike).
void upsample_pair (Image memory, std::int32_t in, std::int32_t out1, std::int32_t config1, std::int32_t out2, std::int32_t config2);

// u times the rate back to the base rate (u = 1: a plain FIR); out may equal in.
void downsample (Image memory, std::int32_t in, std::int32_t out, std::int32_t config);

// Fills window with the ring in time order minus its `step` oldest words,
// followed by the step * frame_length input words, then stores the input into
// the ring. The record is left unchanged. Returns false (and touches nothing)
// when the window would not fit into resamplerWindowWords.
bool read_ring_history_1 (Image memory, std::int32_t in, std::int32_t config, float* window);
bool read_ring_history_2 (Image memory, std::int32_t in, std::int32_t config, float* window);
bool read_ring_history_4 (Image memory, std::int32_t in, std::int32_t config, float* window);
// The same for any step; the eightfold kernels use steps 8 and 16.
bool read_ring_history (Image memory, std::int32_t in, std::int32_t config, std::int32_t step, float* window);

// Stores `count` words at the ring's position onward (with wrap); when count
// exceeds the ring only the newest ring_length words remain.
void store_into_ring (Image memory, const float* words, std::int32_t count, std::int32_t config);
} // namespace engine
