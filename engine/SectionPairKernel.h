#pragma once

#include "engine/SectionKernels.h"

#include <cstdint>

namespace engine
{
// Two ramped stereo sections in cascade over n interleaved frames (whole groups
// of four; the rest is neither read nor written): every lane steps and advances
// exactly as two ramp_stereo passes would, the second section filtering what the
// first produced. The four lanes run side by side, the second section two frames
// behind the first, so that their chains overlap; x and y may be the same words.
void ramp_stereo_pair (const float* x, float* y, std::int32_t n,
                       RampedSectionLane& left1, RampedSectionLane& right1,
                       RampedSectionLane& left2, RampedSectionLane& right2) noexcept;
} // namespace engine
