#pragma once

#include "engine/EngineWords.h"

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
} // namespace engine
