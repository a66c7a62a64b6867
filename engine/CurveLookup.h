#pragma once

#include "engine/EngineWords.h"

#include <cstdint>

namespace engine
{
// Word offsets inside the 4-word curve record (E+78 in the image).
namespace CurveRecord
{
constexpr std::int32_t first_word = 0; // int: index of curve entry 0
constexpr std::int32_t max_index = 1;  // float: highest position on the curve
constexpr std::int32_t scale = 2;      // float
constexpr std::int32_t offset = 3;     // float
} // namespace CurveRecord

// Maps `count` words from input to output through the sampled curve of the
// record, with linear interpolation between neighbouring entries. Positions are
// clamped to 0 .. max_index (a NaN goes to max_index); the curve must hold at
// least max_index + 2 words. input and output may be the same words.
void curve_lookup (Image memory,
                   std::int32_t record,
                   std::int32_t input,
                   std::int32_t output,
                   std::int32_t count);
} // namespace engine
