#pragma once

#include "engine/EngineWords.h"

#include <cstdint>

// The ramps of the smoothed parameter slots P[0..31]. The host posts new values
// into the pending bank and counts the post; the pipeline turns a complete post
// into a linear ramp of ramp_blocks blocks that ends exactly on the posted values.
namespace engine
{
// Fields of the smoothing record (E+274..E+281); the pending bank follows it and
// the change counter follows the pending bank.
namespace SmoothingRecord
{
constexpr std::int32_t slot_count = 0;
constexpr std::int32_t ramp_blocks = 1;
constexpr std::int32_t steps_per_block = 2;  // float
constexpr std::int32_t step_scale = 3;       // float
constexpr std::int32_t countdown = 4;
constexpr std::int32_t seen_counter = 5;
constexpr std::int32_t reserved = 6;
constexpr std::int32_t posted_counter = 7;
constexpr std::int32_t pending = 8;
} // namespace SmoothingRecord

// First in every block: takes a new complete post and starts its ramp.
void smoothing_start (Image memory, std::int32_t record, std::int32_t bank, std::int32_t increments);
// Last in every block: moves the bank by one block's worth, or snaps it onto the
// posted values in the ramp's last block.
void smoothing_advance (Image memory, std::int32_t record, std::int32_t bank, std::int32_t increments);
} // namespace engine
