/*
 * Runs one second-order section with fixed coefficients over a block of mono or interleaved stereo
 * frames. The flags choose a kernel, which loads the coefficient words and the saved state into
 * one lane per channel, steps the lanes frame by frame and stores the state for the next block.
 * The stereo kernels share one loop and differ only in where each channel's coefficients come
 * from.
 */
#include "engine/FilterSection.h"

namespace engine
{
namespace
{
void runStereo (Image memory, std::int32_t in, std::int32_t out, std::uint32_t n,
                SectionLane left, SectionLane right, std::int32_t state) noexcept
{
    const float* x = floatsAt (memory, in);
    float* y = floatsAt (memory, out);

    for (std::uint32_t i = 0; i < n; ++i)
    {
        const float xl = x[2 * i];
        const float xr = x[2 * i + 1];
        y[2 * i] = left.step (xl);
        y[2 * i + 1] = right.step (xr);
    }

    // The state goes back interleaved, both s0 words before both s1 words, matching the indices 0,
    // 2 and 1, 3 that the stereo kernels load from. With n = 0 the loop is skipped and the state
    // is rewritten with its own values.
    float* s = floatsAt (memory, state);
    s[0] = left.s0;
    s[1] = right.s0;
    s[2] = left.s1;
    s[3] = right.s1;
}
} // namespace

SectionLane load_section (Image memory, std::int32_t first, std::int32_t spacing, float s0, float s1) noexcept
{
    const float* c = floatsAt (memory, first);
    namespace f = SectionCoefficients;
    // With spacing 2 and first one word into the record, tap_v (offset 2) is read from word 5 of
    // that record.
    return { c[f::cos_a * spacing], c[f::sin_a * spacing], c[f::tap_v * spacing],
             c[f::cos_b * spacing], c[f::sin_b * spacing], c[f::tap_s0 * spacing],
             c[f::tap_s1 * spacing], s0, s1 };
}

void filter_section (Image memory, std::int32_t in, std::int32_t out, std::uint32_t n,
                     std::int32_t coefficients, std::int32_t state, std::uint32_t flags)
{
    if ((flags & sectionStereoPair) != 0)
        filter_section_stereo_pair (memory, in, out, n, coefficients, state);
    else if ((flags & sectionStereo) != 0)
        filter_section_stereo (memory, in, out, n, coefficients, state);
    else
        filter_section_mono (memory, in, out, n, coefficients, state);
}

void filter_section_mono (Image memory, std::int32_t in, std::int32_t out, std::uint32_t n,
                          std::int32_t coefficients, std::int32_t state)
{
    float* s = floatsAt (memory, state);
    SectionLane lane = load_section (memory, coefficients, 1, s[0], s[1]);
    const float* x = floatsAt (memory, in);
    float* y = floatsAt (memory, out);

    for (std::uint32_t i = 0; i < n; ++i)
        y[i] = lane.step (x[i]);

    s[0] = lane.s0;
    s[1] = lane.s1;
}

void filter_section_stereo (Image memory, std::int32_t in, std::int32_t out, std::uint32_t n,
                            std::int32_t coefficients, std::int32_t state)
{
    const float* s = floatsAt (memory, state);
    // Both lanes load the same coefficients, but each has its own state words, so the channels
    // stay independent.
    runStereo (memory, in, out, n,
               load_section (memory, coefficients, 1, s[0], s[2]),
               load_section (memory, coefficients, 1, s[1], s[3]), state);
}

void filter_section_stereo_pair (Image memory, std::int32_t in, std::int32_t out, std::uint32_t n,
                                 std::int32_t coefficients, std::int32_t state)
{
    const float* s = floatsAt (memory, state);
    runStereo (memory, in, out, n,
               load_section (memory, coefficients, 2, s[0], s[2]),
               load_section (memory, coefficients + 1, 2, s[1], s[3]), state);
}
} // namespace engine
