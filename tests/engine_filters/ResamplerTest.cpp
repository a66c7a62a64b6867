/*
 * Runs upsample and downsample on records held in an image and checks what they do to memory
 * around the filtering: where the ring position lands, which record words stay put and how history
 * passes from one call to the next. Word 1 of a record is the position, and in these fixtures the
 * ring begins eight words after the record. A conversion takes its history from the ring, stores
 * its input there and moves the position on modulo the ring length. The ring readers are also
 * called directly, without that last step.
 */
#include "ResamplerFixture.h"

#include <gtest/gtest.h>

namespace engine::test
{
namespace
{
namespace rc = ResamplerConfig;

TEST (Resampler, RingPositionsOverSeveralBlocks)
{
    // The position moves by the input words of a block, modulo the ring length r. Downsampling
    // takes u * c * n words: 4 * 2 * 32 = 256 into 448 gives 256, then 512 - 448 = 64. Upsampling
    // takes c * n: 64 into 116 gives 64, then 128 - 116 = 12.
    struct Case { const char* name; bool up; std::int32_t u, c, n, t, r; std::vector<std::int32_t> positions; };
    const Case cases[] = {
        { "record 3, u 4, stereo", false, 4, 2, 32, 224, 448, { 256, 64, 320, 128 } },
        { "record 3, u 2, stereo", false, 2, 2, 64, 112, 224, { 32, 64 } },
        { "record 1, u 4, stereo", true, 4, 2, 32, 224, 116, { 64, 12, 76 } },
        { "record 1, u 1, mono", false, 1, 1, 64, 90, 90, { 64, 38, 12 } },
    };
    for (const Case& c : cases)
    {
        ResamplerFixture fx (c.u, c.c, c.n, c.t, c.r);
        fx.randomise (fx.coefficients, c.t, 1);
        // Word 1 is left out of both snapshots because the position is the one record word that
        // may change.
        const auto other = fx.bits (fx.config + 2, 6);
        const std::int32_t data = fx.i (fx.config);
        for (std::int32_t expected : c.positions)
        {
            fx.randomise (fx.input, c.u * c.c * c.n, static_cast<unsigned> (expected));
            (c.up ? upsample : downsample) (fx.image(), fx.input, fx.output, fx.config);
            EXPECT_EQ (fx.position(), expected) << c.name;
        }
        EXPECT_EQ (fx.i (fx.config), data) << c.name;
        EXPECT_EQ (fx.bits (fx.config + 2, 6), other) << c.name;
    }
}

// Factors without a kernel convert nothing but still move the position on.
TEST (Resampler, FactorsWithoutKernelOnlyAdvance)
{
    struct Case { bool up; std::int32_t u, c, expected; };
    // The advance still depends on the direction: 3 * 2 * 32 = 192 words for downsampling, 2 * 32
    // = 64 for upsampling whatever the factor, and 0 for a downsampling factor of 0. A ring of
    // 1000 words is longer than any of these, so nothing wraps.
    const Case cases[] = { { true, 1, 2, 64 }, { true, 3, 2, 64 }, { true, 3, 1, 32 }, { false, 3, 2, 192 }, { false, 0, 2, 0 } };
    for (const Case& c : cases)
    {
        ResamplerFixture fx (c.u, c.c, 32, 48, 1000);
        fx.randomise (fx.input, 256, 2);
        fx.put (fx.output, std::vector<float> (512, 5.0f));
        (c.up ? upsample : downsample) (fx.image(), fx.input, fx.output, fx.config);
        EXPECT_EQ (fx.position(), c.expected);
        EXPECT_EQ (fx.get (fx.output, 512), std::vector<float> (512, 5.0f));
        // The position has passed over ring words that the input was never copied into.
        EXPECT_EQ (fx.get (fx.config + 8, 1000), std::vector<float> (1000, 0.0f));
    }
}

TEST (Resampler, AnyNonZeroChannelWordMeansStereo)
{
    for (bool up : { true, false })
    {
        ResamplerFixture one (up ? 4 : 2, 2, 32, up ? 224 : 112, up ? 116 : 224);
        ResamplerFixture five (up ? 4 : 2, 2, 32, up ? 224 : 112, up ? 116 : 224);
        // Taken as a count, 5 would mean six channels and move the upsampling position by 192
        // words, to 76 in a ring of 116, instead of by 64. The comparison of the position words
        // below would show that.
        five.i (five.config + rc::channels_minus_one) = 5;
        for (ResamplerFixture* fx : { &one, &five })
        {
            fx->randomise (fx->coefficients, 224, 3);
            fx->randomise (fx->input, 256, 4);
            (up ? upsample : downsample) (fx->image(), fx->input, fx->output, fx->config);
        }
        EXPECT_EQ (five.bits (five.output, 256), one.bits (one.output, 256));
        EXPECT_EQ (five.bits (five.config + 1, 1), one.bits (one.config + 1, 1));
    }
}

TEST (Resampler, ZeroFrameLengthChangesNothing)
{
    for (bool up : { true, false })
    {
        ResamplerFixture fx (2, 2, 0, 112, 224);
        fx.randomise (fx.config + 8, 224, 5);
        fx.i (fx.config + rc::position) = 10;
        fx.put (fx.output, std::vector<float> (64, 5.0f));
        // Eight record words and 224 ring words make 232, so the snapshot covers the position and
        // the history together.
        const auto before = fx.bits (fx.config, 232);
        (up ? upsample : downsample) (fx.image(), fx.input, fx.output, fx.config);
        EXPECT_EQ (fx.bits (fx.config, 232), before);
        EXPECT_EQ (fx.get (fx.output, 64), std::vector<float> (64, 5.0f));
    }
}

// The window is the ring in time order without its `step` oldest words, then
// the input; afterwards the ring holds the newest R words from the position on.
TEST (RingHistory, WindowAndRingAcrossWrapsAndOverfills)
{
    using Reader = bool (*) (Image, std::int32_t, std::int32_t, float*);
    // `step` is the number of words per frame and belongs to the reader, not to the record, which
    // is set up as mono with factor 1 in every case.
    struct Case { Reader read; std::int32_t step, ring, position, frames; };
    const Case cases[] = {
        { read_ring_history_1, 1, 60, 0, 32 },  { read_ring_history_1, 1, 60, 59, 32 },
        { read_ring_history_2, 2, 116, 0, 32 }, { read_ring_history_2, 2, 116, 114, 32 },
        { read_ring_history_2, 2, 116, 100, 64 }, // 128 words into 116
        { read_ring_history_4, 4, 224, 200, 64 }, // 256 words into 224
        { read_ring_history_4, 4, 448, 444, 32 },
    };
    for (const Case& c : cases)
    {
        ResamplerFixture fx (1, 1, c.frames, 1, c.ring);
        fx.i (fx.config + rc::position) = c.position;
        const std::int32_t n = c.step * c.frames;
        // Ring words count up from 1000 and input words down from -1, so a misplaced value tells
        // where it came from.
        for (std::int32_t w = 0; w < c.ring; ++w)
            fx.f (fx.config + 8 + w) = static_cast<float> (1000 + w);
        for (std::int32_t w = 0; w < n; ++w)
            fx.f (fx.input + w) = static_cast<float> (-1 - w);

        std::vector<float> timeOrder;
        for (std::int32_t w = 0; w < c.ring; ++w)
            timeOrder.push_back (fx.f (fx.config + 8 + (c.position + w) % c.ring));
        std::vector<float> expectedWindow (timeOrder.begin() + c.step, timeOrder.end());
        std::vector<float> expectedRing = fx.get (fx.config + 8, c.ring);
        // Writing in signal order lets later words win when the input is longer than the ring.
        // With 128 words into 116 from position 100, words 0 and 116 both land in slot 100 and
        // word 116 stays. The window keeps all 128.
        for (std::int32_t w = 0; w < n; ++w)
        {
            expectedWindow.push_back (fx.f (fx.input + w));
            expectedRing[static_cast<std::size_t> ((c.position + w) % c.ring)] = fx.f (fx.input + w);
        }

        std::vector<float> window (resamplerWindowWords, 0.0f);
        const auto record = fx.bits (fx.config, 8);
        ASSERT_TRUE (c.read (fx.image(), fx.input, fx.config, window.data()));
        // The window is ring - step + n words long, for example 116 - 2 + 128 = 242; the rest of
        // the buffer is dropped before comparing.
        window.resize (expectedWindow.size());
        EXPECT_EQ (window, expectedWindow) << c.step << " " << c.position;
        EXPECT_EQ (fx.get (fx.config + 8, c.ring), expectedRing) << c.step << " " << c.position;
        // The reader stores the input but leaves the position alone, so another call without an
        // advance would write over the same slots.
        EXPECT_EQ (fx.bits (fx.config, 8), record);
    }
}

TEST (RingHistory, RefusesAWindowThatDoesNotFit)
{
    // Two words per frame make 600 input words; with 800 - 2 from the ring the window would need
    // 1398.
    ResamplerFixture fx (1, 1, 300, 1, 800);
    fx.randomise (fx.input, 600, 6);
    const auto ring = fx.bits (fx.config + 8, 800);
    std::vector<float> window (resamplerWindowWords, 3.0f);
    EXPECT_FALSE (read_ring_history_2 (fx.image(), fx.input, fx.config, window.data()));
    // A refusal comes before the first write, so neither the ring nor the window is left half
    // done.
    EXPECT_EQ (fx.bits (fx.config + 8, 800), ring);
    EXPECT_EQ (window, std::vector<float> (resamplerWindowWords, 3.0f));
}
} // namespace
} // namespace engine::test

namespace engine::test
{
namespace
{
// The ring carries the signal across calls exactly: one call over 2N frames
// gives the same bits as two calls over N frames each.
TEST (Resampler, OneCallEqualsTwoHalfCalls)
{
    struct Case { const char* name; bool up; std::int32_t u, c, t, r; };
    const Case cases[] = {
        { "up 2x stereo", true, 2, 2, 112, 116 }, { "up 4x stereo", true, 4, 2, 224, 116 }, { "up 4x mono", true, 4, 1, 224, 60 },
        { "up 8x stereo", true, 8, 2, 128, 36 },  { "down 1x stereo", false, 1, 2, 90, 180 }, { "down 4x stereo", false, 4, 2, 224, 448 },
        { "down 2x mono", false, 2, 1, 112, 112 }, { "down 8x stereo", false, 8, 2, 128, 256 },
    };
    constexpr std::int32_t half = 16;
    for (const Case& c : cases)
    {
        ResamplerFixture whole (c.u, c.c, 2 * half, c.t, c.r), split (c.u, c.c, half, c.t, c.r);
        // Words read and written by one half call. Fourfold downsampling in stereo reads 4 * 2 *
        // 16 = 128 and writes 2 * 16 = 32; upsampling has the factor on the output side.
        const std::int32_t inWords = (c.up ? 1 : c.u) * c.c * half, outWords = (c.up ? c.u : 1) * c.c * half;
        for (ResamplerFixture* fx : { &whole, &split })
        {
            fx->randomise (fx->coefficients, c.t, 1);
            fx->randomise (fx->config + 8, c.r, 2); // history from earlier blocks
            // The fourfold stereo decimator starts at 224 and ends at 224 + 256 - 448 = 32 in one
            // call, while the split calls stop at 352 on the way there.
            fx->i (fx->config + rc::position) = c.r / 2;
            fx->randomise (fx->input, 2 * inWords, 3);
        }
        auto run = c.up ? upsample : downsample;
        run (whole.image(), whole.input, whole.output, whole.config);
        run (split.image(), split.input, split.output, split.config);
        // This has to follow the first half on the same record, because its history is what that
        // call left in the ring.
        run (split.image(), split.input + inWords, split.output + outWords, split.config);

        EXPECT_EQ (split.bits (split.output, 2 * outWords), whole.bits (whole.output, 2 * outWords)) << c.name;
        EXPECT_EQ (split.position(), whole.position()) << c.name;
        EXPECT_EQ (split.bits (split.config + 8, c.r), whole.bits (whole.config + 8, c.r)) << c.name;
    }
}
} // namespace
} // namespace engine::test
