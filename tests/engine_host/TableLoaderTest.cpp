/*
 * Feeds the table loader whole, damaged, cut and overlong content and checks either the fields it
 * reads or the exact error it throws. Each case starts from the same fixture bytes, edits a copy,
 * compresses it and builds a table store from the result, so the faults lie in the content and not
 * in the compression. Byte offsets are computed from the layout, a header and gain curve followed
 * by the sets, and must change together with it. The last test checks that hosts share one
 * embedded store.
 */
#include "engine/EngineHost.h"
#include "tests/engine_host/FixtureStore.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{
// Only std::runtime_error is turned into text; any other exception escapes and fails the test.
std::string loadError (const std::vector<unsigned char>& content)
{
    const auto block = gzipContent (content);
    try
    {
        EngineTables tables (block.getData(), block.getSize());
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return "loaded";
}

// Built once and shared, so tests that alter bytes must take a copy first.
const std::vector<unsigned char>& fixture()
{
    static const auto content = tablefixture::buildContent();
    return content;
}

const char* const invalid = "Invalid QX-5T numerical tables";
const char* const truncated = "Truncated QX-5T numerical tables";
const char* const unexpected = "Unexpected QX-5T numerical table data";

// Eight magic bytes, a four-byte set count, then 32769 floats for indices 0 to 32768: the first
// set starts at byte 131088.
constexpr std::size_t curveEnd = 12 + 4 * 32769;
} // namespace

TEST (TableLoader, ReadsEveryFieldOfTheFixtureBlock)
{
    const auto block = gzipContent (fixture());
    const EngineTables tables (block.getData(), block.getSize());

    ASSERT_EQ (tables.sets.size(), 6u);
    const int rates[] = { 44100, 48000, 88200, 96000, 176400, 192000 };
    const int frames[] = { 32, 32, 64, 64, 64, 64 };
    const int latencies[] = { 87, 87, 119, 119, 152, 152 };
    for (size_t k = 0; k < 6; ++k)
    {
        const auto& set = tables.sets[k];
        EXPECT_EQ (set.sampleRate, rates[k]);
        EXPECT_EQ (set.blockSize, frames[k]);
        EXPECT_EQ (set.latencySamples, latencies[k]);
        // The queue costs one frame less a sample and the last resampler record holds the dry
        // delay, as in 31 + 56 = 87.
        EXPECT_EQ (set.latencySamples, set.blockSize - 1 + set.resamplerSetup[3][0].i);
        ASSERT_EQ (set.numCoefficients, 18);
        EXPECT_EQ (set.coefficientSlots.front(), 3);
        EXPECT_EQ (set.coefficientSlots.back(), 97);
        ASSERT_EQ (set.coefficientRows.size(), 18u * 32769u);
        // The last word of the last row: the content ends exactly after it.
        EXPECT_EQ (set.coefficientRows.back(), set.coefficientRows[18 * 32768 + 17]);
        EXPECT_EQ (set.dataBlock[0].i, 0x48000504);
        EXPECT_FLOAT_EQ (set.compLimitPairs[1][0].f, 0.99f);
    }
    // Both lengths come to about 50 ms: 69 frames of 32 at 44100 Hz and 150 frames of 64 at 192000
    // Hz.
    EXPECT_EQ (tables.sets[0].smoothingSetup[1].i, 69);
    EXPECT_EQ (tables.sets[5].smoothingSetup[1].i, 150);
    EXPECT_EQ (tables.gainCurve[10547], 1.0f);
    EXPECT_EQ (tables.gainCurve[0], 0.0f);
}

TEST (TableLoader, RejectsAWrongMagicInAnyByteAndAShortContent)
{
    for (size_t k = 0; k < 8; ++k)
    {
        auto content = fixture();
        content[k] ^= 0x20;
        EXPECT_EQ (loadError (content), invalid) << "byte " << k;
    }

    // Less than the 12 header bytes counts as invalid, even with the magic complete at 8; from 12
    // on, a cut is reported as truncated.
    for (size_t size : { 0u, 8u, 11u })
        EXPECT_EQ (loadError ({ fixture().begin(), fixture().begin() + (long) size }), invalid) << size;

    EXPECT_EQ (loadError ({}), invalid);
}

TEST (TableLoader, ReportsACutContentAsTruncatedWhereverItIsCut)
{
    const auto& full = fixture();
    const std::size_t setStart = curveEnd;
    const std::size_t cuts[] = {
        12, 13, 100, curveEnd - 1, setStart + 3, setStart + 16 + 4 * 146,
        setStart + 4 * 3000,                  // inside the data block
        setStart + 4 * 3133 + 2,              // inside the slot list
        full.size() / 2, full.size() - 4, full.size() - 1,
    };
    for (auto cut : cuts)
        EXPECT_EQ (loadError ({ full.begin(), full.begin() + (long) cut }), truncated) << "cut at " << cut;
}

TEST (TableLoader, ReportsBytesAfterTheLastSet)
{
    auto content = fixture();
    content.push_back (0);
    EXPECT_EQ (loadError (content), unexpected);

    // Five extra bytes now, so the check covers more than a whole word as well as a lone byte.
    content.insert (content.end(), { 1, 2, 3, 4 });
    EXPECT_EQ (loadError (content), unexpected);
}

TEST (TableLoader, RejectsContentsTheEngineCannotRun)
{
    // No sets at all: there would be nothing to select.
    std::vector<unsigned char> empty (fixture().begin(), fixture().begin() + (long) curveEnd);
    // Header and curve stay complete, so the zero count is the only reason to refuse.
    empty[8] = empty[9] = empty[10] = empty[11] = 0;
    EXPECT_EQ (loadError (empty), invalid);

    // A set count larger than the content: a cut block, found before allocating.
    auto huge = fixture();
    // With the low byte first, this is the top byte of the count, which becomes more than two
    // billion.
    huge[11] = 0x7f;
    EXPECT_EQ (loadError (huge), truncated);

    // A knob slot outside the parameter bank.
    auto badSlot = fixture();
    // The terms are words: geometry, bank, curve, smoothing, resamplers, data block and comp/limit
    // pairs, 3133 in all. The bank has 146 words, so slot 200 lies outside it.
    const std::size_t firstSlot = curveEnd + 4 * (4 + 146 + 3 + 4 + 16 + 2956 + 4);
    badSlot[firstSlot] = 200;
    EXPECT_EQ (loadError (badSlot), invalid);

    // A frame length the image has no room for.
    auto badFrame = fixture();
    badFrame[curveEnd + 4] = 128;
    EXPECT_EQ (loadError (badFrame), invalid);
}

TEST (TableStore, IsBuiltOnceAndSharedByEveryHost)
{
    EngineHost first, second;
    first.prepare (44100.0, 2);
    second.prepare (96000.0, 1);

    EXPECT_EQ (&EngineTables::getInstance(), &EngineTables::getInstance());
    // Stores built directly from a block, as in the tests above, must not add to this count.
    EXPECT_EQ (EngineTables::embeddedLoadCount(), 1);
    EXPECT_EQ (first.tableSet, &EngineTables::getInstance().sets[0]);
    EXPECT_EQ (second.tableSet, &EngineTables::getInstance().sets[3]);
}
