/*
 * Checks the stream kernels with exact float comparisons, so the expected gains are built with the
 * same order of additions as in the kernels. Output buffers are filled with 99 where a test must
 * tell samples that a kernel leaves alone from those it writes. In-place calls are compared with
 * separate buffers or with a copy of the input.
 */
#include "engine/StreamKernels.h"

#include <gtest/gtest.h>

#include <array>

using namespace engine;

namespace
{
// Ramps accumulate by repeated addition: the reference does the same.
float accumulate (float start, float step, int times)
{
    float g = start;
    for (int k = 0; k < times; ++k)
        g = g + step;
    return g;
}
} // namespace

TEST (InterleaveGainRamp, HoldsTheGainForTwoFramesAndLeavesAnOddLastFrame)
{
    const float a[] = { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f };
    const float b[] = { -1.0f, -2.0f, -3.0f, -4.0f, -5.0f };
    std::array<float, 10> out;
    out.fill (99.0f);
    const float gain = 0.7f, step = 0.01f;
    interleave_gain_ramp (a, b, out.data(), gain, step, 5);

    // The gain moves once per pair of frames, by the step added to itself first: 0.7 + 0.02 gives
    // about 0.72 for frames 2 and 3. Frame 4 has no partner, so out[8] and out[9] keep 99.
    const float g1 = gain + (step + step);
    const float expected[] = { 1 * gain, -1 * gain, 2 * gain, -2 * gain, 3 * g1, -3 * g1, 4 * g1, -4 * g1, 99, 99 };
    for (size_t k = 0; k < 10; ++k)
        EXPECT_EQ (out[k], expected[k]) << k;

    interleave_gain_ramp (a, b, out.data(), 1.0f, 0.0f, 1);
    // One frame is not a full pair, so out[0] keeps 0.7 from the first call although this call
    // passes a gain of 1.
    EXPECT_EQ (out[0], 1 * gain);

    // inA == inB doubles every sample into a frame.
    interleave_gain_ramp (a, a, out.data(), 1.0f, 0.0f, 4);
    const float doubled[] = { 1, 1, 2, 2, 3, 3, 4, 4 };
    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ (out[k], doubled[k]);
}

TEST (DeinterleaveGainRamp, SplitsFramesInPlaceAsIntoSeparateBuffers)
{
    std::array<float, 16> in;
    for (size_t k = 0; k < in.size(); ++k)
        in[k] = 0.37f * (float) k - 1.0f;
    std::array<float, 8> left, right, right2;
    deinterleave_gain_ramp (in.data(), left.data(), right.data(), 0.5f, 0.125f, 8);

    // Frame 7 belongs to the fourth pair, reached after three doubled steps: 0.5 + 3 * 0.25 =
    // 1.25.
    const float g3 = accumulate (0.5f, 0.25f, 3);
    EXPECT_EQ (left[7], in[14] * g3);
    EXPECT_EQ (right[7], in[15] * g3);
    EXPECT_EQ (left[0], in[0] * 0.5f);

    auto inPlace = in;
    // The left output overwrites the start of the input. Frame i is read at 2i and 2i + 1 and its
    // left sample goes to i, so working forwards loses no unread input.
    deinterleave_gain_ramp (inPlace.data(), inPlace.data(), right2.data(), 0.5f, 0.125f, 8);
    for (size_t k = 0; k < 8; ++k)
    {
        EXPECT_EQ (inPlace[k], left[k]);
        EXPECT_EQ (right2[k], right[k]);
    }
}

TEST (GainRampStereo, StepsAfterEveryFrameAndIgnoresEmptyCounts)
{
    std::array<float, 8> buffer { 1, 2, 3, 4, 5, 6, 7, 8 };
    auto untouched = buffer;
    gain_ramp_stereo (buffer.data(), buffer.data(), 0, 2.0f, 1.0f, 2.0f, 1.0f);
    gain_ramp_stereo (buffer.data(), buffer.data(), -3, 2.0f, 1.0f, 2.0f, 1.0f);
    EXPECT_EQ (buffer, untouched);

    const float gl = 0.3f, sl = 0.1f, gr = -1.0f, sr = 0.05f;
    gain_ramp_stereo (buffer.data(), buffer.data(), 4, gl, sl, gr, sr);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (buffer[(size_t) (2 * i)], untouched[(size_t) (2 * i)] * accumulate (gl, sl, i));
        EXPECT_EQ (buffer[(size_t) (2 * i + 1)], untouched[(size_t) (2 * i + 1)] * accumulate (gr, sr, i));
    }
}

TEST (CrossfadeRamp, AdvancesHalfAStepPerPairAndAlwaysWritesThePair)
{
    std::array<float, 8> a { 1, 2, 3, 4, 5, 6, 7, 8 };
    std::array<float, 8> b { -8, -7, -6, -5, -4, -3, -2, -1 };
    std::array<float, 8> out;

    // Count 0 and 1 still write the first two words; count 2 never steps.
    for (int n : { 0, 1, 2 })
    {
        out.fill (99.0f);
        crossfade_ramp (a.data(), b.data(), out.data(), 0.25f, 1.0f, 0.75f, 1.0f, n);
        EXPECT_EQ (out[0], 1 * 0.25f + -8 * 0.75f) << n;
        EXPECT_EQ (out[1], 2 * 0.25f + -7 * 0.75f) << n;
        EXPECT_EQ (out[2], 99.0f) << n;
    }

    // An odd count leaves its last word.
    out.fill (99.0f);
    crossfade_ramp (a.data(), b.data(), out.data(), 0.2f, 0.1f, 0.8f, -0.1f, 7);
    EXPECT_EQ (out[6], 99.0f);
    // Seven words hold three pairs, and word 5 sits in the third, after two half steps: 0.2 + 2 *
    // 0.05 = 0.3 for a, 0.8 - 2 * 0.05 = 0.7 for b.
    const float ga = accumulate (0.2f, 0.05f, 2), gb = accumulate (0.8f, -0.05f, 2);
    EXPECT_EQ (out[5], a[5] * ga + b[5] * gb);

    // Weights (1, 0) and (0, 1) reproduce one input exactly, in place too.
    auto inPlace = a;
    crossfade_ramp (inPlace.data(), b.data(), inPlace.data(), 1.0f, 0.0f, 0.0f, 0.0f, 8);
    EXPECT_EQ (inPlace, a);
    crossfade_ramp (a.data(), b.data(), out.data(), 0.0f, 0.0f, 1.0f, 0.0f, 8);
    EXPECT_EQ (out, b);
}
