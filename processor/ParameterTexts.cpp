/*
 * Converts knob and mix values to display text and typed text back to values. The knobs use two
 * separate tables: display looks up a label by threshold, while typing searches a finer table of
 * numeric limits, one per knob position. A typed number therefore lands on one position, whereas a
 * label covers a whole run of them. The mix is plain percentage arithmetic.
 */
#include "processor/ParameterTexts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

// Thresholds must rise from 0, because the label search stops at the first row beyond the
// position. "Max" starts at 31140, so roughly the top 5 % of the travel shows it.
const KnobScaleRow knobScaleTable[knobScaleRowCount] = {
    { 0, "Min" }, { 1629, "0" }, { 1951, "1" }, { 2214, "2" }, { 2506, "3" }, { 2798, "4" },
    { 3090, "5" }, { 3382, "6" }, { 3675, "7" }, { 3967, "8" }, { 4259, "9" }, { 4551, "10" },
    { 4843, "11" }, { 5136, "12" }, { 5428, "13" }, { 5720, "14" }, { 6012, "15" }, { 6304, "16" },
    { 6596, "17" }, { 6889, "18" }, { 7181, "19" }, { 7473, "20" }, { 7765, "21" }, { 8057, "22" },
    { 8350, "23" }, { 8642, "24" }, { 8934, "25" }, { 9226, "26" }, { 9518, "27" }, { 9810, "28" },
    { 10103, "29" }, { 10395, "30" }, { 10687, "31" }, { 10979, "32" }, { 11271, "33" }, { 11564, "34" },
    { 11856, "35" }, { 12148, "36" }, { 12440, "37" }, { 12732, "38" }, { 13024, "39" }, { 13317, "40" },
    { 13609, "41" }, { 13901, "42" }, { 14193, "43" }, { 14485, "44" }, { 14778, "45" }, { 15070, "46" },
    { 15362, "47" }, { 15654, "48" }, { 15946, "49" }, { 16238, "50" }, { 16531, "51" }, { 16823, "52" },
    { 17115, "53" }, { 17407, "54" }, { 17699, "55" }, { 17991, "56" }, { 18284, "57" }, { 18576, "58" },
    { 18868, "59" }, { 19160, "60" }, { 19452, "61" }, { 19745, "62" }, { 20037, "63" }, { 20329, "64" },
    { 20621, "65" }, { 20913, "66" }, { 21205, "67" }, { 21498, "68" }, { 21790, "69" }, { 22082, "70" },
    { 22374, "71" }, { 22666, "72" }, { 22959, "73" }, { 23251, "74" }, { 23543, "75" }, { 23835, "76" },
    { 24127, "77" }, { 24419, "78" }, { 24712, "79" }, { 25004, "80" }, { 25296, "81" }, { 25588, "82" },
    { 25880, "83" }, { 26173, "84" }, { 26465, "85" }, { 26757, "86" }, { 27049, "87" }, { 27341, "88" },
    { 27633, "89" }, { 27926, "90" }, { 28218, "91" }, { 28510, "92" }, { 28802, "93" }, { 29094, "94" },
    { 29387, "95" }, { 29679, "96" }, { 29971, "97" }, { 30263, "98" }, { 30555, "99" }, { 30847, "100" },
    { 31140, "Max" },
};

namespace
{
// Points the position table passes through exactly; between them it is the
// straight line, so it stays within a few micro-units of the line through its
// ends and every step lies between 0.003418 and 0.003426.
struct Anchor
{
    int index;
    double value;
};
// Indices must rise from 0 to 32767 so that the segments fill the whole table, and values must
// rise for the binary search. The neighbouring pairs fix where the scale crosses 0 and 50.
constexpr Anchor positionAnchors[] = {
    { 0, -6.0713441371917725 },    { 1773, -0.00319457228761137 }, { 1774, 0.00022795992117752 },
    { 8192, 21.96603870391846 },   { 16383, 49.99999809265137 },   { 16384, 50.00341987609864 },
    { 24576, 78.0408058166504 },   { 32767, 106.07476425170898 },
};

// Typed numbers above this read as the knob minimum.
constexpr double knobTextCeiling = 106.07477188110352;

std::array<double, knobPositionCount> buildPositionTable()
{
    std::array<double, knobPositionCount> table {};
    for (size_t a = 0; a + 1 < std::size (positionAnchors); ++a)
    {
        const auto& lo = positionAnchors[a];
        const auto& hi = positionAnchors[a + 1];
        for (int k = lo.index; k <= hi.index; ++k)
            table[(size_t) k] = lo.value + (hi.value - lo.value) * (double) (k - lo.index) / (double) (hi.index - lo.index);
    }
    // Interpolation can round at a segment's end, so the anchors are written again exactly.
    for (const auto& anchor : positionAnchors)
        table[(size_t) anchor.index] = anchor.value;
    return table;
}
} // namespace

const double* knobPositionTable()
{
    // Built once, on the first call, even if threads arrive together; the returned pointer then
    // stays valid until the program exits.
    static const auto table = buildPositionTable();
    return table.data();
}

juce::String knobTextFromValue (float value, int)
{
    // Limiting before the cast keeps it within int range, and NaN fails both tests and shows
    // "Min". A value of 0.5 gives 16384, between 16238 and 16531, so "50".
    const float scaled = value * 32768.0f;
    int k = 0;
    if (scaled >= 32768.0f)
        k = 32768;
    else if (scaled > 0.0f)
        k = (int) scaled;

    const char* label = knobScaleTable[0].label;
    for (const auto& row : knobScaleTable)
    {
        if (k < row.threshold)
            break;
        label = row.label;
    }
    return label;
}

float knobValueFromText (const juce::String& text)
{
    if (text.toLowerCase() == "min")
        return 0.0f;
    // Without this test the word would fail to parse as a number and give the minimum.
    if (text.toLowerCase() == "max")
        return 1.0f;

    // This string must outlive the pointers into it that strtof uses.
    const auto utf8 = text.toStdString();
    const char* start = utf8.c_str();
    char* end = nullptr;
    const float number = std::strtof (start, &end);
    if (end == start || ! std::isfinite (number) || number > knobTextCeiling)
        return 0.0f;

    // The first entry strictly above the number gives the position: 50 passes 49.999998 at 16383
    // and stops at 16384, giving 0.5. Below the first entry the result is 0; from the last entry
    // up to the ceiling the search returns the end, giving 1.
    const double* table = knobPositionTable();
    const auto* upper = std::upper_bound (table, table + knobPositionCount, (double) number);
    return (float) (upper - table) / 32768.0f;
}

juce::String mixTextFromValue (float value, int)
{
    return juce::String (value * 100.0f, 1) + " %";
}

float mixValueFromText (const juce::String& text)
{
    // The leading number is read and the " %" ignored, so "50.0 %" gives 0.5; "150" is limited to
    // 1, and text without a number gives 0.
    return juce::jlimit (0.0f, 1.0f, text.getFloatValue() / 100.0f);
}
