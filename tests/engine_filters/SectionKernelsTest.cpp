/*
 * Checks the ramped filter kernels on word offsets in a test image, mostly bit for bit. A scalar
 * model written here sets the standard for the mono section; the stereo section is held against
 * the mono one, and the lattice against the section at order two and against known delays at
 * higher orders. Coefficients move by their increments in a staggered schedule over groups of four
 * frames. The mono section leaves its record in memory as it was, while the lattice writes the
 * advanced words back, which matters when a test uses a record twice.
 */
#include "FilterTestImage.h"

#include "engine/FilterSection.h"
#include "engine/SectionKernels.h"

#include <gtest/gtest.h>

namespace engine::test
{
namespace
{
// Word offsets into the image, spaced so that the largest blocks used here, 128 words at `in` and
// `out` and 24 at `coef` and `incr`, do not run into each other.
constexpr std::int32_t coef = 100, incr = 200, state = 300, in = 1000, out = 2000, aux = 3000;

// The ramped section as written: step, then the words scheduled after frame k.
std::vector<float> referenceRampedMono (std::vector<float> c, const std::vector<float>& d,
                                        float s0, float s1, const std::vector<float>& x)
{
    // Entry k lists the words that advance after frame k of a group. Each of the eight moves once
    // in four frames, and the later frames of a group mix old and new words.
    static const std::vector<std::vector<int>> schedule { { 0, 1 }, { 2, 3 }, { 4, 5, 6 }, { 7 } };
    std::vector<float> y;
    // Leftover frames are dropped: 6 inputs would give 4 outputs.
    for (std::size_t i = 0; i < x.size() / 4 * 4; ++i)
    {
        const float w = c[2] * s0 + c[1] * x[i];
        const float v = c[1] * s0 - c[2] * x[i];
        const float n0 = c[4] * s1 - c[5] * w;
        const float n1 = c[5] * s1 + c[4] * w;
        s0 = n0;
        s1 = n1;
        // The brackets set the order of the additions, which matters because the results are
        // compared as bits.
        y.push_back (((c[3] * v + c[0] * x[i]) + c[6] * n0) + c[7] * n1);
        for (int j : schedule[i % 4])
            c[static_cast<std::size_t> (j)] = c[static_cast<std::size_t> (j)] + d[static_cast<std::size_t> (j)];
    }
    // The final states follow the samples, so 128 inputs return them at indices 128 and 129.
    y.push_back (s0);
    y.push_back (s1);
    return y;
}

TEST (SectionRamp, MonoFollowsStaggeredScheduleAndKeepsRecord)
{
    TestImage m;
    m.randomise (coef, 8, 1);
    m.randomise (incr, 8, 2, 0.01f);
    m.randomise (state, 2, 3);
    m.randomise (in, 128, 4);
    // The model runs first because the kernel overwrites the states it starts from.
    const auto expected = referenceRampedMono (m.get (coef, 8), m.get (incr, 8), m.f (state), m.f (state + 1), m.get (in, 128));
    const auto record = m.bits (coef, 8);

    section_mono_ramp (m.image(), in, out, 128, coef, incr, state);

    for (std::int32_t i = 0; i < 128; ++i)
        ASSERT_EQ (bitsOf (m.f (out + i)), bitsOf (expected[static_cast<std::size_t> (i)])) << i;
    EXPECT_EQ (bitsOf (m.f (state)), bitsOf (expected[128]));
    EXPECT_EQ (bitsOf (m.f (state + 1)), bitsOf (expected[129]));
    // The ramp moved the coefficients during the call but not in memory, so another call with this
    // record would start the ramp over.
    EXPECT_EQ (m.bits (coef, 8), record);
}

TEST (SectionRamp, SinAIncrementReachesFramesTwoAndThree)
{
    TestImage still, moving;
    for (TestImage* m : { &still, &moving })
    {
        m->randomise (coef, 8, 5);
        m->randomise (state, 2, 6);
        m->randomise (in, 8, 7);
    }
    // Only this increment differs between the two images, so their outputs part at the first frame
    // that reads the advanced word. It advances after frame 1, which leaves outputs 0 and 1 equal.
    moving.f (incr + BankSectionCoefficients::sin_a) = 0.125f;
    section_mono_ramp (still.image(), in, out, 8, coef, incr, state);
    section_mono_ramp (moving.image(), in, out, 8, coef, incr, state);

    EXPECT_EQ (moving.bits (out, 2), still.bits (out, 2));
    EXPECT_NE (moving.f (out + 2), still.f (out + 2));
    EXPECT_NE (moving.f (out + 3), still.f (out + 3));
}

TEST (SectionRamp, OnlyWholeGroupsOfFourRun)
{
    TestImage m;
    m.randomise (coef, 16, 8);
    m.randomise (state, 4, 9);
    m.randomise (in, 12, 10);
    m.put (out, std::vector<float> (12, 7.0f));
    const auto stateBefore = m.bits (state, 4);

    // Three frames make no whole group, so neither the output nor the states are written.
    section_stereo_ramp (m.image(), in, out, 3, coef, incr, state);
    EXPECT_EQ (m.get (out, 12), std::vector<float> (12, 7.0f));
    EXPECT_EQ (m.bits (state, 4), stateBefore);

    // Six frames run as one group of four, and outputs 4 and 5 keep the fill value.
    section_mono_ramp (m.image(), in, out, 6, coef, incr, state);
    EXPECT_NE (m.f (out + 3), 7.0f);
    EXPECT_EQ (m.f (out + 4), 7.0f);
    EXPECT_EQ (m.f (out + 5), 7.0f);
}

// Each stereo lane is the mono kernel on that channel, and with tap_x = 0 and
// no increments the stereo section of the base filter.
TEST (SectionRamp, StereoLanesMatchMonoAndPlainSection)
{
    constexpr std::int32_t n = 64;
    TestImage m;
    m.randomise (coef, 16, 11);
    m.randomise (incr, 16, 12, 0.01f);
    m.randomise (state, 4, 13);
    m.randomise (in, 2 * n, 14);
    // The stereo call overwrites the states, and the mono runs below must begin from the same
    // ones.
    const auto initialState = m.get (state, 4);
    section_stereo_ramp (m.image(), in, out, n, coef, incr, state);

    for (std::int32_t lane = 0; lane < 2; ++lane)
    {
        constexpr std::int32_t laneCoef = aux, laneIncr = aux + 10, laneState = aux + 20, laneIn = aux + 100, laneOut = aux + 300;
        for (std::int32_t k = 0; k < 8; ++k)
        {
            // Stereo words are interleaved by lane: word k of the second lane sits at 2 * k + 1.
            m.f (laneCoef + k) = m.f (coef + 2 * k + lane);
            m.f (laneIncr + k) = m.f (incr + 2 * k + lane);
        }
        // The states are stored as both s0, then both s1, so the two states of a lane lie two
        // words apart.
        m.put (laneState, { initialState[static_cast<std::size_t> (lane)], initialState[static_cast<std::size_t> (lane + 2)] });
        for (std::int32_t i = 0; i < n; ++i)
            m.f (laneIn + i) = m.f (in + 2 * i + lane);
        section_mono_ramp (m.image(), laneIn, laneOut, n, laneCoef, laneIncr, laneState);
        for (std::int32_t i = 0; i < n; ++i)
            ASSERT_EQ (bitsOf (m.f (out + 2 * i + lane)), bitsOf (m.f (laneOut + i))) << lane << " " << i;
        EXPECT_EQ (m.f (state + lane), m.f (laneState));
        EXPECT_EQ (m.f (state + lane + 2), m.f (laneState + 1));
    }

    // tap_x = 0, equal lanes, no ramp: the base filter's stereo section on the seven fields.
    TestImage a;
    a.randomise (coef, 16, 15);
    for (std::int32_t k = 0; k < 8; ++k)
        a.f (coef + 2 * k + 1) = a.f (coef + 2 * k);
    a.f (coef) = a.f (coef + 1) = 0.0f;
    a.randomise (in, 2 * n, 16);
    // The base filter's record has no tap_x, so its field k is word k + 1 of the ramped record.
    // Either lane would do as the source, since they were made equal.
    for (std::int32_t k = 0; k < 7; ++k)
        a.f (aux + k) = a.f (coef + 2 * (k + 1));
    section_stereo_ramp (a.image(), in, out, n, coef, incr, state);
    filter_section_stereo (a.image(), in, aux + 100, n, aux, aux + 50);
    // Values are compared here, not bits: adding the zero tap_x product can turn a negative zero
    // into a positive one.
    EXPECT_EQ (a.get (out, 2 * n), a.get (aux + 100, 2 * n));
    EXPECT_EQ (a.get (state, 4), a.get (aux + 50, 4));
}

// A lattice whose rotations are all (cos 1, sin 0) is a delay line: s_{L-1}
// holds the last input, s_0 the one L frames back, so each tap picks one delay.
TEST (LatticeRamp, TapsOfADelayLine)
{
    struct Case { std::uint32_t L; std::int32_t tapWord; std::int32_t delay; };
    // Word 0 taps the input itself. Words 3, 6, 9 and so on have delays L, L - 1, L - 2, and the
    // last tap, at word 3 * L + 1, has delay 0. For L = 5, word 12 gives 5 - 3 = 2 and word 16
    // gives 0.
    const Case cases[] = { { 3, 0, 0 }, { 3, 3, 3 }, { 3, 6, 2 }, { 3, 9, 1 }, { 3, 10, 0 },
                           { 5, 3, 5 }, { 5, 6, 4 }, { 5, 12, 2 }, { 5, 15, 1 }, { 5, 16, 0 } };
    for (const Case& c : cases)
    {
        TestImage m;
        const std::int32_t L = static_cast<std::int32_t> (c.L);
        m.f (coef + 1) = 1.0f; // cos_1
        m.f (coef + 4) = 1.0f; // cos_2
        for (std::int32_t i = 0; i <= L - 3; ++i)
            m.f (coef + 7 + 3 * i) = 1.0f; // cos_{i+3}
        // With one tap at 1 and an impulse at frame 0, the output holds a single 1 at the frame
        // equal to the delay. Sixteen frames outlast the longest delay, 5.
        m.f (coef + c.tapWord) = 1.0f;
        m.f (in) = 1.0f;
        lattice_mono_ramp (m.image(), in, out, 16, coef, incr, state, c.L);

        std::vector<float> expected (16, 0.0f);
        expected[static_cast<std::size_t> (c.delay)] = 1.0f;
        EXPECT_EQ (m.get (out, 16), expected) << "L " << c.L << " word " << c.tapWord;
    }
}

// The record ramps in memory; a word is seen with its new value from its next
// read on, within the same frame when the frame reads it after the advance.
TEST (LatticeRamp, AdvancedWordsTakeEffectAtTheirNextRead)
{
    struct Case { std::int32_t word; std::vector<float> expected; };
    const Case cases[] = {
        { 10, { 1, 1, 1, 2, 2, 2, 2, 3 } }, // t_2: advanced by frame 3 before frame 3 reads it
        { 3, { 1, 1, 2, 2, 2, 2, 3, 3 } },  // tap_v: read by frame 1 before its advance
    };
    for (const Case& c : cases)
    {
        TestImage m;
        // Cosines of 1, with states and input all 1, keep every delayed value at 1, so each output
        // is the tested tap's own value when it is read.
        m.put (coef, { 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0 });
        m.f (coef + c.word) = 1.0f;
        m.f (incr + c.word) = 1.0f;
        m.f (incr + 11) = 0.25f; // ramps only
        m.put (state, { 1, 1, 1 });
        m.put (in, std::vector<float> (8, 1.0f));
        lattice_mono_ramp (m.image(), in, out, 8, coef, incr, state, 3);

        EXPECT_EQ (m.get (out, 8), c.expected) << c.word;
        // Two groups of four frames add the increment twice: 1 + 2 * 1 = 3 here and 2 * 0.25 = 0.5
        // for word 11. Both sums are found in the image because the lattice advances its record in
        // place.
        EXPECT_EQ (m.f (coef + c.word), 3.0f);
        EXPECT_EQ (m.f (coef + 11), 0.5f);
    }
}

TEST (LatticeRamp, OrderTwoWithoutRampIsTheSectionStep)
{
    TestImage m;
    m.randomise (coef, 8, 17);
    m.randomise (state, 2, 18);
    m.randomise (in, 32, 19);
    // Both kernels need the same starting states and each overwrites its own, so the copy is made
    // before either runs.
    m.put (aux, m.get (state, 2));
    section_mono_ramp (m.image(), in, out, 32, coef, incr, state);
    lattice_mono_ramp (m.image(), in, out + 100, 32, coef, incr, aux, 2);
    EXPECT_EQ (m.bits (out + 100, 32), m.bits (out, 32));
    EXPECT_EQ (m.bits (aux, 2), m.bits (state, 2));
}

// Two lanes of order 3 through section_bank equal mono lattices per channel.
TEST (LatticeRamp, TwoLanesEqualMonoLatticesPerChannel)
{
    constexpr std::int32_t n = 32, L = 3;
    TestImage m;
    m.randomise (coef, 8 * L, 20, 0.7f);
    m.randomise (incr, 8 * L, 21, 0.001f);
    m.randomise (state, 2 * L, 22);
    m.randomise (in, 2 * n, 23);
    // Each lattice advances its coefficients in memory, so the lanes get an image of their own.
    TestImage lanes[2];
    for (std::int32_t lane = 0; lane < 2; ++lane)
        for (std::int32_t k = 0; k < 4 * L; ++k)
        {
            lanes[lane].f (coef + k) = m.f (coef + 2 * k + lane);
            lanes[lane].f (incr + k) = m.f (incr + 2 * k + lane);
            if (k < L)
                lanes[lane].f (state + k) = m.f (state + 2 * k + lane);
            // The input does not depend on k, so it is copied during the first pass alone.
            for (std::int32_t i = 0; i < n && k == 0; ++i)
                lanes[lane].f (in + i) = m.f (in + 2 * i + lane);
        }

    // The argument before the order selects the layout: 1 for two interleaved lanes, 0 for a
    // single one.
    section_bank (m.image(), in, out, n, coef, incr, state, 1, L);
    for (std::int32_t lane = 0; lane < 2; ++lane)
    {
        section_bank (lanes[lane].image(), in, out, n, coef, incr, state, 0, L);
        for (std::int32_t i = 0; i < n; ++i)
            ASSERT_EQ (bitsOf (m.f (out + 2 * i + lane)), bitsOf (lanes[lane].f (out + i))) << lane << " " << i;
        // The advanced coefficients must agree too, since a following call would start from them.
        for (std::int32_t k = 0; k < 4 * L; ++k)
            ASSERT_EQ (bitsOf (m.f (coef + 2 * k + lane)), bitsOf (lanes[lane].f (coef + k))) << k;
        for (std::int32_t k = 0; k < L; ++k)
            EXPECT_EQ (bitsOf (m.f (state + 2 * k + lane)), bitsOf (lanes[lane].f (state + k)));
    }
}
} // namespace
} // namespace engine::test
