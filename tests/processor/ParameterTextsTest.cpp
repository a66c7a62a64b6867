/*
 * Checks the conversions between parameter values and their texts in both directions. A knob value
 * finds its label through a table of thresholds, while typed text finds a position through a
 * separate table of 32768 rising numbers. Knob values are mostly written as k / 32768, which a
 * float holds exactly, so tests can compare for equality right at the edges.
 */
#include "processor/ParameterTexts.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (KnobText, LabelsAtScaleEdgesAndDefaults)
{
    // A threshold belongs to the row it starts: 1628 still reads "Min" and 1629 already "0".
    // Values outside 0..1 take the end labels, and NaN reads "Min".
    const struct
    {
        float value;
        const char* text;
    } cases[] = {
        { 0.0f, "Min" },
        { -0.5f, "Min" },
        { 1628.0f / 32768.0f, "Min" },
        { 1629.0f / 32768.0f, "0" },
        { 1950.0f / 32768.0f, "0" },
        { 1951.0f / 32768.0f, "1" },
        { 9092.0f / 32768.0f, "25" },
        { 10547.0f / 32768.0f, "30" },
        { 0.5f, "50" },
        { 0.95f, "100" },
        { 31139.0f / 32768.0f, "100" },
        { 31140.0f / 32768.0f, "Max" },
        { 1.0f, "Max" },
        { 7.0f, "Max" },
        { std::numeric_limits<float>::quiet_NaN(), "Min" },
        { std::numeric_limits<float>::infinity(), "Max" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (knobTextFromValue (c.value, 0), c.text) << "value " << c.value;
}

TEST (KnobText, EveryLabelSpansItsThresholdRange)
{
    // Probes the first position of each row and the last one before the next row starts. The final
    // row has no successor, so only its start is probed.
    for (int r = 0; r < knobScaleRowCount; ++r)
    {
        const int start = knobScaleTable[r].threshold;
        EXPECT_EQ (knobTextFromValue ((float) start / 32768.0f, 0), knobScaleTable[r].label);
        if (r + 1 < knobScaleRowCount)
        {
            EXPECT_EQ (knobTextFromValue ((float) (knobScaleTable[r + 1].threshold - 1) / 32768.0f, 0),
                       knobScaleTable[r].label);
        }
    }
}

TEST (KnobText, TypedTextMapsToKnobPositions)
{
    // A typed number selects the first table entry above it: "50" lies between entry 16383
    // (49.999998) and entry 16384 (50.0034), so it gives 16384 / 32768 = 0.5. "106.07477" is just
    // past the last entry and gives 1.0, but "107", "-7" and text without a usable number give
    // 0.0.
    const struct
    {
        const char* text;
        float value;
    } cases[] = {
        { "0", 1774.0f / 32768.0f },
        { "25", 9079.0f / 32768.0f },
        { "50", 0.5f },
        { "50 dB", 0.5f },
        { "  50", 0.5f },
        { "100", 30993.0f / 32768.0f },
        { "106", 32746.0f / 32768.0f },
        { "106.07477", 1.0f },
        { "107", 0.0f },
        { "-7", 0.0f },
        { "MAX", 1.0f },
        { "Max", 1.0f },
        { "max", 1.0f },
        { "MIN", 0.0f },
        { "Minimum", 0.0f },
        { "", 0.0f },
        { "abc", 0.0f },
        { "nan", 0.0f },
        { "inf", 0.0f },
        { "1e39", 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (knobValueFromText (c.text), c.value) << "text '" << c.text << "'";

    // A negative number inside the scale lands on the first entry above it.
    const double* table = knobPositionTable();
    const float minusThree = knobValueFromText ("-3");
    // The product is exact, so the cast recovers the table index without rounding.
    const int position = (int) (minusThree * 32768.0f);
    EXPECT_GT (table[position], -3.0);
    EXPECT_LE (table[position - 1], -3.0);
}

TEST (KnobText, TypedLabelReadsBackAsTheSameLabel)
{
    // The typed position needn't be where the label starts, only inside its range: "25" gives
    // 9079, which must still read "25".
    for (int label = 0; label <= 100; ++label)
    {
        const auto text = juce::String (label);
        EXPECT_EQ (knobTextFromValue (knobValueFromText (text), 0), text);
    }
}

TEST (KnobPositionTable, BoundsStepsLineAndTellingRows)
{
    const double* t = knobPositionTable();
    EXPECT_EQ (t[0], -6.0713441371917725);
    EXPECT_EQ (t[32767], 106.07476425170898);
    EXPECT_EQ (t[1773], -0.00319457228761137);
    EXPECT_EQ (t[1774], 0.00022795992117752);
    EXPECT_EQ (t[8192], 21.96603870391846);
    EXPECT_EQ (t[16383], 49.99999809265137);
    EXPECT_EQ (t[16384], 50.00341987609864);
    EXPECT_EQ (t[24576], 78.0408058166504);
    EXPECT_NEAR (t[16238], 49.5037, 5e-5);

    // About 0.0034225 per position, taken from the two end entries.
    const double slope = (t[32767] - t[0]) / 32767.0;
    for (int k = 0; k < knobPositionCount; ++k)
    {
        ASSERT_NEAR (t[k], t[0] + slope * k, 5e-6) << k;
        if (k > 0)
        {
            // A lower bound above zero also keeps the table strictly rising, so "first entry
            // above" has a single answer.
            ASSERT_GE (t[k] - t[k - 1], 0.00341796875) << k;
            ASSERT_LE (t[k] - t[k - 1], 0.0034255981) << k;
        }
    }
}

TEST (MixText, PercentWithOneDecimalAndClampedParse)
{
    EXPECT_EQ (mixTextFromValue (1.0f, 0), "100.0 %");
    EXPECT_EQ (mixTextFromValue (0.5f, 0), "50.0 %");
    EXPECT_EQ (mixTextFromValue (0.0f, 0), "0.0 %");
    EXPECT_EQ (mixTextFromValue (0.1234f, 0), "12.3 %");

    // Parsing divides by 100 and clamps to 0..1, so "150" gives 1.0; text without a number gives
    // 0.0.
    EXPECT_FLOAT_EQ (mixValueFromText ("50"), 0.5f);
    EXPECT_FLOAT_EQ (mixValueFromText ("25 %"), 0.25f);
    EXPECT_EQ (mixValueFromText ("150"), 1.0f);
    EXPECT_EQ (mixValueFromText ("-5"), 0.0f);
    EXPECT_EQ (mixValueFromText ("wet"), 0.0f);
}
