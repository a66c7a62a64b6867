#pragma once

#include "engine/EngineWords.h"

#include <cstdint>

namespace engine
{
// Field offsets of a BankSectionCoefficients record: a SectionCoefficients
// record behind a direct weight of the input sample.
namespace BankSectionCoefficients
{
constexpr std::int32_t tap_x = 0;
constexpr std::int32_t cos_a = 1;
constexpr std::int32_t sin_a = 2;
constexpr std::int32_t tap_v = 3;
constexpr std::int32_t cos_b = 4;
constexpr std::int32_t sin_b = 5;
constexpr std::int32_t tap_s0 = 6;
constexpr std::int32_t tap_s1 = 7;
constexpr std::int32_t size = 8;
} // namespace BankSectionCoefficients

// One lane of a ramped bank section: private copies of the eight coefficients
// and their per-group increments, and the two state words.
struct RampedSectionLane
{
    float c[8];
    float d[8];
    float s0, s1;

    float step (float x) noexcept
    {
        namespace f = BankSectionCoefficients;
        const float w = c[f::sin_a] * s0 + c[f::cos_a] * x;
        const float v = c[f::cos_a] * s0 - c[f::sin_a] * x;
        const float n0 = c[f::cos_b] * s1 - c[f::sin_b] * w;
        const float n1 = c[f::sin_b] * s1 + c[f::cos_b] * w;
        s0 = n0;
        s1 = n1;
        return ((c[f::tap_v] * v + c[f::tap_x] * x) + c[f::tap_s0] * n0) + c[f::tap_s1] * n1;
    }

    // The staggered glide: after frame k of a group of four these words move on.
    void advance (int k) noexcept
    {
        static constexpr int first[5] = { 0, 2, 4, 7, 8 };
        #pragma GCC unroll 8
        for (int i = first[k]; i < first[k + 1]; ++i)
            c[i] = c[i] + d[i];
    }
};

// Whole groups of four frames through ramped lanes (any type with step and
// advance): each frame steps, then the words scheduled after it move on.
// Frames after the last whole group are neither read nor written.
template <typename Lane>
void ramp_mono (const float* x, float* y, std::int32_t n, Lane& lane) noexcept
{
    for (std::int32_t g = 0; g < n / 4; ++g)
    {
        // Unrolled, each frame's advance has constant words and the lanes stay in registers.
        #pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
        {
            const std::int32_t i = 4 * g + k;
            y[i] = lane.step (x[i]);
            lane.advance (k);
        }
    }
}

// Interleaved stereo frames: both words of a frame are read before either is written.
template <typename Lane>
void ramp_stereo (const float* x, float* y, std::int32_t n, Lane& left, Lane& right) noexcept
{
    for (std::int32_t g = 0; g < n / 4; ++g)
    {
        #pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
        {
            const std::int32_t i = 4 * g + k;
            const float xl = x[2 * i];
            const float xr = x[2 * i + 1];
            y[2 * i] = left.step (xl);
            y[2 * i + 1] = right.step (xr);
            left.advance (k);
            right.advance (k);
        }
    }
}

// State words of a stereo section: left s0, right s0, left s1, right s1.
template <typename Lane>
void store_stereo_state (float* s, const Lane& left, const Lane& right) noexcept
{
    s[0] = left.s0;
    s[1] = right.s0;
    s[2] = left.s1;
    s[3] = right.s1;
}

// Loads a lane whose words lie every `spacing` words (2 for one lane of a
// two-lane record).
RampedSectionLane load_ramped_section (Image memory, std::int32_t coefficients, std::int32_t increments,
                                       std::int32_t spacing, float s0, float s1) noexcept;

// Dispatches on order (2: section kernels, else lattice) and lanes.
void section_bank (Image memory, std::int32_t in, std::int32_t out, std::int32_t n,
                   std::int32_t coefficients, std::int32_t increments, std::int32_t state,
                   std::uint8_t two_lanes, std::uint32_t order);

// n interleaved stereo frames, 16-word two-lane record and increments, 4 state
// words. Only whole groups of four frames run; the record is left unchanged.
void section_stereo_ramp (Image memory, std::int32_t in, std::int32_t out, std::int32_t n,
                          std::int32_t coefficients, std::int32_t increments, std::int32_t state);
void section_mono_ramp (Image memory, std::int32_t in, std::int32_t out, std::int32_t n,
                        std::int32_t coefficients, std::int32_t increments, std::int32_t state);

// Order-L lattice (L >= 3) with a 3L + 2 word record that ramps in place over 4L
// words; L state words.
void lattice_mono_ramp (Image memory, std::int32_t in, std::int32_t out, std::int32_t n,
                        std::int32_t coefficients, std::int32_t increments, std::int32_t state,
                        std::uint32_t order);
// The same on one lane of interleaved two-lane data (every index doubled).
void lattice_lane_ramp (Image memory, std::int32_t in, std::int32_t out, std::int32_t n,
                        std::int32_t coefficients, std::int32_t increments, std::int32_t state,
                        std::uint32_t order);
} // namespace engine
