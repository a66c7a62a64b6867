/*
 * Tests the section kernels against hand-worked numbers, a scalar reference and each other. The
 * mono kernel is pinned down first by exact values and by referenceStep; the stereo kernels are
 * then compared with pairs of mono runs, and the flag dispatcher with direct kernel calls. Filter
 * state lives in the image and is overwritten by a run, so the tests save or rebuild it whenever
 * two runs must start alike. Comparisons are mostly on bits, since a different rounding order
 * counts as a failure.
 */
#include "FilterTestImage.h"

#include "engine/FilterSection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine::test
{
namespace
{
// Index layout for the tests: a paired record needs 14 words and fits in 100 to 113, and stereo
// state takes 140 to 143. The signal areas are 1000 words apart, well above the 192 words of the
// longest run.
constexpr std::int32_t coef = 100, coefRight = 120, state = 140, in = 1000, out = 2000, aux = 3000;

// The section step exactly as the recurrence is written, for bit comparisons.
float referenceStep (const float* c, float& s0, float& s1, float x)
{
    // Both w and v need the old s0, and n0 and n1 both need the old s1, so the new state is held
    // in locals until the end. The output then uses the new state. The brackets in the return fix
    // the order of additions, which matters because float addition is not associative.
    const float w = c[0] * x + c[1] * s0;
    const float v = c[0] * s0 - c[1] * x;
    const float n0 = c[3] * s1 - c[4] * w;
    const float n1 = c[4] * s1 + c[3] * w;
    s0 = n0;
    s1 = n1;
    return (c[2] * v + c[5] * n0) + c[6] * n1;
}

TEST (FilterSection, HandComputedFramesAndState)
{
    TestImage m;
    // The first frame, from zero state with x = 1: w = 0.5, v = -0.75, n0 = 0.25, n1 = 0.125, so y
    // = -1.5 + 0.25 + 0.5 = -0.75. The values are short binary fractions, so no step rounds and
    // exact comparison is justified.
    m.put (coef, { 0.5f, 0.75f, 2.0f, 0.25f, -0.5f, 1.0f, 4.0f });
    m.put (in, { 1.0f, 2.0f, -1.0f });
    filter_section (m.image(), in, out, 3, coef, state, sectionMono);

    EXPECT_EQ (m.get (out, 3), (std::vector<float> { -0.75f, -1.1875f, 1.66796875f }));
    EXPECT_EQ (m.get (state, 2), (std::vector<float> { 0.04296875f, -0.125f }));
}

TEST (FilterSection, RoundsEveryStepInWrittenOrder)
{
    TestImage m;
    m.randomise (coef, 7, 1);
    m.randomise (state, 2, 2);
    m.randomise (in, 256, 3, 4.0f);
    const std::vector<float> c = m.get (coef, 7);
    // Read before the kernel runs, because the kernel replaces these words with the final state.
    float s0 = m.f (state), s1 = m.f (state + 1);

    filter_section_mono (m.image(), in, out, 256, coef, state);

    // The reference advances s0 and s1 as the loop goes, so the state checks below are valid only
    // after the last frame.
    for (std::int32_t i = 0; i < 256; ++i)
        ASSERT_EQ (bitsOf (m.f (out + i)), bitsOf (referenceStep (c.data(), s0, s1, m.f (in + i)))) << i;
    EXPECT_EQ (bitsOf (m.f (state)), bitsOf (s0));
    EXPECT_EQ (bitsOf (m.f (state + 1)), bitsOf (s1));
}

TEST (FilterSection, SpecialRecords)
{
    TestImage m;
    m.randomise (in, 64, 4);
    m.randomise (state, 2, 5);

    // (0, -1, 1, c3, c4, 0, 0): v = x and y = v, while the state still moves.
    m.put (coef, { 0.0f, -1.0f, 1.0f, 0.6f, 0.8f, 0.0f, 0.0f });
    // Here w = -s0, so the state becomes 0.6 * s1 + 0.8 * s0 and 0.8 * s1 - 0.6 * s0. As 0.36 +
    // 0.64 = 1 this is a plain rotation: the state changes but keeps its length apart from
    // rounding.
    const std::vector<float> before = m.get (state, 2);
    filter_section_mono (m.image(), in, out, 64, coef, state);
    EXPECT_EQ (m.get (out, 64), m.get (in, 64));
    EXPECT_NE (m.get (state, 2), before);
    // A finite state also matters for the output, because a zero coefficient times infinity gives
    // NaN.
    EXPECT_TRUE (std::isfinite (m.f (state)) && std::isfinite (m.f (state + 1)));

    // Seven zeros: silence out, state at rest.
    m.put (coef, std::vector<float> (7, 0.0f));
    // The state left by the run above is not zero; the zero coefficients must clear it in the
    // first frame.
    filter_section_mono (m.image(), in, out, 64, coef, state);
    EXPECT_EQ (m.get (out, 64), std::vector<float> (64, 0.0f));
    EXPECT_EQ (m.get (state, 2), std::vector<float> (2, 0.0f));
}

TEST (FilterSection, ZeroFramesWritesNothing)
{
    TestImage m;
    m.randomise (coef, 7, 6);
    m.randomise (state, 4, 7);
    m.f (out) = 42.0f;
    // One snapshot serves the whole loop, since no pass may change the state. The sentinel in the
    // output works the same way.
    const auto before = m.bits (state, 4);
    for (std::uint32_t flags : { sectionMono, sectionStereo, sectionStereoPair })
    {
        filter_section (m.image(), in, out, 0, coef, state, flags);
        EXPECT_EQ (m.bits (state, 4), before);
        EXPECT_EQ (m.f (out), 42.0f);
    }
}

// Stereo on interleaved frames equals two mono runs bit for bit; the pair
// kernel takes each channel's own half of its record.
TEST (FilterSection, StereoKernelsEqualTwoMonoRuns)
{
    constexpr std::int32_t n = 40;
    TestImage m;
    m.randomise (coef, 7, 8);
    m.randomise (coefRight, 7, 9);
    m.randomise (state, 4, 10);
    m.randomise (in, 2 * n, 11, 2.0f);

    // Mono references: left and right samples with their state words.
    constexpr std::int32_t leftIn = aux, rightIn = aux + 100, leftState = aux + 200, rightState = aux + 210;
    for (std::int32_t i = 0; i < n; ++i)
    {
        m.f (leftIn + i) = m.f (in + 2 * i);
        m.f (rightIn + i) = m.f (in + 2 * i + 1);
    }
    // Stereo state is ordered s0 left, s0 right, s1 left, s1 right, so the left channel takes
    // words 0 and 2 and the right one words 1 and 3. Call this before the stereo kernel, which
    // overwrites those words. The mono outputs go 50 words behind their inputs, enough for n = 40.
    auto monoRuns = [&] (std::int32_t leftRecord, std::int32_t rightRecord) {
        m.put (leftState, { m.f (state), m.f (state + 2) });
        m.put (rightState, { m.f (state + 1), m.f (state + 3) });
        filter_section_mono (m.image(), leftIn, leftIn + 50, n, leftRecord, leftState);
        filter_section_mono (m.image(), rightIn, rightIn + 50, n, rightRecord, rightState);
    };
    auto expectMatches = [&] {
        // A failed ASSERT returns from this lambda but not from the test, so the later comparison
        // still runs.
        for (std::int32_t i = 0; i < n; ++i)
        {
            ASSERT_EQ (bitsOf (m.f (out + 2 * i)), bitsOf (m.f (leftIn + 50 + i))) << i;
            ASSERT_EQ (bitsOf (m.f (out + 2 * i + 1)), bitsOf (m.f (rightIn + 50 + i))) << i;
        }
        EXPECT_EQ (m.bits (state, 4), (std::vector<std::uint32_t> { m.bits (leftState, 1)[0], m.bits (rightState, 1)[0],
                                                                    m.bits (leftState + 1, 1)[0], m.bits (rightState + 1, 1)[0] }));
    };

    const auto initialState = m.get (state, 4);
    monoRuns (coef, coef);
    filter_section_stereo (m.image(), in, out, n, coef, state);
    expectMatches();

    // Pair record: interleave coef (left) and coefRight (right).
    constexpr std::int32_t pairs = aux + 300;
    for (std::int32_t k = 0; k < 7; ++k)
    {
        m.f (pairs + 2 * k) = m.f (coef + k);
        m.f (pairs + 2 * k + 1) = m.f (coefRight + k);
    }
    // The first stereo run moved the state on, so it is put back before the second pair of mono
    // runs copies it.
    m.put (state, initialState);
    monoRuns (coef, coefRight);
    filter_section_stereo_pair (m.image(), in, out, n, pairs, state);
    expectMatches();
}

TEST (FilterSection, FlagsSelectKernel)
{
    struct Case { std::uint32_t flags; int kernel; }; // 0 mono, 1 stereo, 2 pair
    // Bit 28 selects the pair kernel even when bit 30 is also set, as 0x50000000 shows. Otherwise
    // bit 30 selects stereo, and bits 31 and 29 alone leave the choice at mono.
    const Case cases[] = { { 0u, 0 }, { 0x80000000u, 0 }, { 0x20000000u, 0 }, { 0x40000000u, 1 },
                           { 0xC0000000u, 1 }, { 0x10000000u, 2 }, { 0x50000000u, 2 } };
    for (const Case& c : cases)
    {
        TestImage a, b;
        for (TestImage* m : { &a, &b })
        {
            // Fourteen words fill a whole paired record; the other two kernels use the first
            // seven.
            m->randomise (coef, 14, 12);
            m->randomise (state, 4, 13);
            m->randomise (in, 64, 14);
        }
        filter_section (a.image(), in, out, 32, coef, state, c.flags);
        if (c.kernel == 0)
            filter_section_mono (b.image(), in, out, 32, coef, state);
        else if (c.kernel == 1)
            filter_section_stereo (b.image(), in, out, 32, coef, state);
        else
            filter_section_stereo_pair (b.image(), in, out, 32, coef, state);
        EXPECT_EQ (a.bits (out, 64), b.bits (out, 64)) << std::hex << c.flags;
        EXPECT_EQ (a.bits (state, 4), b.bits (state, 4)) << std::hex << c.flags;
    }
}

// In place equals separate buffers; one call equals two consecutive calls.
TEST (FilterSection, InPlaceAndSplitCallsAgree)
{
    for (std::uint32_t flags : { sectionMono, sectionStereo, sectionStereoPair })
    {
        const std::int32_t words = flags == sectionMono ? 96 : 192;
        const std::uint32_t frames = 96, first = 37;
        // Frames and words differ in stereo: splitting after 37 frames moves the indexes by 74
        // words. The parts have 37 and 59 frames, both odd, so neither call ends on an even block.
        const std::int32_t split = flags == sectionMono ? 37 : 74;
        TestImage whole, inPlace, twoCalls;
        for (TestImage* m : { &whole, &inPlace, &twoCalls })
        {
            m->randomise (coef, 14, 15);
            m->randomise (state, 4, 16);
            m->randomise (in, words, 17);
        }
        filter_section (whole.image(), in, out, frames, coef, state, flags);
        filter_section (inPlace.image(), in, in, frames, coef, state, flags);
        filter_section (twoCalls.image(), in, out, first, coef, state, flags);
        // The state is deliberately not reset here, as the second call has to continue from the
        // words the first one left.
        filter_section (twoCalls.image(), in + split, out + split, frames - first, coef, state, flags);

        EXPECT_EQ (inPlace.bits (in, words), whole.bits (out, words)) << flags;
        EXPECT_EQ (inPlace.bits (state, 4), whole.bits (state, 4)) << flags;
        EXPECT_EQ (twoCalls.bits (out, words), whole.bits (out, words)) << flags;
        EXPECT_EQ (twoCalls.bits (state, 4), whole.bits (state, 4)) << flags;
    }
}
} // namespace
} // namespace engine::test
