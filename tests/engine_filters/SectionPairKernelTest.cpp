/*
 * Draws random lanes and samples, sends them through ramp_stereo_pair and through two chained
 * ramp_stereo calls, and compares what the two paths leave behind by bit pattern. The kernels
 * change the lanes they are given, so each path works on its own copy, taken before either runs.
 */
#include "engine/SectionPairKernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

// Two ramped stereo sections in one interleaved pass against two ramp_stereo
// passes: the same output words, states and advanced coefficients, in place and
// into separate words, for frame counts with and without a partial group.
namespace engine::test
{
namespace
{
// Comparing patterns tells 0 from -0, which == on floats does not.
std::uint32_t bits (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, 4);
    return b;
}

RampedSectionLane randomLane (std::mt19937& rng)
{
    std::uniform_real_distribution<float> coefficient (-0.7f, 0.7f), increment (-0.001f, 0.001f), state (-1.0f, 1.0f);
    RampedSectionLane lane;
    for (int j = 0; j < BankSectionCoefficients::size; ++j)
    {
        lane.c[j] = coefficient (rng);
        lane.d[j] = increment (rng);
    }
    lane.s0 = state (rng);
    lane.s1 = state (rng);
    return lane;
}

void expectSameLane (const RampedSectionLane& a, const RampedSectionLane& b, const char* which)
{
    // After a run c holds the advanced values, so this checks the ramp as well as the filter.
    for (int j = 0; j < BankSectionCoefficients::size; ++j)
        EXPECT_EQ (bits (a.c[j]), bits (b.c[j])) << which << " coefficient " << j;
    EXPECT_EQ (bits (a.s0), bits (b.s0)) << which;
    EXPECT_EQ (bits (a.s1), bits (b.s1)) << which;
}
} // namespace

TEST (SectionPairKernel, EqualsTwoPassesOfOneSection)
{
    // 0 and 3 contain no whole group of four, 5 is 4 + 1, and 31 is 7 * 4 + 3.
    for (const std::int32_t n : { 0, 3, 4, 5, 8, 31, 128 })
    {
        for (const bool inPlace : { true, false })
        {
            SCOPED_TRACE (testing::Message() << n << " frames" << (inPlace ? ", in place" : ""));
            // The seed depends on n alone, so the in-place and the separate run get the same data.
            std::mt19937 rng (static_cast<unsigned> (n) + 1u);
            RampedSectionLane lanes[4];
            for (auto& lane : lanes)
                lane = randomLane (rng);
            RampedSectionLane twice[4] = { lanes[0], lanes[1], lanes[2], lanes[3] };

            std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
            // The two words past the last frame let the comparison below reach beyond the end, and
            // they keep the buffers non-empty for 0 frames.
            std::vector<float> input (static_cast<std::size_t> (2 * n + 2));
            for (auto& x : input)
                x = sample (rng);
            std::vector<float> paired = input, passes = input;
            std::vector<float> pairedOut (input.size(), 9.0f), passesOut (input.size(), 9.0f);
            float* pairedY = inPlace ? paired.data() : pairedOut.data();
            float* passesY = inPlace ? passes.data() : passesOut.data();

            ramp_stereo_pair (paired.data(), pairedY, n, lanes[0], lanes[1], lanes[2], lanes[3]);
            ramp_stereo (passes.data(), passesY, n, twice[0], twice[1]);
            // The second section must read the first one's output, so it works in place on passesY
            // even when input and output are apart.
            ramp_stereo (passesY, passesY, n, twice[2], twice[3]);

            for (std::size_t w = 0; w < input.size(); ++w)
                ASSERT_EQ (bits (pairedY[w]), bits (passesY[w])) << "word " << w;
            EXPECT_EQ (paired, passes); // the input words too, when apart
            const char* names[4] = { "first left", "first right", "second left", "second right" };
            for (int l = 0; l < 4; ++l)
                expectSameLane (lanes[l], twice[l], names[l]);
        }
    }
}
} // namespace engine::test
