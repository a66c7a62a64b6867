/*
 * Replaces the level buffer with one scaled meter value per frame. The settings are loaded once,
 * so mode, scale and offset hold for the whole block.
 */
#include "engine/MeterDetector.h"

namespace engine
{
namespace
{
constexpr std::int32_t levelOffsetSlot = slot::meterScaling;  // P[142]
constexpr std::int32_t firstScaleSlot = slot::meterScaling + 1; // P[143 + mode]
constexpr std::int32_t gainReductionMode = 1;                  // "GR"
} // namespace

MeterLevel MeterLevel::load (Image memory, std::int32_t engine, std::int32_t audio, std::int32_t levels, std::int32_t stereo) noexcept
{
    const float* P = floatsAt (memory, intAt (memory, engine + word::bankPointer));
    // The mode also picks the scale: mode 1 uses P[144], while the offset P[142] is common to all
    // modes.
    const std::int32_t mode = intAt (memory, bankIndex (engine, slot::meterMode));
    return { floatsAt (memory, audio), floatsAt (memory, levels), P[firstScaleSlot + mode], P[levelOffsetSlot],
             mode == gainReductionMode, stereo != 0 };
}

void meter_detector (Image memory,
                     std::int32_t engine,
                     std::int32_t audio,
                     std::int32_t levels,
                     std::int32_t stereo,
                     std::int32_t frames)
{
    const MeterLevel level = MeterLevel::load (memory, engine, audio, levels, stereo);
    // Working in place is possible because level (k) reads no entry of levels other than k.
    for (std::int32_t k = 0; k < frames; ++k)
        level.levels[k] = level (k);
}
} // namespace engine
