#include "tools/tablegen/TableBlock.h"

#include "tools/tablegen/DesignConstants.h"
#include "tools/tablegen/FirDesign.h"
#include "tools/tablegen/ModelDesign.h"
#include "tools/tablegen/SectionDesign.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tabledesign
{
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

std::vector<float> designGainCurve()
{
    // Anchors in dB: the low ramp is straight in dB, the rest a monotone cubic
    // (Fritsch-Carlson) so that no position overshoots its neighbours.
    const auto& a = design::gainAnchors;
    const int n = (int) std::size (a);
    std::vector<double> x, y;
    for (int i = 0; i < n; ++i)
    {
        x.push_back (a[i].position);
        y.push_back (20.0 * std::log10 ((double) a[i].gain));
    }
    const int first = design::firstCubicAnchor;
    const int count = n - first;
    std::vector<double> d ((size_t) count - 1), m ((size_t) count);
    for (int i = 0; i < count - 1; ++i)
        d[(size_t) i] = (y[(size_t) (first + i + 1)] - y[(size_t) (first + i)]) / (x[(size_t) (first + i + 1)] - x[(size_t) (first + i)]);
    m[0] = d[0];
    m[(size_t) count - 1] = d[(size_t) count - 2];
    for (int i = 1; i < count - 1; ++i)
    {
        const double h0 = x[(size_t) (first + i)] - x[(size_t) (first + i - 1)];
        const double h1 = x[(size_t) (first + i + 1)] - x[(size_t) (first + i)];
        const double w1 = 2.0 * h1 + h0, w2 = h1 + 2.0 * h0;
        m[(size_t) i] = d[(size_t) i - 1] * d[(size_t) i] <= 0.0 ? 0.0 : (w1 + w2) / (w1 / d[(size_t) i - 1] + w2 / d[(size_t) i]);
    }

    std::vector<float> curve ((size_t) gainPositions);
    for (int g = 0; g < gainPositions; ++g)
    {
        if (g <= a[0].position) { curve[(size_t) g] = a[0].gain; continue; }
        if (g >= a[n - 1].position) { curve[(size_t) g] = a[n - 1].gain; continue; }
        int i = 0;
        while (g >= a[i + 1].position)
            ++i;
        if (g == a[i].position) { curve[(size_t) g] = a[i].gain; continue; }
        const double h = x[(size_t) i + 1] - x[(size_t) i];
        const double t = (g - x[(size_t) i]) / h;
        double db;
        if (i < first)
            db = i == 0 ? design::gainFloorDb + (y[1] - design::gainFloorDb) * (g - x[0] - 1.0) / (h - 1.0)
                        : y[(size_t) i] + (y[(size_t) i + 1] - y[(size_t) i]) * t;
        else
        {
            const double t2 = t * t, t3 = t2 * t;
            const double m0 = m[(size_t) (i - first)], m1 = m[(size_t) (i - first + 1)];
            db = (2 * t3 - 3 * t2 + 1) * y[(size_t) i] + (t3 - 2 * t2 + t) * h * m0
               + (-2 * t3 + 3 * t2) * y[(size_t) i + 1] + (t3 - t2) * h * m1;
        }
        curve[(size_t) g] = (float) std::pow (10.0, db / 20.0);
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
        const double x = ((double) k - 370.57266) / 95.450539;
        const double ceiling = x >= 0.0 ? design::curveCeilingPositive : design::curveCeilingNegative;
        const double p = design::curveExponent;
        curve[(size_t) k] = (float) (x / std::pow (std::pow (std::fabs (x) / ceiling, p) + 1.0, 1.0 / p));
    }
    return curve;
}

double detectorGainForKnob (double peakReduct)
{
    const double k = std::clamp (peakReduct, 0.0, design::knobFlatAbove);
    if (k <= design::knobSilentBelow)
        return 0.0;
    const double db = design::thresholdSlopeDb * (k - design::defaultPeakReduct);
    double g = design::detectorGainAtDefault * std::pow (10.0, db / 20.0);
    if (k < design::knobFullFrom)
    {
        const double t = (k - design::knobSilentBelow) / (design::knobFullFrom - design::knobSilentBelow);
        g *= t * t * (3.0 - 2.0 * t);
    }
    return g;
}

TableSet designSet (const SetGeometry& geometry)
{
    TableSet set;
    set.geometry = geometry;
    const ModelBank bank = designModelBank (geometry);
    for (int s = 0; s < bankWords; ++s)
        set.bank[(size_t) s] = bank.words[(size_t) s];

    set.curveSetup = { floatWord (510.0f), floatWord (95.450539f), floatWord (370.57266f) };
    const float stepScale = (float) (1.0 / ((double) geometry.rampBlocks * geometry.stepsPerBlock));
    set.smoothingSetup = { 32u, (std::uint32_t) geometry.rampBlocks, floatWord (geometry.stepsPerBlock), floatWord (stepScale) };

    // Data block: descriptors, grid, curve, the three resampler sets.
    auto& d = set.data;
    const std::uint32_t descriptors[6] = { 0x48000504u, 0x201F1002u, 0x48000504u, 0x2023100Au, 0x2A000504u, 0x201F1002u };
    std::copy (std::begin (descriptors), std::end (descriptors), d.begin());
    size_t at = 6;
    for (int row = 0; row < 201; ++row)
        for (int j = 0; j < 10; ++j)
            d[at++] = floatWord (j == 9 ? 1.0f : j == 8 ? (float) design::colour : 0.0f);
    for (float v : designOutputCurve())
        d[at++] = floatWord (v);
    const FirSpec firs[3] = { { 224, 3, 4, design::up4Cutoff, design::up4Beta },
                              { 112, 1, 2, design::up2Cutoff, design::up2Beta },
                              { 90, 1, 1, design::up1Cutoff, design::up1Beta } };
    for (const auto& spec : firs)
        for (double h : designPolyphaseLowPass (spec))
            d[at++] = floatWord ((float) h);
    // The last two words stay zero.

    set.compLimitPairs = { floatWord (1.0f), floatWord (0.0f), floatWord (0.99f), floatWord (0.036530629f) };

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
    bytes.reserve (14362920);
    auto word = [&bytes] (std::uint32_t w)
    {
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
