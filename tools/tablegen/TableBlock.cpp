/*
 * Assembles the complete binary table content: a header, one shared gain curve, and a table set
 * for each geometry. buildContent drives the work, calling designSet per geometry and writing the
 * result out word by word. designSet joins the parameter bank from designModelBank with the output
 * curve, the filter coefficients and one knob row per position. detectorGainForKnob is reached
 * through knobRow, which calls it for one of the slots. Tables are held as 32-bit words, with
 * floats stored by bit pattern.
 */
#include "tools/tablegen/TableBlock.h"

#include "tools/tablegen/DesignConstants.h"
#include "tools/tablegen/FirDesign.h"
#include "tools/tablegen/ModelDesign.h"
#include "tools/tablegen/SectionDesign.h"
#include "processor/ZeroLatencyModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tabledesign
{
// rampBlocks * blockSize spans about 50 ms in each row, for example 75 * 32 / 48000 = 0.05 s, so
// the two have to change together.
const SetGeometry setGeometries[6] = {
    { 44100, 32, 87, 4, 69, 32.0f, { { 224, 116, 4, 4164 }, { 224, 116, 4, 4164 }, { 224, 448, 4, 4164 }, { 56, 112, 4, 0 } } },
    { 48000, 32, 87, 4, 75, 32.0f, { { 224, 116, 4, 4164 }, { 224, 116, 4, 4164 }, { 224, 448, 4, 4164 }, { 56, 112, 4, 0 } } },
    { 88200, 64, 119, 2, 69, 32.0f, { { 112, 116, 2, 4388 }, { 112, 116, 2, 4388 }, { 112, 224, 2, 4388 }, { 56, 112, 2, 0 } } },
    { 96000, 64, 119, 2, 75, 32.0f, { { 112, 116, 2, 4388 }, { 112, 116, 2, 4388 }, { 112, 224, 2, 4388 }, { 56, 112, 2, 0 } } },
    { 176400, 64, 152, 1, 138, 16.0f, { { 90, 180, 1, 4500 }, { 90, 180, 1, 4500 }, { 90, 180, 1, 4500 }, { 89, 180, 1, 0 } } },
    { 192000, 64, 152, 1, 150, 16.0f, { { 90, 180, 1, 4500 }, { 90, 180, 1, 4500 }, { 90, 180, 1, 4500 }, { 89, 180, 1, 0 } } },
};

std::uint32_t floatWord (float f)
{
    // memcpy copies the bit pattern without breaking the aliasing rules; a cast would convert the
    // value instead.
    std::uint32_t w;
    std::memcpy (&w, &f, sizeof w);
    return w;
}

float wordFloat (std::uint32_t w)
{
    float f;
    std::memcpy (&f, &w, sizeof f);
    return f;
}

namespace
{
// The reference model's output gain for a "Gain" value, interpolated as it does.
double referenceGain (double knob)
{
    const double g = std::clamp (knob, 0.0, 1.0) * 100.0;
    // Capping i at 99 keeps i + 1 inside the table: knob 1.0 gives g = 100, i = 99 and a fraction
    // of 1, which is entry 100.
    const int i = std::min ((int) g, 99);
    return gainKnobTable[i] + (gainKnobTable[i + 1] - gainKnobTable[i]) * (g - i);
}

// Threshold of a reference surface row: the detector level (dB) at which its
// reduction reaches design::thresholdReductionDb, extrapolated past the last
// column with the row's last slope; +inf for a row without reduction.
double rowThresholdDb (int row)
{
    const double* r = compCurveTable + row * ZeroLatencyModel::curveColumns;
    const double want = design::thresholdReductionDb;
    for (int k = 1; k < ZeroLatencyModel::curveColumns; ++k)
        if (r[k] >= want)
            return -54.0 + 3.0 * ((k - 1) + (want - r[k - 1]) / (r[k] - r[k - 1]));
    const int last = ZeroLatencyModel::curveColumns - 1;
    const double slope = (r[last] - r[last - 1]) / 3.0;
    return slope > 0.0 ? 6.0 + (want - r[last]) / slope : HUGE_VAL;
}
} // namespace

std::vector<float> designGainCurve()
{
    // Below the anchor at design::referenceFrom the curve is straight in dB
    // between its anchors; from there on it is the reference knob table times a
    // ratio interpolated between the anchors, so every anchor is exact.
    const auto& a = design::gainAnchors;
    const int n = (int) std::size (a);
    std::vector<float> curve ((size_t) gainPositions);
    for (int g = 0; g < gainPositions; ++g)
    {
        if (g <= a[0].position) { curve[(size_t) g] = a[0].gain; continue; }
        if (g >= a[n - 1].position) { curve[(size_t) g] = a[n - 1].gain; continue; }
        int i = 0;
        // The two range checks above guarantee a later anchor beyond g, so this scan stops before
        // the end of the array.
        while (g >= a[i + 1].position)
            ++i;
        if (g == a[i].position) { curve[(size_t) g] = a[i].gain; continue; }
        const double x0 = a[i].position, x1 = a[i + 1].position;
        const double t = (g - x0) / (x1 - x0);
        if (i < design::firstReferenceAnchor)
        {
            const double y0 = i == 0 ? design::gainFloorDb : 20.0 * std::log10 ((double) a[i].gain);
            // The first segment starts at gainFloorDb one position after a[0], so a[0].gain never
            // enters a logarithm.
            const double start = i == 0 ? x0 + 1.0 : x0;
            const double y1 = 20.0 * std::log10 ((double) a[i + 1].gain);
            curve[(size_t) g] = (float) std::pow (10.0, (y0 + (y1 - y0) * (g - start) / (x1 - start)) / 20.0);
            continue;
        }
        // Dividing by the reference gain at both anchors cancels it there, leaving the anchor
        // gains. Position 16384 is knob 0.5, which reads reference entry 50.
        const double r0 = a[i].gain / referenceGain (x0 / 32768.0), r1 = a[i + 1].gain / referenceGain (x1 / 32768.0);
        curve[(size_t) g] = (float) (referenceGain (g / 32768.0) * (r0 + (r1 - r0) * t));
    }
    for (int g = 1; g < gainPositions; ++g) // rounding must not break the order
        curve[(size_t) g] = std::max (curve[(size_t) g], curve[(size_t) g - 1]);
    return curve;
}

std::vector<float> designOutputCurve()
{
    std::vector<float> curve ((size_t) curveWords);
    for (int k = 0; k < curveWords; ++k)
    {
        // Inverts index = 95.450539 x + 370.57266, so the 512 entries cover x from about -3.88 to
        // 1.47. designSet stores the same two constants in curveSetup; keep them equal.
        const double x = ((double) k - 370.57266) / 95.450539;
        const double ceiling = x >= 0.0 ? design::curveCeilingPositive : design::curveCeilingNegative;
        const double p = design::curveExponent;
        // Soft limiter: close to x for small inputs, approaching the ceiling for large ones. At
        // |x| = ceiling the output is ceiling / 2^(1/p), or 0.707 of it if p were 2.
        curve[(size_t) k] = (float) (x / std::pow (std::pow (std::fabs (x) / ceiling, p) + 1.0, 1.0 / p));
    }
    return curve;
}

double detectorGainForKnob (double peakReduct)
{
    // The engine's settled reduction is one curve of the detector level, so each
    // reference row maps to a detector gain that shifts that curve onto the row's
    // threshold; between rows the shift is interpolated in dB.
    const double k = std::clamp (peakReduct, 0.0, 1.0);
    if (k <= design::knobSilentBelow)
        return 0.0;
    const int rows = ZeroLatencyModel::curveRows;
    const int first = 2; // rows 0 and 1 ask for no reduction at all
    int j = first;
    // Stopping at rows - 2 keeps row j + 1 valid; the clamp on t then holds the end rows' values
    // outside the axis.
    while (j < rows - 2 && peakAxis[j + 1] <= k)
        ++j;
    const double t = std::clamp ((k - peakAxis[j]) / (peakAxis[j + 1] - peakAxis[j]), 0.0, 1.0);
    const double threshold = rowThresholdDb (j) + (rowThresholdDb (j + 1) - rowThresholdDb (j)) * t;
    // Row 6 is the reference: a threshold equal to its own gives detectorGainAtDefault, and one 20
    // dB lower gives ten times that gain.
    double g = design::detectorGainAtDefault * std::pow (10.0, (rowThresholdDb (6) - threshold) / 20.0);
    if (k < design::knobFullFrom)
    {
        // Smoothstep fade from 0 at knobSilentBelow to 1 at knobFullFrom, so the gain leaves
        // silence without a jump; u = 0.25 gives a factor of about 0.156.
        const double u = (k - design::knobSilentBelow) / (design::knobFullFrom - design::knobSilentBelow);
        g *= u * u * (3.0 - 2.0 * u);
    }
    return g;
}

TableSet designSet (const SetGeometry& geometry)
{
    TableSet set;
    set.geometry = geometry;
    // The bank has to exist before the knob rows, because knobRow copies the slots that do not
    // depend on the position from it.
    const ModelBank bank = designModelBank (geometry);
    for (int s = 0; s < bankWords; ++s)
        set.bank[(size_t) s] = bank.words[(size_t) s];

    set.curveSetup = { floatWord (510.0f), floatWord (95.450539f), floatWord (370.57266f) };
    // Reciprocal of the steps in a whole ramp: 69 blocks of 32 steps give 1 / 2208.
    const float stepScale = (float) (1.0 / ((double) geometry.rampBlocks * geometry.stepsPerBlock));
    set.smoothingSetup = { 32u, (std::uint32_t) geometry.rampBlocks, floatWord (geometry.stepsPerBlock), floatWord (stepScale) };

    // Data block: descriptors, grid, curve, the three resampler sets.
    auto& d = set.data;
    const std::uint32_t descriptors[6] = { 0x48000504u, 0x201F1002u, 0x48000504u, 0x2023100Au, 0x2A000504u, 0x201F1002u };
    std::copy (std::begin (descriptors), std::end (descriptors), d.begin());
    // Running write index without a bounds check: 6 + 2010 + 512 + 224 + 112 + 90 = 2954 words,
    // two short of dataWords. A changed length here needs dataWords adjusted too.
    size_t at = 6;
    for (int row = 0; row < 201; ++row)
        for (int j = 0; j < 10; ++j)
            d[at++] = floatWord (j == 9 ? 1.0f : j == 8 ? (float) design::colour : 0.0f);
    for (float v : designOutputCurve())
        d[at++] = floatWord (v);
    const LowPassRequest firs[3] = { { 224, 3, 4, design::up4Cutoff, design::up4Beta },
                              { 112, 1, 2, design::up2Cutoff, design::up2Beta },
                              { 90, 1, 1, design::up1Cutoff, design::up1Beta } };
    for (const auto& request : firs)
        for (double h : designPolyphaseLowPass (request))
            d[at++] = floatWord ((float) h);
    // The last two words stay zero.

    set.compLimitPairs = { floatWord (1.0f), floatWord (0.0f), floatWord (0.99f), floatWord (0.036530629f) };

    // Row h starts at h * knobSlotCount, with its words in knobSlots order.
    set.knobRows.resize ((size_t) gainPositions * knobSlotCount);
    for (int h = 0; h < gainPositions; ++h)
    {
        const auto row = knobRow (bank, h);
        std::copy (row.begin(), row.end(), set.knobRows.begin() + (std::ptrdiff_t) h * knobSlotCount);
    }
    return set;
}

std::vector<unsigned char> buildContent()
{
    std::vector<unsigned char> bytes;
    // Exact final size: 12 header bytes, 131076 for the gain curve, and six sets of 592993 words.
    // Update it when a field changes size.
    bytes.reserve (14362920);
    auto word = [&bytes] (std::uint32_t w)
    {
        // Writes the low byte first on any host: 0x48000504 becomes 04 05 00 48.
        for (int i = 0; i < 4; ++i)
            bytes.push_back ((unsigned char) (w >> (8 * i)));
    };
    for (char c : { 'Q', 'X', '5', 'T', 'D', 'S', 'P', '2' })
        bytes.push_back ((unsigned char) c);
    word ((std::uint32_t) std::size (setGeometries));
    for (float g : designGainCurve())
        word (floatWord (g));
    for (const auto& geometry : setGeometries)
    {
        // No tags or lengths separate the fields below, so their order and sizes are the format
        // itself and a reader must match them exactly.
        const TableSet set = designSet (geometry);
        for (auto v : { geometry.sampleRate, geometry.blockSize, geometry.latencySamples, (std::int32_t) knobSlotCount })
            word ((std::uint32_t) v);
        for (auto w : set.bank) word (w);
        for (auto w : set.curveSetup) word (w);
        for (auto w : set.smoothingSetup) word (w);
        for (const auto& r : geometry.resampler)
            for (auto v : r)
                word ((std::uint32_t) v);
        for (auto w : set.data) word (w);
        for (auto w : set.compLimitPairs) word (w);
        for (auto s : knobSlots) word ((std::uint32_t) s);
        for (auto w : set.knobRows) word (w);
    }
    return bytes;
}
} // namespace tabledesign
