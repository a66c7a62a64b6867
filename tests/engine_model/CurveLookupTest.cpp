// The curve lookup: clamps, interpolation, counts and in-place use.

#include "engine/CurveLookup.h"
#include "tests/engine_model/ModelImage.h"

#include <gtest/gtest.h>

#include <iterator>

#include <cstring>

namespace engine::test
{
namespace
{
// Both addresses are word indices counted from E, while the input and output areas are plain
// indices 100 words apart. The longest run here is 13 words, so the two areas meet only where a
// test deliberately passes an output inside the input.
constexpr std::int32_t recordAt = E + word::curveRecord;
constexpr std::int32_t curveAt = E + word::curve;
constexpr std::int32_t inputAt = 2000;
constexpr std::int32_t outputAt = 2100;
// Curve entries run from -3 to 97, so this value cannot be mistaken for a lookup result.
constexpr float untouched = 1234.5f;

// Positions 4 x + 8 on 0 .. 20; entry j is j^2 / 4 - 3, and the entry after the
// last one is large, so any weight it gets shows.
std::unique_ptr<ModelImage> makeCurve()
{
    auto m = std::make_unique<ModelImage>();
    // The record refers to its curve by the word index of entry 0, stored as an integer; the other
    // three fields are floats.
    m->intAt (recordAt + CurveRecord::first_word) = curveAt;
    m->at (recordAt + CurveRecord::max_index) = 20.0f;
    m->at (recordAt + CurveRecord::scale) = 4.0f;
    m->at (recordAt + CurveRecord::offset) = 8.0f;
    // Every entry is a multiple of 0.25 and exact in a float, which is what lets the tests compare
    // with EXPECT_EQ instead of a tolerance.
    for (std::int32_t j = 0; j <= 20; ++j)
        m->at (curveAt + j) = static_cast<float> (j * j) / 4.0f - 3.0f;
    m->at (curveAt + 21) = 1e6f;
    return m;
}

// Repeats the formula that fills the curve in makeCurve; change both together.
float entry (std::int32_t j) { return static_cast<float> (j * j) / 4.0f - 3.0f; }
} // namespace

TEST (CurveLookup, InterpolatesBetweenEntriesAndClampsTheEnds)
{
    struct Case
    {
        const char* name;
        float x, y;
    };
    // For example, x = -0.1875 gives position 4 * -0.1875 + 8 = 7.25, hence 0.75 * 9.25 + 0.25 *
    // 13 = 10.1875. NaN has to end at the top entry, so the clamp's outcome for an unordered
    // comparison is part of what is tested.
    const Case cases[] = {
        { "whole position", 1.0f, entry (12) },
        { "half way", 1.125f, 0.5f * entry (12) + 0.5f * entry (13) },
        { "quarter way", -0.1875f, 0.75f * entry (7) + 0.25f * entry (8) },
        { "zero", 0.0f, entry (8) },
        { "exactly the largest position", 3.0f, entry (20) },
        { "above the largest position", 100.0f, entry (20) },
        { "+infinity", INFINITY, entry (20) },
        { "NaN", NAN, entry (20) },
        { "exactly position 0", -2.0f, entry (0) },
        { "below position 0", -3.0f, entry (0) },
        { "-infinity", -INFINITY, entry (0) },
    };
    for (const auto& c : cases)
    {
        auto m = makeCurve();
        m->at (inputAt) = c.x;
        curve_lookup (m->image(), recordAt, inputAt, outputAt, 1);
        EXPECT_EQ (m->at (outputAt), c.y) << c.name;
    }

    // All cases in one call: they meet in the lanes of the four-word path.
    auto m = makeCurve();
    // Eleven cases make two groups of four and three words left over.
    const auto n = static_cast<std::int32_t> (std::size (cases));
    for (std::int32_t i = 0; i < n; ++i)
        m->at (inputAt + i) = cases[i].x;
    curve_lookup (m->image(), recordAt, inputAt, outputAt, n);
    for (std::int32_t i = 0; i < n; ++i)
        EXPECT_EQ (m->at (outputAt + i), cases[i].y) << cases[i].name << " in one call";
}

TEST (CurveLookup, ProcessesExactlyCountWords)
{
    // Counts of -1 and 0 must write nothing; the others lie on and around multiples of four.
    for (const std::int32_t count : { -1, 0, 1, 2, 3, 4, 5, 7, 8 })
    {
        SCOPED_TRACE (count);
        auto m = makeCurve();
        for (std::int32_t i = 0; i < 10; ++i)
        {
            m->at (inputAt + i) = 0.25f * static_cast<float> (i) - 1.0f; // positions 4 + i
            m->at (outputAt + i) = untouched;
        }
        curve_lookup (m->image(), recordAt, inputAt, outputAt, count);
        for (std::int32_t i = 0; i < 10; ++i)
            EXPECT_EQ (m->at (outputAt + i), i < count ? entry (4 + i) : untouched) << "word " << i;
    }
}

TEST (CurveLookup, InPlaceEqualsSeparateBuffers)
{
    constexpr std::int32_t count = 13;
    auto separate = makeCurve();
    // Inputs span about -2.7 to 2.7, so some positions fall below 0 and are clamped: i = 5 gives
    // roughly -2.36.
    for (std::int32_t i = 0; i < count; ++i)
        separate->at (inputAt + i) = std::sin (static_cast<float> (i)) * 2.7f;
    auto inPlace = std::make_unique<ModelImage>();
    std::memcpy (inPlace->words->data(), separate->words->data(), sizeof (EngineMemory));

    curve_lookup (separate->image(), recordAt, inputAt, outputAt, count);
    curve_lookup (inPlace->image(), recordAt, inputAt, inputAt, count);
    EXPECT_EQ (inPlace->bits (inputAt, count), separate->bits (outputAt, count));
}

// An output that starts inside the input reads words the call has already
// rewritten, exactly as one word after the other would.
TEST (CurveLookup, OverlapsBehaveAsWordByWord)
{
    constexpr std::int32_t count = 13;
    // With a positive shift, the result of word i becomes the input of word i + shift. Shifts 1
    // and 2 fall within a group of four, 5 beyond it.
    for (const std::int32_t shift : { -3, -1, 1, 2, 5 })
    {
        auto whole = makeCurve();
        for (std::int32_t i = 0; i < count; ++i)
            whole->at (inputAt + i) = std::sin (static_cast<float> (i)) * 2.7f;
        auto single = std::make_unique<ModelImage>();
        std::memcpy (single->words->data(), whole->words->data(), sizeof (EngineMemory));

        curve_lookup (whole->image(), recordAt, inputAt, inputAt + shift, count);
        for (std::int32_t i = 0; i < count; ++i)
            curve_lookup (single->image(), recordAt, inputAt + i, inputAt + shift + i, 1);
        // The 21 compared words reach from the lowest output at shift -3 to the highest at shift
        // 5.
        EXPECT_EQ (whole->bits (inputAt - 3, count + 8), single->bits (inputAt - 3, count + 8)) << "shift " << shift;
    }
}
} // namespace engine::test
