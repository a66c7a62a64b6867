/*
 * Checks upsample in three ways: an impulse must return the coefficients exactly, random blocks
 * must match a reference computed over the whole signal, and a constant must come out unchanged
 * once the history has filled. The tests run several blocks through one record, so the ring has to
 * carry the signal from call to call.
 */
#include "ResamplerFixture.h"

#include "engine/Upsampling.h"

#include <gtest/gtest.h>

namespace engine::test
{
namespace
{
// Each output phase has t / u coefficients: 56 for the twofold and fourfold members, 16 for the
// eightfold ones.
struct Member { const char* name; std::int32_t u, c, n, t, r; };
// The stored configurations (u 4 and 2, stereo and mono) and eightfold members.
const Member members[] = {
    { "2x stereo", 2, 2, 64, 112, 116 }, { "4x stereo", 4, 2, 32, 224, 116 }, { "8x stereo", 8, 2, 16, 128, 36 },
    { "2x mono", 2, 1, 64, 112, 60 },    { "4x mono", 4, 1, 32, 224, 60 },    { "8x mono", 8, 1, 16, 128, 20 },
};

// A unit impulse in the left channel reads the coefficients out in order, across
// the block boundary; the right channel stays silent.
TEST (Upsampling, ImpulseReadsOutTheCoefficients)
{
    for (const Member& m : members)
    {
        ResamplerFixture fx (m.u, m.c, m.n, m.t, m.r);
        fx.randomise (fx.coefficients, m.t, 1);
        fx.f (fx.input) = 1.0f;
        const std::int32_t outFrames = m.u * m.n;
        std::vector<float> left, right;
        for (int block = 0; block < 3; ++block)
        {
            upsample (fx.image(), fx.input, fx.output, fx.config);
            for (std::int32_t k = 0; k < outFrames; ++k)
            {
                left.push_back (fx.f (fx.output + k * m.c));
                if (m.c == 2)
                    right.push_back (fx.f (fx.output + k * m.c + 1));
            }
            // The impulse belongs to the first block alone; what comes out later is read from the
            // ring. The fourfold members need that, with 224 coefficients but 4 * 32 = 128 output
            // frames per block.
            fx.f (fx.input) = 0.0f;
        }
        for (std::int32_t k = 0; k < 3 * outFrames; ++k)
            ASSERT_EQ (bitsOf (left[static_cast<std::size_t> (k)]), bitsOf (k < m.t ? fx.h (k) : 0.0f)) << m.name << " frame " << k;
        EXPECT_EQ (right, std::vector<float> (right.size(), 0.0f)) << m.name;
    }
}

// Random blocks against the convolution of the whole signal, with the ring
// starting at positions whose history wraps.
TEST (Upsampling, MatchesTheZeroStuffedFilterOverManyBlocks)
{
    for (const Member& m : members)
        for (std::int32_t start : { 0, 4, m.r - 16, m.r - 2 })
        {
            // The ring starts silent, so the starting position must not change the output, only
            // where the history wraps.
            ResamplerFixture fx (m.u, m.c, m.n, m.t, m.r);
            fx.i (fx.config + ResamplerConfig::position) = start;
            fx.randomise (fx.coefficients, m.t, 2);
            fx.keepCoefficients();
            for (int block = 0; block < 6; ++block)
            {
                fx.randomise (fx.input, m.c * m.n, static_cast<unsigned> (10 + block));
                // The block has to be recorded before `interpolated` is asked about its frames.
                fx.recordInput (m.c * m.n);
                upsample (fx.image(), fx.input, fx.output, fx.config);
                // k counts from the start of the current block, not of the signal.
                for (std::int32_t k = 0; k < m.u * m.n; ++k)
                    for (std::int32_t c = 0; c < m.c; ++c)
                        ASSERT_NEAR (fx.f (fx.output + k * m.c + c), fx.interpolated (k, c), 2e-5)
                            << m.name << " start " << start << " block " << block << " frame " << k;
            }
        }
}

TEST (Upsampling, ConstantInputGivesUnityOutput)
{
    for (const Member& m : members)
    {
        ResamplerFixture fx (m.u, m.c, m.n, m.t, m.r);
        fx.unityPhases();
        fx.put (fx.input, std::vector<float> (static_cast<std::size_t> (m.c * m.n), 1.0f));
        for (int block = 0; block < 3; ++block)
            upsample (fx.image(), fx.input, fx.output, fx.config);
        // Only the third block's output is still there to check. By then at least 64 frames have
        // gone in for the members with 56 coefficients per phase, so no zeros from the empty ring
        // remain under the filter.
        for (std::int32_t w = 0; w < m.u * m.c * m.n; ++w)
            ASSERT_NEAR (fx.f (fx.output + w), 1.0f, 1e-6f) << m.name << " word " << w;
    }
}
} // namespace
} // namespace engine::test
