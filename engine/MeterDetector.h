#pragma once

#include "engine/EngineWords.h"

#include <cmath>
#include <cstdint>

namespace engine
{
// Turns the block's model-rate frames into one meter level per frame, in place on
// the control buffer at `levels`: the peak magnitude of the audio frame in the
// "+10" and "+4" modes, the magnitude of the model core's gain A in "GR" mode,
// then scaled and offset by the mode's words of the parameter bank. The pipeline
// then smooths the levels with the needle's ballistics section (P[134..140]) and
// keeps the last one as the needle word.
void meter_detector (Image memory,
                     std::int32_t engine,
                     std::int32_t audio,
                     std::int32_t levels,
                     std::int32_t stereo,
                     std::int32_t frames);

// meter_detector's level of one frame at a time, for loops that run it beside
// other work: the same words read and the same arithmetic.
struct MeterLevel
{
    const float* audio;
    float* levels;
    float scale, offset;
    bool gainReduction, stereo;

    static MeterLevel load (Image memory, std::int32_t engine, std::int32_t audio, std::int32_t levels, std::int32_t stereo) noexcept;

    // "GR": gain A's magnitude; "+10" and "+4": the frame's peak magnitude.
    float gainReductionLevel (std::int32_t k) const noexcept { return (std::fabs (levels[k]) * scale) + offset; }
    float stereoPeakLevel (std::int32_t k) const noexcept
    {
        const float l = std::fabs (audio[2 * k]);
        const float r = std::fabs (audio[2 * k + 1]);
        return ((r > l ? r : l) * scale) + offset;
    }
    float monoPeakLevel (std::int32_t k) const noexcept { return (std::fabs (audio[k]) * scale) + offset; }

    float operator() (std::int32_t k) const noexcept
    {
        return gainReduction ? gainReductionLevel (k) : stereo ? stereoPeakLevel (k) : monoPeakLevel (k);
    }
};
} // namespace engine
