// How the model core lays its streams out: overlapping buffers, blocks split
// over calls, one channel against two, and counts that are not whole steps.

#include "engine/ModelCore.h"
#include "tests/engine_model/ModelImage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace engine::test
{
namespace
{
constexpr std::int32_t frames = 128;
constexpr std::int32_t persistentFirst = E + 6; // E+6 .. E+36
constexpr std::int32_t persistentCount = 31;

// Start indices into the image for one call. The defaults don't overlap, so {} stands for the
// separate layout and a test moves just the fields it studies.
struct Streams
{
    std::int32_t main = mainAt, side = sideAt, out = outAt, control = separateControlAt;
};

void run (ModelImage& m, const Streams& s, bool stereo, std::int32_t count)
{
    model_core (m.image(), E, s.main, s.side, s.out, s.control, stereo ? 1 : 0, count);
}

// Everything a call leaves behind, as bits.
struct Result
{
    // Kept as raw bits so that a NaN equals itself and -0 differs from +0; a match means identical
    // results, not close ones.
    std::vector<std::uint32_t> audio, control, state, bank;
};

Result collect (ModelImage& m, const Streams& s, bool stereo)
{
    // Stereo output interleaves both lanes in 256 words. Mono output has 128 words and one more
    // behind them, where the core leaves lane 1 of the last frame.
    const std::int32_t audioWords = stereo ? 2 * frames : frames + 1;
    // The inputs are left out because an overlapping run overwrites them. The bank is included
    // because the core steps some of its slots by their increments during the block.
    return { m.bits (s.out, audioWords), m.bits (s.control, frames + 1),
             m.bits (persistentFirst, persistentCount), m.bits (E + word::bank, 104) };
}

bool sameImage (const EngineMemory& a, const EngineMemory& b)
{
    return std::memcmp (a.data(), b.data(), sizeof (EngineMemory)) == 0;
}

void expectSame (const Result& a, const Result& b)
{
    EXPECT_EQ (a.audio, b.audio);
    EXPECT_EQ (a.control, b.control);
    EXPECT_EQ (a.state, b.state);
    EXPECT_EQ (a.bank, b.bank);
}
} // namespace

TEST (ModelCoreLayout, OverlappingStreamsGiveTheResultsOfSeparateOnes)
{
    // Output frame k on main frame k - 1 (the closest the layout allows) and the
    // control words just below the side chain, as in the pipeline.
    for (const bool stereo : { true, false })
    {
        SCOPED_TRACE (stereo ? "stereo" : "mono");
        auto separate = makeLivelyModel (frames, stereo);
        run (*separate, {}, stereo, frames);

        auto shared = makeLivelyModel (frames, stereo);
        Streams overlapped;
        // In stereo, output frame 5 goes to mainAt + 8 and + 9, the words of main frame 4. The
        // results can match only if the core is done with a main frame before the output reaches
        // it.
        overlapped.out = mainAt - (stereo ? 2 : 1);
        // Control word k goes to sideAt + k - 2 while side frame k starts at sideAt + 2k, so the
        // writes trail the reads: word 10 falls on side frame 4.
        overlapped.control = sideAt - 2;
        run (*shared, overlapped, stereo, frames);

        expectSame (collect (*shared, overlapped, stereo), collect (*separate, {}, stereo));
    }
}

TEST (ModelCoreLayout, OneCallEqualsTwoCallsOverTheSameFrames)
{
    // Has to be a multiple of four, the core's step. 60 and the remaining 68 are whole steps; with
    // 62 the first call would leave frames 60 and 61 undone.
    constexpr std::int32_t first = 60;
    for (const bool stereo : { true, false })
    {
        SCOPED_TRACE (stereo ? "stereo" : "mono");
        auto whole = makeLivelyModel (frames, stereo);
        run (*whole, {}, stereo, frames);

        auto split = makeLivelyModel (frames, stereo);
        const std::int32_t ch = stereo ? 2 : 1;
        run (*split, {}, stereo, first);
        Streams rest;
        // Main and output advance by the channel count, the side chain by two words per frame even
        // in mono, the control by one. In mono the second call's first output replaces the extra
        // word the first call left at outAt + 60.
        rest.main += first * ch;
        rest.side += first * 2;
        rest.out += first * ch;
        rest.control += first;
        run (*split, rest, stereo, frames - first);

        expectSame (collect (*split, {}, stereo), collect (*whole, {}, stereo));
    }
}

TEST (ModelCoreLayout, OneChannelRunsBothLanesOnTheSameMainSample)
{
    auto mono = makeLivelyModel (frames, false);
    run (*mono, {}, false, frames);

    // The helper fills the side chain alike for one and two channels, so copying the mono samples
    // into both main channels makes the inputs equal.
    auto stereo = makeLivelyModel (frames, true);
    for (std::int32_t k = 0; k < frames; ++k)
        stereo->at (mainAt + 2 * k) = stereo->at (mainAt + 2 * k + 1) = mono->at (mainAt + k);
    run (*stereo, {}, true, frames);

    for (std::int32_t k = 0; k < frames; ++k)
        ASSERT_EQ (bitsOf (mono->at (outAt + k)), bitsOf (stereo->at (outAt + 2 * k))) << "frame " << k;
    EXPECT_EQ (bitsOf (mono->at (outAt + frames)), bitsOf (stereo->at (outAt + 2 * frames - 1)))
        << "the word behind the output holds lane 1 of the last frame";
    EXPECT_EQ (mono->bits (separateControlAt, frames + 1), stereo->bits (separateControlAt, frames + 1));
    EXPECT_EQ (mono->bits (persistentFirst, persistentCount), stereo->bits (persistentFirst, persistentCount));
    EXPECT_EQ (mono->w (word::modelStateTail), mono->at (mainAt + frames - 1)) << "the carried main sample";
    EXPECT_EQ (mono->w (word::modelStateTail + 1), mono->at (mainAt + frames - 1));
}

TEST (ModelCoreLayout, FramesBeyondTheLastWholeStepAreLeftUntouched)
{
    // Six frames process frames 0..3 exactly as four frames do and write nothing else.
    auto four = makeLivelyModel (8, true);
    run (*four, {}, true, 4);
    auto six = makeLivelyModel (8, true);
    // The model is filled for eight frames, so frames 4 and 5 hold real input and processing them
    // would change the image.
    run (*six, {}, true, 6);
    EXPECT_TRUE (sameImage (*four->words, *six->words));

    // Fewer than four frames change nothing at all.
    for (const std::int32_t count : { 3, 0, -4 })
    {
        // A count of 3 rounds down to no step, and -4 must not be taken for a large unsigned
        // count.
        auto m = makeLivelyModel (8, true);
        const auto before = std::make_unique<EngineMemory> (*m->words);
        run (*m, {}, true, count);
        EXPECT_TRUE (sameImage (*before, *m->words)) << count << " frames";
    }
}
} // namespace engine::test
