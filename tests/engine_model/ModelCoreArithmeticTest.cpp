// The model core's arithmetic against hand-computed words. Fixtures start from
// the transparent model and open one stage at a time; expected values are exact
// words (those that need rounding were worked out with rounding toward zero).

#include "engine/ModelCore.h"
#include "tests/engine_model/ModelImage.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

namespace engine::test
{
namespace
{
constexpr std::uint32_t largestBelowOne = 0x3F7FFFFFu;

void run (ModelImage& m, std::int32_t frames, std::int32_t stereo = 1)
{
    model_core (m.image(), E, mainAt, sideAt, outAt, separateControlAt, stereo, frames);
}

// Side-chain input: zero in frames 0..2, the given values (lane 0, lane 1) in frame 3.
void lastFrameSide (ModelImage& m, float lane0, float lane1)
{
    m.at (sideAt + 6) = lane0;
    m.at (sideAt + 7) = lane1;
}

// Detector input e = side value: the raw side weight 1, the model product weight 0.
void detectorFollowsSide (ModelImage& m)
{
    m.P (21) = 0.0f;
    m.P (22) = 1.0f;
}

// Section 6 as a probe: (b0, b1, a1, b2, a2) = (0, 0, 0, 1, 0) leaves the last
// frame's rectified value h in its second state word, sign and all, as long as
// the frame before had a non-negative h.
void probeSection6 (ModelImage& m)
{
    m.P (60) = 0.0f;
    m.P (63) = 1.0f;
}

std::uint32_t probe (ModelImage& m, int lane) { return bitsOf (m.w (26 + lane)); }

void setSlots (ModelImage& m, const std::vector<std::int32_t>& slots, const std::vector<float>& values)
{
    for (std::size_t i = 0; i < slots.size(); ++i)
        m.P (slots[i]) = values[i];
}
} // namespace

TEST (ModelCoreRounding, GainAtRestIsTheLargestFloatBelowOneWhateverTheCallersMode)
{
    // Gain = 3 / 3 through the refined division: exactly 1.0 when rounding to
    // nearest, the float below 1.0 when rounding toward zero.
    for (const int callerMode : { FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO })
    {
        SCOPED_TRACE (callerMode);
        auto m = makeTransparentModel();
        m->P (72) = 3.0f;
        m->P (96) = 3.0f;
        m->P (103) = 3.0f;

        std::fesetround (callerMode);
        run (*m, 8);
        const int modeAfter = std::fegetround();
        std::fesetround (FE_TONEAREST);

        EXPECT_EQ (modeAfter, callerMode);
        EXPECT_EQ (bitsOf (m->at (separateControlAt)), bitsOf (1.0f));
        for (std::int32_t k = 1; k < 8; ++k)
            EXPECT_EQ (bitsOf (m->at (separateControlAt + k)), largestBelowOne) << "control word " << k;
        EXPECT_EQ (bitsOf (m->at (separateControlAt + 8)), largestBelowOne) << "gain B of the last frame";
        EXPECT_EQ (bitsOf (m->w (word::gainPair)), largestBelowOne);
        EXPECT_EQ (bitsOf (m->w (word::gainPair + 1)), largestBelowOne);
    }
}

TEST (ModelCoreRounding, LivelyBlockIsIdenticalUnderEveryCallerMode)
{
    constexpr std::int32_t frames = 128;
    auto reference = makeLivelyModel (frames, true);
    run (*reference, frames);
    ASSERT_LT (reference->w (word::gainPair), 0.9f) << "the fixture should compress";

    for (const int callerMode : { FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO })
    {
        SCOPED_TRACE (callerMode);
        auto m = makeLivelyModel (frames, true);
        std::fesetround (callerMode);
        run (*m, frames);
        const int modeAfter = std::fegetround();
        std::fesetround (FE_TONEAREST);

        EXPECT_EQ (modeAfter, callerMode);
        EXPECT_EQ (m->bits (outAt, 2 * frames), reference->bits (outAt, 2 * frames));
        EXPECT_EQ (m->bits (separateControlAt, frames + 1), reference->bits (separateControlAt, frames + 1));
        EXPECT_EQ (m->bits (E + 6, 31), reference->bits (E + 6, 31));
    }
}

TEST (ModelCoreKnee, SlopeOfGainABelowTheKneePointAndOfGainBAboveIt)
{
    // Gain A 0.5 and gain B 0.25 at rest, knee scale 2: slopes 1 and 0.5 around
    // the knee point 0.25. Output frame k is the knee of main frame k - 1.
    auto m = makeTransparentModel();
    m->w (word::gainPair) = 0.5f;
    m->w (word::gainPair + 1) = 0.25f;
    m->P (96) = 0.5f;
    m->P (103) = 0.25f;
    m->P (75) = 2.0f;
    m->P (76) = 0.25f;

    const float in[2][4] = { { 0.25f, nextUp (0.25f), 1.0f, -3.0f }, { 0.0f, 2.25f, -0.5f, 0.5f } };
    const float expected[2][4] = { { 0.25f, 0.25f, 0.625f, -3.0f }, { 0.0f, 1.25f, -0.5f, 0.375f } };
    for (int c = 0; c < 2; ++c)
    {
        m->w (word::modelStateTail + c) = in[c][0];
        for (int k = 1; k < 4; ++k)
            m->at (mainAt + 2 * (k - 1) + c) = in[c][k];
    }
    run (*m, 4);

    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (bitsOf (m->at (outAt + 2 * k + c)), bitsOf (expected[c][k])) << "lane " << c << " input " << in[c][k];
}

TEST (ModelCoreGrid, RowAndFractionFollowGainA)
{
    // Grid row r holds the constant term r + 1 (upper part: r + 101); with a = 1
    // the audio output is the interpolated constant term itself.
    struct Case
    {
        const char* name;
        float gainA, lowest, switchGain, lowerScale, lowerOffset, upperScale, upperOffset, expected;
    };
    const Case cases[] = {
        { "whole position", 0.5f, 0.0f, 1.0f, 6.0f, 0.0f, 0.0f, 0.0f, 4.0f },
        { "fraction", 0.5f, 0.0f, 1.0f, 6.5f, 0.0f, 0.0f, 0.0f, 4.25f },
        { "lowest gain above gain A", 0.25f, 0.5f, 1.0f, 6.0f, 0.0f, 0.0f, 0.0f, 4.0f },
        { "gain A at the switch gain", 0.5f, 0.0f, 0.5f, 6.0f, 0.0f, 6.0f, 0.0f, 104.0f },
        { "gain A just below it", 0.5f, 0.0f, nextUp (0.5f), 6.0f, 0.0f, 6.0f, 0.0f, 4.0f },
        { "upper offset", 0.5f, 0.0f, 0.5f, 0.0f, 0.0f, 4.0f, 0.25f, 102.0f },
        { "beyond the last row", 0.5f, 0.0f, 0.5f, 0.0f, 0.0f, 1e6f, 0.0f, 201.0f },
        { "below the first row", 0.5f, 0.0f, 1.0f, 2.0f, 0.75f, 0.0f, 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto m = makeTransparentModel();
        for (std::int32_t r = 0; r < gridRows; ++r)
            m->gridRow (r)[9] = static_cast<float> (r + 1);
        for (std::int32_t i = 0; i < gridRowLength; ++i)
            m->w (word::curve + i) = NAN; // behind the grid: no read, not even with weight 0
        m->w (word::gainPair) = c.gainA;
        m->P (96) = c.gainA;
        m->P (75) = 1.0f / c.gainA;
        m->P (77) = c.lowest;
        m->P (78) = c.switchGain;
        m->P (82) = c.lowerScale;
        m->P (83) = c.lowerOffset;
        m->P (84) = c.upperScale;
        m->P (85) = c.upperOffset;
        m->w (word::modelStateTail) = m->w (word::modelStateTail + 1) = 1.0f;
        for (int k = 0; k < 8; ++k)
            m->at (mainAt + k) = 1.0f;
        run (*m, 4);

        for (int k = 0; k < 8; ++k)
            EXPECT_EQ (m->at (outAt + k), c.expected) << "word " << k;
    }
}

TEST (ModelCorePolynomial, AudioAndDetectorPathsTakeTheirOwnArguments)
{
    // Audio y = Q(d*d) * a, detector e = P[22] * s + Q(a*a) * d, both times their gains.
    struct Case
    {
        const char* name;
        bool rampCoefficients; // row 1, 2, ..., 10, else the constant 3
        float gainB, kneePoint, rawWeight, inputGain, mainValue, sideValue;
        std::uint32_t audio, detector;
    };
    const Case cases[] = {
        // Q(0.25) and Q(1) = 55 for coefficients 1..10, word j of w^(9-j); 55 * 0.5 = 27.5.
        { "coefficient order", true, 0.5f, 1e30f, 0.0f, 1.0f, 1.0f, 0.5f, 0x414E38E4u, bitsOf (27.5f) },
        // Above the knee point d = 0.25 * 0.5 + 0.25 = 0.375, a = 0.25: y = 3 * 0.25,
        // e = (0.25 * 0.5 + 3 * 0.375) * 2, with the raw side value in the first term.
        { "raw side value weighted", false, 0.25f, 0.25f, 0.25f, 2.0f, 0.25f, 0.5f, bitsOf (0.75f), bitsOf (2.5f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto m = makeTransparentModel();
        for (std::int32_t r = 0; r < gridRows; ++r)
            for (int j = 0; j < gridRowLength; ++j)
                m->gridRow (r)[j] = c.rampCoefficients ? static_cast<float> (j + 1) : (j == 9 ? 3.0f : 0.0f);
        m->w (word::gainPair) = 0.5f;
        m->w (word::gainPair + 1) = c.gainB;
        m->P (96) = 0.5f;
        m->P (103) = c.gainB;
        m->P (75) = 2.0f;
        m->P (76) = c.kneePoint;
        m->P (22) = c.rawWeight;
        m->P (24) = c.inputGain;
        probeSection6 (*m);
        m->w (word::modelStateTail) = m->w (word::modelStateTail + 1) = c.mainValue;
        for (int k = 0; k < 8; ++k)
        {
            m->at (mainAt + k) = c.mainValue;
            m->at (sideAt + k) = c.sideValue;
        }
        run (*m, 4);

        for (int lane = 0; lane < 2; ++lane)
        {
            EXPECT_EQ (bitsOf (m->at (outAt + 6 + lane)), c.audio) << "lane " << lane;
            EXPECT_EQ (probe (*m, lane), c.detector) << "lane " << lane;
        }
    }
}

TEST (ModelCoreDetector, EachSectionUsesItsOwnSlotsAndStateWords)
{
    // An impulse of 1 (lane 0) and 0.5 (lane 1) through one opened section; the
    // section's state after four frames and the probe's h of frame 3.
    const std::vector<float> transposed { 0.75f, 0.5f, 0.25f, 0.375f, 0.125f }; // b0, b1, a1, b2, a2
    const std::vector<float> transposedState { -0.0029296875f, 0.01123046875f };
    struct Case
    {
        const char* name;
        std::vector<std::int32_t> slots;
        std::vector<float> values;
        std::int32_t stateWord; // first state word; the second lies 2 words on
        std::vector<float> state; // lane 0
        float probe;              // lane 0, or NaN when section 6 itself is tested
    };
    const Case cases[] = {
        { "section 1", { 25, 26, 27, 28, 29, 30, 31 }, { 0.5f, 0.25f, 0.75f, 0.625f, 0.375f, 1.0f, 0.5f }, 6,
          { 0.03811073303222656f, 0.030298233032226562f }, 0.0663747787475586f },
        { "section 2", { 32, 33, 36, 37 }, { 0.5f, 0.25f, 0.5f, 1.0f }, 10, { 0.0625f }, 0.09375f },
        { "section 3", { 38, 39, 40, 41, 42 }, transposed, 12, transposedState, -0.08984375f },
        { "section 4", { 45, 46, 47, 49, 50 }, transposed, 16, transposedState, -0.08984375f },
        { "section 5", { 48, 51, 52, 53, 54 }, transposed, 20, transposedState, -0.08984375f },
        { "section 6", { 60, 61, 62, 63, 64 }, transposed, 24, transposedState, NAN },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto m = makeTransparentModel();
        detectorFollowsSide (*m);
        probeSection6 (*m);
        setSlots (*m, c.slots, c.values);
        m->at (sideAt) = 1.0f;
        m->at (sideAt + 1) = 0.5f;
        run (*m, 4);

        for (int lane = 0; lane < 2; ++lane)
        {
            const float scale = lane == 0 ? 1.0f : 0.5f;
            for (std::size_t i = 0; i < c.state.size(); ++i)
                EXPECT_EQ (m->w (c.stateWord + 2 * static_cast<std::int32_t> (i) + lane), c.state[i] * scale)
                    << "lane " << lane << " state word " << i;
            if (! std::isnan (c.probe))
            {
                EXPECT_EQ (m->w (26 + lane), c.probe * scale) << "lane " << lane;
            }
        }
    }
}

TEST (ModelCoreDetector, ClampsReplaceSectionOutputsBeyondTheirLimits)
{
    struct Case
    {
        float upper1, lower1, upper3, lower3, in0, in1, out0, out1;
    };
    const Case cases[] = {
        { 0.5f, -0.25f, 1e30f, -1e30f, 0.75f, -1.0f, 0.5f, -0.25f },
        { 1e30f, -1e30f, 0.375f, -0.125f, 0.75f, -1.0f, 0.375f, -0.125f },
        { 0.5f, -0.25f, 0.375f, -0.125f, 0.25f, -0.0625f, 0.25f, -0.0625f },
    };
    for (const auto& c : cases)
    {
        auto m = makeTransparentModel();
        detectorFollowsSide (*m);
        probeSection6 (*m);
        m->P (34) = c.upper1;
        m->P (35) = c.lower1;
        m->P (43) = c.upper3;
        m->P (44) = c.lower3;
        lastFrameSide (*m, c.in0, c.in1);
        run (*m, 4);
        EXPECT_EQ (m->w (26), c.out0) << "input " << c.in0;
        EXPECT_EQ (m->w (27), c.out1) << "input " << c.in1;
    }
}

TEST (ModelCoreDetector, FirstRectifierKeepsTheSign)
{
    struct Case
    {
        float floor, linearOffset, in;
        std::uint32_t out;
    };
    const Case cases[] = {
        { 0.0f, -2.0f, -3.5f, bitsOf (-1.5f) },
        { 0.0f, -2.0f, -2.0f, bitsOf (-0.25f) },
        { 0.0f, -2.0f, -1.0f, bitsOf (-0.0f) },
        { 0.0f, -2.0f, 0.5f, bitsOf (0.0f) },
        { 0.0f, -2.0f, 1.5f, bitsOf (0.0625f) },
        { 0.0f, -2.0f, 2.0f, bitsOf (0.25f) },
        { 0.0f, -2.0f, 3.0f, bitsOf (1.0f) },
        { 0.0f, -2.0f, 3.5f, bitsOf (1.5f) },
        { 0.0f, -1.9f, 3.0f, bitsOf (1.0f) },          // the linear start itself is quadratic
        { 0.0f, -1.9f, nextUp (3.0f), 0x3F8CCCCFu },   // about 1.1: linear
        { 0.1f, -2.0f, 0.5f, 0x3B23D70Au },            // about 0.0025: the floor replaces -0.5
    };
    for (const auto& c : cases)
    {
        auto m = makeTransparentModel();
        detectorFollowsSide (*m);
        probeSection6 (*m);
        setSlots (*m, { 55, 56, 57, 58, 59 }, { 1.0f, c.floor, 0.25f, 3.0f, c.linearOffset });
        lastFrameSide (*m, c.in, c.in);
        run (*m, 4);
        EXPECT_EQ (probe (*m, 0), c.out) << "input " << c.in << " floor " << c.floor << " offset " << c.linearOffset;
        EXPECT_EQ (probe (*m, 1), c.out);
    }
}

TEST (ModelCoreDetector, SecondRectifierAndChannelLinkFeedBothCells)
{
    // Light stores that keep everything they receive show the drive of frame 3.
    struct Case
    {
        float in0, in1;
        std::uint32_t drive;
    };
    const Case cases[] = {
        { 0.62f, 0.0f, 0x3E9EB852u },         // exactly the linear start: quadratic, 0.31000000
        { nextUp (0.62f), 0.0f, 0x3E9EB854u }, // linear: 0.31000006
        { 0.5f, -0.7f, 0x3EC7AE14u },         // lane 1 is louder: 0.7 - 0.31
        { -0.7f, 0.5f, 0x3EC7AE14u },
        { -0.62f, 0.5f, 0x3E9EB852u },        // 0.5 gives 0.2016129
    };
    for (const auto& c : cases)
    {
        auto m = makeTransparentModel();
        detectorFollowsSide (*m);
        setSlots (*m, { 65, 66, 67, 68, 69 }, { 0.0f, 0.0f, 0.80645162f, 0.62f, -0.31f });
        m->P (73) = 1.0f;
        lastFrameSide (*m, c.in0, c.in1);
        run (*m, 4);
        EXPECT_EQ (bitsOf (m->w (30)), c.drive) << c.in0 << ", " << c.in1;
        EXPECT_EQ (bitsOf (m->w (31)), c.drive) << c.in0 << ", " << c.in1;
    }
}

TEST (ModelCoreCells, ChargeDischargeAndTheGainsTheyGive)
{
    {
        SCOPED_TRACE ("charge in frame 3 with a drive of 0.5");
        auto m = makeTransparentModel();
        detectorFollowsSide (*m);
        setSlots (*m, { 70, 86, 88, 87, 89, 90, 91, 73 }, { 2.0f, 1.0f, 0.5f, 0.75f, 0.25f, 0.25f, 0.25f, 0.5f });
        setSlots (*m, { 71, 72, 92, 94, 96, 102, 103 }, { 2.0f, 0.375f, 2.0f, 0.0f, 1.0f, 4.0f, 1.0f });
        lastFrameSide (*m, 0.5f, 0.25f);
        run (*m, 4);
        // w = 1; dA = 1 * (1 * 0.5) = 0.5, dB = 1 * (0.75 * 0.25) = 0.1875; x = 1 - 0.6875.
        EXPECT_EQ (m->w (28), 0.5f);
        EXPECT_EQ (m->w (29), 0.1875f);
        EXPECT_EQ (m->w (30), 0.15625f);
        EXPECT_EQ (m->w (31), 0.15625f);
        // Resistances (0.375 + 2 * 0.3125) * 2 and * 4.
        EXPECT_EQ (m->w (word::gainPair), 0.5f);
        EXPECT_EQ (m->w (word::gainPair + 1), 0.25f);
    }
    {
        SCOPED_TRACE ("discharge over four silent frames");
        auto m = makeTransparentModel();
        m->w (28) = 1.0f;
        m->w (29) = 1.0f;
        m->P (90) = 0.5f;
        m->P (91) = 0.25f;
        m->P (73) = 0.0f;
        run (*m, 4);
        EXPECT_EQ (m->w (28), 0.0625f);
        EXPECT_EQ (m->w (29), 0.31640625f); // 0.75 to the fourth
        EXPECT_EQ (m->w (30), 0.0f);
        EXPECT_EQ (m->w (31), 0.0f);
    }
}

TEST (ModelCoreRamps, GainBSlotsAreRecomputedAndRampedSlotsAdvanceOncePerStep)
{
    struct Case
    {
        std::int32_t frames;
        float p18, p93, p95, p97;
        std::uint32_t gainB; // P[97] / (P[93] + P[95]) through the refined division
    };
    const Case cases[] = {
        { 4, 0.75f, 0.625f, 0.75f, 0.25f, 0x3E3A2E8Bu },
        { 8, 1.0f, 0.875f, 0.875f, 0.375f, 0x3E5B6DB6u },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frames);
        auto m = makeTransparentModel();
        setSlots (*m, { 18, 19, 20, 98, 99, 100, 101, 102, 103 }, { 0.5f, 0.5f, 0.25f, 1.0f, 0.5f, 2.0f, 1.0f, 0.125f, 0.0f });
        m->dP (18) = 0.25f;
        m->P (93) = m->P (95) = m->P (97) = 5.0f; // the host's values are replaced
        float before[32];
        for (std::int32_t s = 21; s < 32; ++s)
        {
            m->dP (s) = 0.0625f;
            before[s] = m->P (s);
        }
        run (*m, c.frames);

        EXPECT_EQ (m->P (18), c.p18);
        EXPECT_EQ (m->P (19), 0.5f);
        EXPECT_EQ (m->P (20), 0.25f);
        EXPECT_EQ (m->P (93), c.p93);
        EXPECT_EQ (m->P (95), c.p95);
        EXPECT_EQ (m->P (97), c.p97);
        EXPECT_EQ (bitsOf (m->w (word::gainPair + 1)), c.gainB);
        for (std::int32_t s = 21; s < 32; ++s)
            EXPECT_EQ (m->P (s), before[s] + 0.0625f * static_cast<float> (c.frames / 4)) << "slot " << s;
    }
}
} // namespace engine::test
