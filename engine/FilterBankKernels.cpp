/*
 * Filters blocks of samples through second-order sections whose coefficients move while the block
 * runs, and rearranges words into the layouts those kernels read. Each kernel loads coefficients,
 * increments and state into local lanes, runs the samples and writes back only the state. The
 * moved coefficients are dropped with the lanes, so the next call starts from whatever the image
 * then holds.
 */
#include "engine/FilterBankKernels.h"

#include "engine/SectionKernels.h"

namespace engine
{
namespace
{
// Both sections of the cascade on one sample, advancing the stream positions.
inline void cascade_step (const float*& x, float*& y, RampedSectionLane& first, RampedSectionLane& second) noexcept
{
    const float y1 = first.step (*x++);
    *y++ = second.step (y1);
}

// One lane of the transposed direct form: words b0, b1, b2, a1, a2 and their
// increments, state s0, s1.
struct BiquadLane
{
    float b0, b1, b2, a1, a2;
    float d0, d1, d2, e1, e2;
    float s0, s1;

    float step (float x) noexcept
    {
        // Feedback is subtracted: with b0 = 1, a1 = -0.5 and the other words 0, the input 1, 0, 0
        // gives 1, 0.5, 0.25. s0 has to be updated before s1 because it needs the old s1.
        const float y = s0 + b0 * x;
        s0 = (s1 + b1 * x) - a1 * y;
        s1 = b2 * x - a2 * y;
        return y;
    }

    void advance (int k) noexcept
    {
        // Called with k = 0..3 after successive samples, this moves each coefficient once per
        // group of four. An increment is therefore the change per group, not per sample: d0 = 0.01
        // raises b0 by 0.02 over eight samples.
        switch (k)
        {
            case 0: b0 = b0 + d0; break;
            case 1: b1 = b1 + d1; break;
            case 2: b2 = b2 + d2; a1 = a1 + e1; break;
            default: a2 = a2 + e2; break;
        }
    }
};

BiquadLane loadBiquad (Image memory, std::int32_t coefficients, std::int32_t increments,
                       std::int32_t spacing, float s0, float s1) noexcept
{
    // Word 0 of the record is not loaded. With spacing 2 the left b1 is word 4, and the right
    // lane, which starts one word later, finds its own at word 5.
    const float* c = floatsAt (memory, coefficients);
    const float* d = floatsAt (memory, increments);
    return { c[1 * spacing], c[2 * spacing], c[3 * spacing], c[4 * spacing], c[5 * spacing],
             d[1 * spacing], d[2 * spacing], d[3 * spacing], d[4 * spacing], d[5 * spacing],
             s0, s1 };
}
} // namespace

void cascade_mono_ramp (Image memory, std::int32_t in, std::int32_t out, std::int32_t n,
                        std::int32_t coefficients, std::int32_t increments, std::int32_t state,
                        std::int32_t stride)
{
    float* s = floatsAt (memory, state);
    RampedSectionLane first = load_ramped_section (memory, coefficients, increments, 1, s[0], s[1]);
    RampedSectionLane second = load_ramped_section (memory, coefficients + stride, increments + stride, 1, s[2], s[3]);
    const float* x = floatsAt (memory, in);
    float* y = floatsAt (memory, out);

    // For n = 10 two groups run: eight samples are filtered and the last two output words keep
    // their old contents.
    for (std::int32_t g = 0; g < n / 4; ++g)
    {
        for (int k = 0; k < 4; ++k)
        {
            cascade_step (x, y, first, second);
            first.advance (k);
            second.advance (k);
        }
    }

    s[0] = first.s0;
    s[1] = first.s1;
    s[2] = second.s0;
    s[3] = second.s1;
}

void biquad_stereo_ramp (Image memory, std::int32_t in, std::int32_t out, std::int32_t n,
                         std::int32_t coefficients, std::int32_t increments, std::int32_t state)
{
    float* s = floatsAt (memory, state);
    BiquadLane left = loadBiquad (memory, coefficients, increments, 2, s[0], s[2]);
    BiquadLane right = loadBiquad (memory, coefficients + 1, increments + 1, 2, s[1], s[3]);
    ramp_stereo (floatsAt (memory, in), floatsAt (memory, out), n, left, right);
    store_stereo_state (s, left, right);
}

void biquad_mono_ramp (Image memory, std::int32_t in, std::int32_t out, std::int32_t n,
                       std::int32_t coefficients, std::int32_t increments, std::int32_t state)
{
    float* s = floatsAt (memory, state);
    BiquadLane lane = loadBiquad (memory, coefficients, increments, 1, s[0], s[1]);
    ramp_mono (floatsAt (memory, in), floatsAt (memory, out), n, lane);
    s[0] = lane.s0;
    s[1] = lane.s1;
}

// The movers copy whole EngineWord objects: bit for bit, never through float
// registers, and visible to later float or int reads of the same words.
void duplicate_words (Image memory, std::int32_t src, std::int32_t dst, std::int32_t n)
{
    // The target must not cover source words still to be read: with dst equal to src, the first
    // pass would overwrite word 1 before its turn.
    for (std::int32_t i = 0; i < n; ++i)
    {
        const EngineWord w = memory[src + i];
        memory[dst + 2 * i] = w;
        memory[dst + 2 * i + 1] = w;
    }
}

void interleave_words (Image memory, std::int32_t a, std::int32_t b, std::int32_t dst, std::int32_t n)
{
    // Sets 1, 2 and 3, 4 come out as 1, 3, 2, 4, so the first set takes the even positions.
    for (std::int32_t i = 0; i < n; ++i)
    {
        const EngineWord wa = memory[a + i];
        const EngineWord wb = memory[b + i];
        memory[dst + 2 * i] = wa;
        memory[dst + 2 * i + 1] = wb;
    }
}

void fill_words (Image memory, std::int32_t first, std::int32_t last, const EngineWord& value)
{
    const EngineWord w = value;
    for (std::int32_t i = first; i < last; ++i)
        memory[i] = w;
}
} // namespace engine
