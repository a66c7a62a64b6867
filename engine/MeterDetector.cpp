#include "engine/MeterDetector.h"

#include <cmath>

namespace engine
{
namespace
{
constexpr std::int32_t levelOffsetSlot = slot::meterScaling;  // P[142]
constexpr std::int32_t firstScaleSlot = slot::meterScaling + 1; // P[143 + mode]
constexpr std::int32_t gainReductionMode = 1;                  // "GR"
} // namespace

void meter_detector (Image memory,
                     std::int32_t engine,
                     std::int32_t audio,
                     std::int32_t levels,
                     std::int32_t stereo,
                     std::int32_t frames)
{
    const float* P = floatsAt (memory, intAt (memory, engine + word::bankPointer));
    const std::int32_t mode = intAt (memory, bankIndex (engine, slot::meterMode));
    const float scale = P[firstScaleSlot + mode];
    const float offset = P[levelOffsetSlot];
    const float* x = floatsAt (memory, audio);
    float* level = floatsAt (memory, levels);

    if (mode == gainReductionMode)
    {
        for (std::int32_t k = 0; k < frames; ++k)
            level[k] = (std::fabs (level[k]) * scale) + offset;
    }
    else if (stereo != 0)
    {
        for (std::int32_t k = 0; k < frames; ++k)
        {
            const float l = std::fabs (x[2 * k]);
            const float r = std::fabs (x[2 * k + 1]);
            level[k] = ((r > l ? r : l) * scale) + offset;
        }
    }
    else
    {
        for (std::int32_t k = 0; k < frames; ++k)
            level[k] = (std::fabs (x[k]) * scale) + offset;
    }
}
} // namespace engine
