// The standard designs behind the block: polyphase low-pass sets and the exact
// conversion of direct-form biquads into the engine's rotation form.
#include "tools/tablegen/DesignConstants.h"
#include "tools/tablegen/FirDesign.h"
#include "tools/tablegen/ModelDesign.h"
#include "tools/tablegen/SectionDesign.h"
#include "tools/tablegen/TableBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using namespace tabledesign;

// Offsets and sizes here count 32-bit words of the block, not bytes. The first set, for example,
// lies at 4164 - 1636 = 2528.
struct SetCase
{
    // The mirror index and the leading zeros belong together: 2 * centre - (words - 1) equals
    // zeros. For 224 words around 113 that gives 226 - 223 = 3, so a new row must keep this
    // relation.
    int offset, words, centre, zeros, factor;
};
// Offsets inside the data block (E+4164, E+4388, E+4500 less E+1636).
const SetCase resamplerSets[] = { { 2528, 224, 113, 3, 4 }, { 2752, 112, 56, 1, 2 }, { 2864, 90, 45, 1, 1 } };

TEST (ResamplerSets, AreSymmetricWithLeadingZerosAndUnitPhaseSums)
{
    const TableSet set = designSet (setGeometries[0]);
    for (const auto& c : resamplerSets)
    {
        SCOPED_TRACE (c.words);
        auto h = [&] (int n) { return wordFloat (set.data[(size_t) (c.offset + n)]); };
        for (int n = 0; n < c.zeros; ++n)
            EXPECT_EQ (h (n), 0.0f);
        // The loop starts after the leading zeros because they have no partner: n = 3 mirrors to
        // 223, the last word of the first set, while n = 2 would read beyond it. The comparison is
        // exact, so both halves must hold the same floats.
        for (int n = c.zeros; n < c.words; ++n)
            ASSERT_EQ (h (n), h (2 * c.centre - n)) << n;
        // With an up-sampling factor of 4, each output phase uses every fourth coefficient. Each
        // phase needs a DC gain of one by itself; a correct total with unequal phases would turn a
        // constant input into a ripple at the model rate.
        for (int p = 0; p < c.factor; ++p)
        {
            double sum = 0.0;
            for (int n = p; n < c.words; n += c.factor)
                sum += h (n);
            EXPECT_NEAR (sum, 1.0, 1e-6) << "phase " << p;
        }
        EXPECT_GT (h (c.centre), h (c.centre - 1)); // a low-pass peaks at its centre
    }
}

TEST (ResamplerSets, PassTheAudioBandAndStopImages)
{
    // (set, factor, pass-band edge and stop-band start as fractions of the model
    // rate, least stop-band attenuation in dB)
    struct Band
    {
        LowPassRequest request;
        double passEdge, stopStart, stopDb;
    };
    // The last set does not change the rate, so it has no images to stop. Its stop-band start of
    // 1.0 lies above 0.5 and makes the stop-band loop run zero times.
    const Band bands[] = {
        { { 224, 3, 4, design::up4Cutoff, design::up4Beta }, 20000.0 / 176400.0, 29100.0 / 176400.0, 90.0 },
        { { 112, 1, 2, design::up2Cutoff, design::up2Beta }, 40000.0 / 192000.0, 73200.0 / 176400.0, 85.0 },
        { { 90, 1, 1, design::up1Cutoff, design::up1Beta }, 40000.0 / 176400.0, 1.0, 0.0 },
    };
    for (const auto& b : bands)
    {
        SCOPED_TRACE (b.request.words);
        const auto h = designPolyphaseLowPass (b.request);
        for (double f = 0.0; f <= b.passEdge; f += b.passEdge / 64.0)
            ASSERT_NEAR (20.0 * std::log10 (firMagnitude (h, f, b.request.factor)), 0.0, 0.01) << f;
        // Frequencies are fractions of the model rate, so 0.5 is its Nyquist limit and the scan
        // ends there.
        for (double f = b.stopStart; f <= 0.5; f += 0.001)
            ASSERT_LT (20.0 * std::log10 (firMagnitude (h, f, b.request.factor)), -b.stopDb) << f;
    }
}

// Direct-form reference in double precision.
std::vector<double> runDirect (const Biquad& b, const std::vector<double>& x)
{
    std::vector<double> y;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double v : x)
    {
        // The recursion takes the leading denominator coefficient as 1, so a Biquad must arrive
        // normalised.
        const double o = b.b0 * v + b.b1 * x1 + b.b2 * x2 - b.a1 * y1 - b.a2 * y2;
        x2 = x1; x1 = v; y2 = y1; y1 = o;
        y.push_back (o);
    }
    return y;
}

// The engine's section step, in the arithmetic type T.
template <typename T>
std::vector<double> runRotation (const Rotation& r, const std::vector<double>& x)
{
    T c[7];
    // Rounding the coefficients to T here, before the run, lets the float version show the error
    // of stored coefficients and of the arithmetic together.
    for (int i = 0; i < 7; ++i)
        c[i] = (T) r[(size_t) i];
    T s0 = 0, s1 = 0;
    std::vector<double> y;
    for (double d : x)
    {
        const T v0 = (T) d;
        // Two plane rotations in a row: (v0, s0) turns into (w, v), then (s1, w) turns into (n0,
        // n1). With unit-length coefficient pairs, the new state's energy plus v squared equals
        // the old state's energy plus the input squared.
        const T w = c[0] * v0 + c[1] * s0;
        const T v = c[0] * s0 - c[1] * v0;
        const T n0 = c[3] * s1 - c[4] * w;
        const T n1 = c[4] * s1 + c[3] * w;
        // The states are replaced only after both rotations have read the old values; the output
        // below then mixes v with the new states.
        s0 = n0; s1 = n1;
        y.push_back ((double) ((c[2] * v + c[5] * n0) + c[6] * n1));
    }
    return y;
}

TEST (SectionConversion, RotationFormMatchesTheDirectForm)
{
    const double fs = 176400.0;
    // The list covers poles very near the unit circle (3 Hz at 44.1 kHz), plain gains without
    // poles, a negative gain, and a single real pole at -0.9 from the last row.
    const Biquad cases[] = {
        butterworthLowPass (1000.0, std::sqrt (0.5), fs), butterworthHighPass (3.0, std::sqrt (0.5), 44100.0),
        butterworthLowPass (80000.0, std::sqrt (0.5), fs), butterworthLowPass (3.5, 0.5, 192000.0),
        bilinear (1.0, 0.0, 1.0, 1.0, 100.0, 4.0e6, 300.0, fs), // a notch
        bilinear (1.0, 3000.0, 0.0, 1.0, 2000.0, 1.0e6, 300.0, fs), // a shelf with a high-pass
        firstOrderHighPass (2.0, 192000.0), firstOrderLowPass (2.45, 176400.0),
        gain (1.0), gain (-2.5),
        { 0.3, -0.2, 0.1, -0.5, 0.25 }, { 1.0, 0.0, 0.0, 0.9, 0.0 },
    };
    std::mt19937 rng (7);
    std::normal_distribution<double> noise;
    std::vector<double> x (4000);
    for (auto& v : x)
        v = noise (rng);
    x[0] = 1.0;

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (i);
        const auto r = toRotation (cases[i]);
        EXPECT_NEAR (r[0] * r[0] + r[1] * r[1], 1.0, 1e-12);
        EXPECT_NEAR (r[3] * r[3] + r[4] * r[4], 1.0, 1e-12);
        const auto want = runDirect (cases[i], x);
        const auto got = runRotation<double> (r, x);
        double peak = 0.0, err = 0.0, ferr = 0.0;
        const auto single = runRotation<float> (r, x);
        for (size_t n = 0; n < x.size(); ++n)
        {
            peak = std::max (peak, std::fabs (want[n]));
            err = std::max (err, std::fabs (got[n] - want[n]));
            ferr = std::max (ferr, std::fabs (single[n] - want[n]));
        }
        // The tolerance grows with the output peak but never drops below the value for a peak of
        // 1, so filters that let little through are held to an absolute error.
        EXPECT_LT (err, 1e-9 * std::max (1.0, peak));
        EXPECT_LT (ferr, 1e-4 * std::max (1.0, peak)); // the stored floats stay close
        EXPECT_NEAR (rotationMagnitude (r, 1234.0, fs), biquadMagnitude (cases[i], 1234.0, fs), 1e-9);
    }
}
} // namespace
