#include "ProcessorFixture.h"

#include "processor/NeedleLaw.h"

#include <gtest/gtest.h>

#include <cstdio>

// What a user reads off the VU face with steady tones, in both processing
// modes: the needle stands on the "GR" mark of the reduction the audio really
// gets, and "+10" / "+4" show the same output level in both modes.
namespace
{
using namespace qxtest;
namespace ids = ParameterIds;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// The order matters: the values 0 and 1 index the rows of the needle array in the output-scale
// test and are cast back to Mode for its messages.
enum class Mode
{
    originalMatch,
    zeroLatency
};

const char* nameOf (Mode mode) { return mode == Mode::originalMatch ? "Original Match" : "Zero Latency"; }

struct Settled
{
    double gainDb;    // output over input, RMS of the last quarter second
    float needle;
};

// A fresh processor fed a 1 kHz stereo sine for 2.5 s.
Settled settle (Mode mode, int meter, double inputDb, float peakReduct)
{
    auto p = makeProcessor (rate);
    setParameter (*p, ids::latencyMode, mode == Mode::zeroLatency ? 1.0f : 0.0f);
    // Meter indices 0, 1 and 2 become the normalised values 0, 0.5 and 1.
    setParameter (*p, ids::meter, (float) meter / 2.0f);
    setParameter (*p, ids::peakReduct, peakReduct);

    // 120000 and 12000 samples. Blocks are measured whole, from the one starting at 107520 to the
    // one ending at 120320, so 25 blocks or 12800 samples count.
    const int total = (int) (2.5 * rate), measured = (int) (0.25 * rate);
    const double amplitude = std::pow (10.0, inputDb / 20.0);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    juce::MidiBuffer midi;
    double sumIn = 0.0, sumOut = 0.0;

    for (int start = 0; start < total; start += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
            left[(size_t) i] = right[(size_t) i]
                = (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (start + i) / rate));

        // The input has to be summed before processBlock, because the buffer below refers to these
        // same vectors and the output overwrites them.
        if (start + blockSize > total - measured)
            for (float x : left)
                sumIn += (double) x * x;

        float* channels[] = { left.data(), right.data() };
        juce::AudioBuffer<float> buffer (channels, 2, blockSize);
        p->processBlock (buffer, midi);

        if (start + blockSize > total - measured)
            for (float y : left)
                sumOut += (double) y * y;
    }
    // Both sums cover the same number of samples, so their ratio is already the ratio of mean
    // squares.
    return { 10.0 * std::log10 (sumOut / sumIn), p->needlePosition.load() };
}

constexpr float reducingPeakReduct = 0.8f;

// The input level at which the audio is reduced by `reductionDb` against a
// quiet tone, found by bisection; returns the settled result there.
Settled atReduction (Mode mode, double reductionDb, double& reductionFound)
{
    // The gain of a quiet tone at the same knob setting is the reference, so any fixed gain
    // cancels out of the difference.
    const double unreduced = settle (mode, needle::gainReduction, -70.0, reducingPeakReduct).gainDb;
    double low = -70.0, high = 6.0;
    Settled result = settle (mode, needle::gainReduction, low, reducingPeakReduct);
    reductionFound = unreduced - result.gainDb;

    // Fourteen halvings narrow the 76 dB span to about 0.005 dB. For a target of 0 the search is
    // skipped and the -70 dBFS run above is the result.
    if (reductionDb > 0.0)
        for (int step = 0; step < 14; ++step)
        {
            const double level = 0.5 * (low + high);
            result = settle (mode, needle::gainReduction, level, reducingPeakReduct);
            reductionFound = unreduced - result.gainDb;
            // The search relies on the reduction growing with the level: too little raises the
            // lower bound, too much drops the upper one. A target out of reach ends near a bound,
            // and the caller's check on the found value fails.
            if (std::abs (reductionFound - reductionDb) < 0.05)
                break;
            (reductionFound < reductionDb ? low : high) = level;
        }
    return result;
}
} // namespace

TEST (NeedleReading, GrNeedleStandsOnTheMarkOfTheRealReduction)
{
    for (Mode mode : { Mode::originalMatch, Mode::zeroLatency })
        for (double reduction : { 0.0, 3.0, 6.0, 10.0, 20.0 })
        {
            SCOPED_TRACE (juce::String (nameOf (mode)) + ", " + juce::String (reduction) + " dB");
            double found = 0.0;
            const auto settled = atReduction (mode, reduction, found);
            ASSERT_NEAR (found, reduction, 0.2) << "no steady tone gives this reduction";

            const double reads = needle::readingDb (settled.needle);
            std::printf ("%-14s reduction %6.3f dB: needle %.4f (mark %.4f) reads %7.3f dB, off by %.3f dB\n", nameOf (mode),
                         found, settled.needle, needle::markPosition (-reduction), reads, std::abs (reads + found));
            // The law reads the real reduction to within 0.01 dB; its offset
            // term alone moves it by 0.07 dB at rest and 0.8 dB at 20 dB.
            EXPECT_NEAR (reads, -found, 0.02);
        }
}

TEST (NeedleReading, OutputScalesAgreeBetweenModesAndPlus4ReadsHotter)
{
    // The first value is 9092 / 32768, a knob position labelled "25".
    for (float peakReduct : { 0.2774658203125f, 0.5f })
        for (double inputDb : { -30.0, -20.0, -10.0, 0.0 })
        {
            float needles[2][3] {};
            for (Mode mode : { Mode::originalMatch, Mode::zeroLatency })
                for (int meter : { (int) needle::plus10, (int) needle::plus4 })
                    needles[(int) mode][meter] = settle (mode, meter, inputDb, peakReduct).needle;

            for (int meter : { (int) needle::plus10, (int) needle::plus4 })
            {
                SCOPED_TRACE (juce::String ("peak reduct ") + juce::String (peakReduct) + ", " + juce::String (inputDb)
                              + " dBFS, meter " + (meter == needle::plus10 ? "+10" : "+4"));
                // Needle positions are turned into levels first, so the 1 dB tolerance applies to
                // the level shown and not to needle travel.
                const double engineDb = 20.0 * std::log10 (needle::levelAt (meter, needles[0][meter]));
                const double modelDb = 20.0 * std::log10 (needle::levelAt (meter, needles[1][meter]));
                std::printf ("peak %.3f %5.1f dBFS %-3s: Original Match %.4f, Zero Latency %.4f (%+.2f dB)\n", peakReduct,
                             inputDb, meter == needle::plus10 ? "+10" : "+4", needles[0][meter], needles[1][meter],
                             modelDb - engineDb);
                EXPECT_NEAR (modelDb, engineDb, 1.0);
            }

            for (int mode : { 0, 1 })
            {
                // The strict comparison is made only while the "+10" needle stands below 1.0.
                if (needles[mode][needle::plus10] < 1.0f)
                {
                    EXPECT_GT (needles[mode][needle::plus4], needles[mode][needle::plus10]) << nameOf ((Mode) mode);
                }
            }
        }
}
