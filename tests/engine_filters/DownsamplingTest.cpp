/*
 * Checks the downsampling kernel against its own coefficients, a reference filter and a constant
 * signal, for factors 1 to 8 in stereo and mono. Each of these tests builds a fixture whose memory
 * image holds coefficients, configuration, ring and buffers, and passes word offsets into that
 * image to downsample(). The ring carries history from one call to the next, so the blocks of a
 * run must be fed in order. The last test splits interleaved pairs on plain arrays.
 */
#include "ResamplerFixture.h"

#include "engine/Downsampling.h"

#include <gtest/gtest.h>

namespace engine::test
{
namespace
{
// Here u is the decimation factor, c the channels, n the output frames per block, t the
// coefficient count and r the ring length in words, t times c (224 * 2 = 448). A call takes u * c
// * n words and gives c * n.
struct Member { const char* name; std::int32_t u, c, n, t, r; };
// The stored configurations (u 4, 2 and 1, stereo and mono) and eightfold members.
const Member members[] = {
    { "1x stereo", 1, 2, 64, 90, 180 },  { "2x stereo", 2, 2, 64, 112, 224 }, { "4x stereo", 4, 2, 32, 224, 448 },
    { "8x stereo", 8, 2, 16, 128, 256 }, { "1x mono", 1, 1, 64, 90, 90 },     { "2x mono", 2, 1, 64, 112, 112 },
    { "4x mono", 4, 1, 32, 224, 224 },   { "8x mono", 8, 1, 16, 128, 128 },
};

// An impulse in input frame j gives output k = h[T - u + j - u k] / u: at u 4,
// j 0 the block holds h[220], h[216] ... h[96] and the next one h[92] ... h[0].
TEST (Downsampling, ImpulseReadsOutEveryUthCoefficient)
{
    for (const Member& m : members)
        for (std::int32_t j : { 0, m.u - 1 })
        {
            ResamplerFixture fx (m.u, m.c, m.n, m.t, m.r);
            fx.randomise (fx.coefficients, m.t, 1);
            fx.f (fx.input + j * m.c) = 1.0f;
            for (int block = 0; block < 4; ++block)
            {
                downsample (fx.image(), fx.input, fx.output, fx.config);
                for (std::int32_t k = 0; k < m.n; ++k)
                {
                    // An index below 0 means the impulse has left the filter: at u 4, t 224, j 0
                    // output 56 gives -4, so zero is expected from there on.
                    const std::int32_t index = m.t - m.u + j - m.u * (block * m.n + k);
                    const float expected = index >= 0 && index < m.t ? (m.u == 1 ? fx.h (index) : fx.h (index) * (1.0f / static_cast<float> (m.u))) : 0.0f;
                    ASSERT_EQ (bitsOf (fx.f (fx.output + k * m.c)), bitsOf (expected)) << m.name << " j " << j << " block " << block << " k " << k;
                    if (m.c == 2)
                    {
                        ASSERT_EQ (fx.f (fx.output + k * m.c + 1), 0.0f) << m.name;
                    }
                }
                // Only the first block holds the impulse; later output comes from the ring alone.
                fx.put (fx.input, std::vector<float> (static_cast<std::size_t> (m.u * m.c * m.n), 0.0f));
            }
        }
}

// Random blocks against the filter over the whole signal, computed in place
// and into a separate buffer: both give the same bits, and the ring keeps the input.
TEST (Downsampling, MatchesTheDecimatedFilterInPlaceAndApart)
{
    // The second start puts the position eight frames before the ring's end (448 - 16 = 432 for 4x
    // stereo), so the first block has to wrap round.
    for (const Member& m : members)
        for (std::int32_t start : { 0, m.r - 8 * m.c })
        {
            ResamplerFixture apart (m.u, m.c, m.n, m.t, m.r), inPlace (m.u, m.c, m.n, m.t, m.r);
            const std::int32_t words = m.u * m.c * m.n;
            for (ResamplerFixture* fx : { &apart, &inPlace })
            {
                fx->i (fx->config + ResamplerConfig::position) = start;
                fx->randomise (fx->coefficients, m.t, 2, 0.1f);
                fx->keepCoefficients();
            }
            for (int block = 0; block < 5; ++block)
            {
                for (ResamplerFixture* fx : { &apart, &inPlace })
                {
                    fx->randomise (fx->input, words, static_cast<unsigned> (20 + block));
                    // Recorded before the call, because the in-place run overwrites the start of
                    // its input.
                    fx->recordInput (words);
                }
                downsample (apart.image(), apart.input, apart.output, apart.config);
                downsample (inPlace.image(), inPlace.input, inPlace.input, inPlace.config);

                ASSERT_EQ (inPlace.bits (inPlace.input, m.c * m.n), apart.bits (apart.output, m.c * m.n)) << m.name;
                ASSERT_EQ (inPlace.bits (inPlace.config, 8 + m.r), apart.bits (apart.config, 8 + m.r)) << m.name;
                for (std::int32_t k = 0; k < m.n; ++k)
                    for (std::int32_t c = 0; c < m.c; ++c)
                        ASSERT_NEAR (apart.f (apart.output + k * m.c + c), apart.decimated (k, c), 2e-6)
                            << m.name << " start " << start << " block " << block << " frame " << k;
            }
        }
}

TEST (Downsampling, ConstantInputGivesUnityOutput)
{
    for (const Member& m : members)
    {
        ResamplerFixture fx (m.u, m.c, m.n, m.t, m.r);
        fx.unityPhases();
        // Two blocks bring 128 input frames at 1x, more than the 90 coefficients, and 256 at 4x,
        // more than 224. The third block therefore has full history from its first output.
        for (int block = 0; block < 3; ++block)
        {
            fx.put (fx.input, std::vector<float> (static_cast<std::size_t> (m.u * m.c * m.n), 1.0f));
            downsample (fx.image(), fx.input, fx.input, fx.config);
        }
        for (std::int32_t w = 0; w < m.c * m.n; ++w)
            ASSERT_NEAR (fx.f (fx.input + w), 1.0f, 1e-6f) << m.name << " word " << w;
    }
}

TEST (Downsampling, DeinterleavePairs)
{
    // The odd count of 17 pairs takes 34 floats; the spare element at the end of left and right
    // reveals a write too many.
    std::vector<float> source (36, -1.0f), left (18, 9.0f), right (18, 9.0f);
    for (int w = 0; w < 34; ++w)
        source[static_cast<std::size_t> (w)] = static_cast<float> (w);
    deinterleave_pairs (source.data(), left.data(), right.data(), 17);
    for (int i = 0; i < 17; ++i)
    {
        EXPECT_EQ (left[static_cast<std::size_t> (i)], static_cast<float> (2 * i));
        EXPECT_EQ (right[static_cast<std::size_t> (i)], static_cast<float> (2 * i + 1));
    }
    EXPECT_EQ (left[17], 9.0f);
    EXPECT_EQ (right[17], 9.0f);
    deinterleave_pairs (source.data(), left.data(), right.data(), 0);
    EXPECT_EQ (left[0], 0.0f);
}
} // namespace
} // namespace engine::test
