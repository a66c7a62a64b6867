#pragma once

#include "engine/EngineWords.h"

#include <cstdint>

namespace engine
{
// One lane of a second-order section: two plane rotations over the state (s0, s1)
// and an output that weighs the first rotation's v and the new state words.
struct SectionLane
{
    float cos_a, sin_a, tap_v, cos_b, sin_b, tap_s0, tap_s1;
    float s0, s1;

    // Every product and sum rounds to single precision in this order.
    float step (float x) noexcept
    {
        const float w = cos_a * x + sin_a * s0;
        const float v = cos_a * s0 - sin_a * x;
        const float n0 = cos_b * s1 - sin_b * w;
        const float n1 = sin_b * s1 + cos_b * w;
        s0 = n0;
        s1 = n1;
        return (tap_v * v + tap_s0 * n0) + tap_s1 * n1;
    }
};

// The seven SectionCoefficients words found every `spacing` words from `first`
// (1 for a plain record, 2 for one side of a SectionCoefficientPairs record).
SectionLane load_section (Image memory, std::int32_t first, std::int32_t spacing, float s0, float s1) noexcept;

// Runs one section over n frames; in and out may be the same words. The state
// (2 words mono, 4 stereo: left s0, right s0, left s1, right s1) is read at the
// start and written back at the end. flags pick the kernel: sectionStereoPair
// first, then sectionStereo, otherwise mono.
void filter_section (Image memory, std::int32_t in, std::int32_t out, std::uint32_t n,
                     std::int32_t coefficients, std::int32_t state, std::uint32_t flags);

void filter_section_mono (Image memory, std::int32_t in, std::int32_t out, std::uint32_t n,
                          std::int32_t coefficients, std::int32_t state);
// Both channels through one SectionCoefficients record.
void filter_section_stereo (Image memory, std::int32_t in, std::int32_t out, std::uint32_t n,
                            std::int32_t coefficients, std::int32_t state);
// Each channel with its own half of a 14-word SectionCoefficientPairs record.
void filter_section_stereo_pair (Image memory, std::int32_t in, std::int32_t out, std::uint32_t n,
                                 std::int32_t coefficients, std::int32_t state);
} // namespace engine
