/*
 * Tests the ramped filter kernels and the word copying helpers on a TestImage, where coefficients,
 * increments, state and signals sit at fixed word offsets. Where two runs must agree, bits are
 * compared: a cascade with two single sections, a stereo run with two mono runs, and in-place work
 * with separate buffers. Seeded random fills give two images the same starting data, so a
 * difference comes from the kernels. The biquad is also checked against an impulse response worked
 * out by hand.
 */
#include "FilterTestImage.h"

#include "engine/FilterBankKernels.h"
#include "engine/SectionKernels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine::test
{
namespace
{
// Word offsets into the image, spaced so that the ranges used here do not overlap: the longest
// signal is 128 words, and coefficients and increments take at most 32 words each.
constexpr std::int32_t coef = 100, incr = 200, state = 300, in = 1000, out = 2000, mid = 2500;

// Both sections ramp on the same schedule and only feed forward, so the cascade
// equals section 1 over the block followed by section 2 over its output.
TEST (CascadeRamp, EqualsTwoSectionsInSeries)
{
    for (std::int32_t stride : { 8, 9 })
    {
        TestImage m;
        m.randomise (coef, stride + 8, 1);
        m.randomise (incr, stride + 8, 2, 0.01f);
        m.randomise (state, 4, 3);
        m.randomise (in, 128, 4);
        // Copies the starting state before the first run changes it. Words 0 and 1 belong to the
        // first section, 2 and 3 to the second, hence state + 12 below.
        m.put (state + 10, m.get (state, 4));

        cascade_mono_ramp (m.image(), in, out, 128, coef, incr, state, stride);
        section_mono_ramp (m.image(), in, mid, 128, coef, incr, state + 10);
        section_mono_ramp (m.image(), mid, mid, 128, coef + stride, incr + stride, state + 12);

        EXPECT_EQ (m.bits (out, 128), m.bits (mid, 128)) << stride;
        EXPECT_EQ (m.bits (state, 4), m.bits (state + 10, 4)) << stride;
    }
}

TEST (CascadeRamp, InPlaceAndTrailingSamples)
{
    TestImage a, b;
    for (TestImage* m : { &a, &b })
    {
        m->randomise (coef, 16, 5);
        m->randomise (incr, 16, 6, 0.01f);
        m->randomise (in, 70, 7);
        // 70 samples are 17 groups of four and two left over. The kernel must leave samples 68 and
        // 69 of the output alone, so the marker 5 is placed there.
        m->f (out + 68) = m->f (out + 69) = 5.0f;
        m->f (in + 68) = m->f (in + 69) = 5.0f;
    }
    cascade_mono_ramp (a.image(), in, out, 70, coef, incr, state, 8);
    cascade_mono_ramp (b.image(), in, in, 70, coef, incr, state, 8);
    EXPECT_EQ (b.bits (in, 68), a.bits (out, 68));
    EXPECT_EQ (a.f (out + 68), 5.0f);
    EXPECT_EQ (b.f (in + 69), 5.0f);
}

TEST (BiquadRamp, HandComputedImpulseResponse)
{
    // b0 1, b1 0.5, b2 0.25, a1 -0.5, a2 0.25, worked through the recurrence by hand.
    TestImage m;
    // Word 0 takes no part in the recurrence, so 99 must not show. With y = b0 x + b1 x1 + b2 x2 -
    // a1 y1 - a2 y2, sample 1 is 0.5 + 0.5 = 1 and sample 2 is 0.25 + 0.5 - 0.25 = 0.5.
    m.put (coef, { 99.0f, 1.0f, 0.5f, 0.25f, -0.5f, 0.25f });
    m.f (in) = 1.0f;
    biquad_mono_ramp (m.image(), in, out, 8, coef, incr, state);
    EXPECT_EQ (m.get (out, 8), (std::vector<float> { 1.0f, 1.0f, 0.5f, 0.0f, -0.125f, -0.0625f, 0.0f, 0.015625f }));

    // Unity b0 copies the input and leaves the state at rest.
    TestImage u;
    u.put (coef, { 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f });
    u.randomise (in, 16, 8);
    biquad_mono_ramp (u.image(), in, out, 16, coef, incr, state);
    EXPECT_EQ (u.get (out, 16), u.get (in, 16));
    EXPECT_EQ (u.get (state, 2), std::vector<float> (2, 0.0f));
}

// After frame k of each group: b0 (k 0), b1 (1), b2 and a1 (2), a2 (3). A word
// that only feeds the state shows in the output as the state reaches y.
TEST (BiquadRamp, IncrementsTakeEffectAfterTheirFrame)
{
    struct Case { std::int32_t word; std::int32_t firstChanged; };
    // Word 2 (b1) is raised after frame 1, first feeds the state in frame 2 and reaches the output
    // in frame 3. Word 3 (b2) passes through both state words, so its change after frame 2 arrives
    // in frame 5.
    const Case cases[] = { { 1, 1 }, { 2, 3 }, { 3, 5 }, { 4, 4 }, { 5, 6 } };
    for (const Case& c : cases)
    {
        TestImage still, moving;
        for (TestImage* m : { &still, &moving })
        {
            m->randomise (coef, 6, 9, 0.5f);
            m->randomise (in, 8, 10);
        }
        moving.f (incr + c.word) = 0.25f;
        biquad_mono_ramp (still.image(), in, out, 8, coef, incr, state);
        biquad_mono_ramp (moving.image(), in, out, 8, coef, incr, state);
        EXPECT_EQ (moving.bits (out, c.firstChanged), still.bits (out, c.firstChanged)) << c.word;
        EXPECT_NE (moving.f (out + c.firstChanged), still.f (out + c.firstChanged)) << c.word;
    }
}

TEST (BiquadRamp, StereoLanesEqualMonoRuns)
{
    constexpr std::int32_t n = 32;
    TestImage m;
    m.randomise (coef, 12, 11, 0.5f);
    m.randomise (incr, 12, 12, 0.01f);
    m.randomise (state, 4, 13);
    m.randomise (in, 2 * n, 14);
    const auto initial = m.get (state, 4);
    biquad_stereo_ramp (m.image(), in, out, n, coef, incr, state);

    for (std::int32_t lane = 0; lane < 2; ++lane)
    {
        TestImage one;
        for (std::int32_t k = 0; k < 6; ++k)
        {
            // Lanes are interleaved word by word: coefficient k of a lane sits at 2k + lane. This
            // reads the image after the stereo run and so relies on the kernel leaving
            // coefficients, increments and input unchanged.
            one.f (coef + k) = m.f (coef + 2 * k + lane);
            one.f (incr + k) = m.f (incr + 2 * k + lane);
        }
        one.put (state, { initial[static_cast<std::size_t> (lane)], initial[static_cast<std::size_t> (lane + 2)] });
        for (std::int32_t i = 0; i < n; ++i)
            one.f (in + i) = m.f (in + 2 * i + lane);
        biquad_mono_ramp (one.image(), in, out, n, coef, incr, state);
        for (std::int32_t i = 0; i < n; ++i)
            ASSERT_EQ (bitsOf (m.f (out + 2 * i + lane)), bitsOf (one.f (out + i)));
        EXPECT_EQ (m.f (state + lane), one.f (state));
        EXPECT_EQ (m.f (state + lane + 2), one.f (state + 1));
    }

    // Fewer than four frames: nothing written, state kept.
    const auto stateNow = m.bits (state, 4);
    m.f (out) = 3.0f;
    biquad_stereo_ramp (m.image(), in, out, 3, coef, incr, state);
    EXPECT_EQ (m.f (out), 3.0f);
    EXPECT_EQ (m.bits (state, 4), stateNow);
}

TEST (WordMovers, CopyExactWordsAndNothingMore)
{
    TestImage m;
    constexpr std::int32_t src = 10, other = 20, dst = 40;
    // Set as an integer, because moving a NaN through a float may change its bits.
    m.i (src) = 0x7FC12345;              // NaN with a payload
    m.f (src + 1) = -0.0f;
    m.f (src + 2) = 1.5f;
    m.put (other, { 2.0f, 3.0f, 4.0f });
    // Nine words from 39 to 47; the six written by the first call fill 40 to 45, so 39 and 46 act
    // as guards.
    m.put (dst - 1, std::vector<float> (9, 9.0f));

    duplicate_words (m.image(), src, dst, 3);
    EXPECT_EQ (m.bits (dst - 1, 8), (std::vector<std::uint32_t> { bitsOf (9.0f), 0x7FC12345u, 0x7FC12345u, 0x80000000u,
                                                                  0x80000000u, bitsOf (1.5f), bitsOf (1.5f), bitsOf (9.0f) }));

    interleave_words (m.image(), src, other, dst, 2);
    EXPECT_EQ (m.bits (dst, 4), (std::vector<std::uint32_t> { 0x7FC12345u, bitsOf (2.0f), 0x80000000u, bitsOf (3.0f) }));
    const auto before = m.bits (0, 100);
    interleave_words (m.image(), src, other, dst, 0);
    EXPECT_EQ (m.bits (0, 100), before);

    EngineWord value;
    value.i = 0x7F800001;
    // The end offset is exclusive, so equal offsets fill nothing, while dst + 2 fills two words
    // and leaves the -0 that the interleave put at dst + 2.
    fill_words (m.image(), dst, dst, value);
    EXPECT_EQ (m.bits (0, 100), before);
    fill_words (m.image(), dst, dst + 2, value);
    EXPECT_EQ (m.bits (dst - 1, 4), (std::vector<std::uint32_t> { bitsOf (9.0f), 0x7F800001u, 0x7F800001u, 0x80000000u }));
}
} // namespace
} // namespace engine::test

namespace engine::test
{
namespace
{
// The bank filters in place: every ramp kernel gives the same bits in place as
// into a separate buffer.
TEST (RampKernels, InPlaceEqualsSeparateBuffers)
{
    using Kernel = void (*) (TestImage&, std::int32_t from, std::int32_t to);
    // Here words counts floats, not frames: 64 stereo frames make 128. The captureless lambdas
    // convert to the plain function pointer, so each row can hide its kernel's own arguments.
    struct Case { const char* name; std::int32_t words; Kernel run; };
    const Case cases[] = {
        { "section stereo", 128, [] (TestImage& m, std::int32_t a, std::int32_t b) { section_stereo_ramp (m.image(), a, b, 64, coef, incr, state); } },
        { "section mono", 64, [] (TestImage& m, std::int32_t a, std::int32_t b) { section_mono_ramp (m.image(), a, b, 64, coef, incr, state); } },
        { "lattice lanes", 128, [] (TestImage& m, std::int32_t a, std::int32_t b) { section_bank (m.image(), a, b, 64, coef, incr, state, 1, 4); } },
        { "cascade", 64, [] (TestImage& m, std::int32_t a, std::int32_t b) { cascade_mono_ramp (m.image(), a, b, 64, coef, incr, state, 8); } },
        { "biquad stereo", 128, [] (TestImage& m, std::int32_t a, std::int32_t b) { biquad_stereo_ramp (m.image(), a, b, 64, coef, incr, state); } },
        { "biquad mono", 64, [] (TestImage& m, std::int32_t a, std::int32_t b) { biquad_mono_ramp (m.image(), a, b, 64, coef, incr, state); } },
    };
    for (const Case& c : cases)
    {
        TestImage apart, inPlace;
        for (TestImage* m : { &apart, &inPlace })
        {
            m->randomise (coef, 32, 1, 0.6f);
            m->randomise (incr, 32, 2, 0.001f);
            m->randomise (state, 8, 3);
            m->randomise (in, c.words, 4);
        }
        // Both images were filled with the same seeds. State and coefficients are compared as
        // well, because a matching block could still leave the next one different.
        c.run (apart, in, out);
        c.run (inPlace, in, in);
        EXPECT_EQ (inPlace.bits (in, c.words), apart.bits (out, c.words)) << c.name;
        EXPECT_EQ (inPlace.bits (state, 8), apart.bits (state, 8)) << c.name;
        EXPECT_EQ (inPlace.bits (coef, 32), apart.bits (coef, 32)) << c.name;
    }
}
} // namespace
} // namespace engine::test
