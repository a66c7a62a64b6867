/*
 * Runs blocks of mono or interleaved stereo samples through a chain of two-by-two filter stages
 * whose coefficients glide while the block plays. section_bank picks the path: order 2 works on
 * private lane copies and writes back only the state, while other orders go through latticeRamp,
 * which works directly in the memory image. After an order 2 call the coefficient record therefore
 * still holds its old values, but after a lattice call it holds the ramped ones.
 */
#include "engine/SectionKernels.h"

namespace engine
{
namespace
{
// The lattice of order L on words spaced `lane` apart (1 mono, 2 one lane of
// two-lane data). Unlike the section kernels it ramps the record in memory and
// reads each word afresh, so a word advanced earlier in a frame is seen with its
// new value by every later read.
void latticeRamp (Image memory, std::int32_t in, std::int32_t out, std::int32_t n,
                  std::int32_t coefficients, std::int32_t increments, std::int32_t state,
                  std::uint32_t order, std::int32_t lane) noexcept
{
    const std::int32_t L = static_cast<std::int32_t> (order);
    float* c = floatsAt (memory, coefficients);
    const float* d = floatsAt (memory, increments);
    float* s = floatsAt (memory, state);
    const float* xs = floatsAt (memory, in);
    float* ys = floatsAt (memory, out);
    auto word = [&] (std::int32_t k) -> float& { return c[k * lane]; };
    // Each frame moves L consecutive words starting at k * L, so a group moves every one of the 4L
    // words once. With L = 3 the frames move words 0-2, 3-5, 6-8 and 9-11, though the filter reads
    // only words 0-10; both arrays still need all 12.
    auto advance = [&] (std::int32_t k) { word (k) = word (k) + d[k * lane]; };

    float tapX = word (0), cos1 = word (1), sin1 = word (2);

    // Only whole groups run: n = 10 filters 8 frames, adds each increment twice and leaves the
    // last two output frames untouched.
    for (std::int32_t g = 0; g < n / 4; ++g)
    {
        for (std::int32_t k = 0; k < 4; ++k)
        {
            const std::int32_t i = 4 * g + k;
            const std::int32_t p = k * L;
            const float x = xs[i * lane];

            // Both words are read before this frame's first advance, which can hit them: with L =
            // 3, frame 1 starts by moving word 3.
            const float tapV = word (3);
            float cosPrev = word (4);
            advance (p);

            float w = sin1 * s[0] + cos1 * x;
            const float v = cos1 * s[0] - sin1 * x;
            float acc = tapX * x + tapV * v;

            // s[j] is consumed before s[j] is rewritten, so the state updates in place.
            for (std::int32_t j = 0; j <= L - 3; ++j)
            {
                // All three words must be read before the advance below. With L = 3, frame 2 moves
                // word 7 there, and cosNext has to keep the value from before that move.
                const float sinJ = word (5 + 3 * j);
                const float t = word (6 + 3 * j);
                const float cosNext = word (7 + 3 * j);
                advance (p + 1 + j);
                // This still holds the previous frame's value, because s[j + 1] is rewritten only
                // by the next pass or by the closing stage.
                const float next = s[(j + 1) * lane];
                const float sj = cosPrev * next - w * sinJ;
                acc = acc + sj * t;
                w = sinJ * next + w * cosPrev;
                s[j * lane] = sj;
                cosPrev = cosNext;
            }

            // The closing stage has two taps. With L = 3 it reads words 8, 9 and 10; in frame 3
            // words 9 and 10 have already moved, so their new values apply at once.
            const float sinL = word (3 * L - 1);
            const float tPenult = word (3 * L);
            const float tLast = word (3 * L + 1);
            advance (p + L - 1);
            const float last = s[(L - 1) * lane];
            const float sPenult = cosPrev * last - w * sinL;
            const float sLast = sinL * last + w * cosPrev;
            s[(L - 2) * lane] = sPenult;
            s[(L - 1) * lane] = sLast;

            // The grouping of the sums is part of the result, since float addition rounds
            // differently in another order. The input was read at the top of the frame, so out may
            // equal in.
            ys[i * lane] = sLast * tLast + (acc + sPenult * tPenult);

            // Reloaded after the frame's advances: frame 0 has moved words 0 to 2 by now, and
            // frame 1 must use the new values.
            tapX = word (0);
            cos1 = word (1);
            sin1 = word (2);
        }
    }
}
} // namespace

RampedSectionLane load_ramped_section (Image memory, std::int32_t coefficients, std::int32_t increments,
                                       std::int32_t spacing, float s0, float s1) noexcept
{
    RampedSectionLane lane;
    const float* c = floatsAt (memory, coefficients);
    const float* d = floatsAt (memory, increments);
    for (int k = 0; k < BankSectionCoefficients::size; ++k)
    {
        lane.c[k] = c[k * spacing];
        lane.d[k] = d[k * spacing];
    }
    // The state comes in as values because its layout differs by caller: s[0] and s[1] for mono,
    // every second word for stereo.
    lane.s0 = s0;
    lane.s1 = s1;
    return lane;
}

void section_bank (Image memory, std::int32_t in, std::int32_t out, std::int32_t n,
                   std::int32_t coefficients, std::int32_t increments, std::int32_t state,
                   std::uint8_t two_lanes, std::uint32_t order)
{
    if (order == 2)
    {
        if (two_lanes != 0)
            section_stereo_ramp (memory, in, out, n, coefficients, increments, state);
        else
            section_mono_ramp (memory, in, out, n, coefficients, increments, state);
    }
    else if (two_lanes != 0)
    {
        // The lanes run one after the other over the whole block. Each touches only its own
        // alternate words, so the first pass leaves the second lane's input intact even when out
        // equals in.
        lattice_lane_ramp (memory, in, out, n, coefficients, increments, state, order);
        lattice_lane_ramp (memory, in + 1, out + 1, n, coefficients + 1, increments + 1, state + 1, order);
    }
    else
    {
        lattice_mono_ramp (memory, in, out, n, coefficients, increments, state, order);
    }
}

void section_stereo_ramp (Image memory, std::int32_t in, std::int32_t out, std::int32_t n,
                          std::int32_t coefficients, std::int32_t increments, std::int32_t state)
{
    float* s = floatsAt (memory, state);
    // Left takes the even words and right the odd ones, so the last coefficient of right is word 1
    // + 7 * 2 = 15 of the record.
    RampedSectionLane left = load_ramped_section (memory, coefficients, increments, 2, s[0], s[2]);
    RampedSectionLane right = load_ramped_section (memory, coefficients + 1, increments + 1, 2, s[1], s[3]);
    ramp_stereo (floatsAt (memory, in), floatsAt (memory, out), n, left, right);
    store_stereo_state (s, left, right);
}

void section_mono_ramp (Image memory, std::int32_t in, std::int32_t out, std::int32_t n,
                        std::int32_t coefficients, std::int32_t increments, std::int32_t state)
{
    float* s = floatsAt (memory, state);
    RampedSectionLane lane = load_ramped_section (memory, coefficients, increments, 1, s[0], s[1]);
    ramp_mono (floatsAt (memory, in), floatsAt (memory, out), n, lane);
    // Only the state goes back; the ramped coefficients are dropped with the lane. With n below 4
    // no frame runs and the same state is stored again.
    s[0] = lane.s0;
    s[1] = lane.s1;
}

void lattice_mono_ramp (Image memory, std::int32_t in, std::int32_t out, std::int32_t n,
                        std::int32_t coefficients, std::int32_t increments, std::int32_t state,
                        std::uint32_t order)
{
    latticeRamp (memory, in, out, n, coefficients, increments, state, order, 1);
}

void lattice_lane_ramp (Image memory, std::int32_t in, std::int32_t out, std::int32_t n,
                        std::int32_t coefficients, std::int32_t increments, std::int32_t state,
                        std::uint32_t order)
{
    latticeRamp (memory, in, out, n, coefficients, increments, state, order, 2);
}
} // namespace engine
