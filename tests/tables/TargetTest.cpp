// The sound targets of the designed tables, measured on the engine with the
// embedded block (the same measurements the report tool prints).
#include "tools/tablereport/Measurements.h"
#include "tools/tablereport/StaticMatch.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace tablereport;

TEST (TableTargets, ImpulsePeaksAtTheReportedLatencyAndMixHasNoComb)
{
    for (double fs : sampleRates)
        for (int channels : { 1, 2 })
        {
            // Mono runs at two rates only, one on either side of the 150 kHz split below, so both
            // peak bounds are exercised with one channel as well as with two.
            if (channels == 1 && fs != 44100.0 && fs != 176400.0)
                continue;
            SCOPED_TRACE (testing::Message() << fs << " Hz, " << channels << " channels");
            const auto l = measureLatency (fs, channels);
            if (fs < 150000.0)
            {
                EXPECT_EQ (l.peakOffset, 0);
            }
            else
            {
                EXPECT_LE (std::abs (l.peakOffset), 1);
            }
            // This limit is separate from the 150 kHz one: at 176.4 kHz the peak may be a sample
            // off, yet the mix must still stay within 0.5 dB, while at 192 kHz only the peak is
            // checked.
            if (fs < 190000.0)
            {
                EXPECT_LE (l.mixDeviationDb, 0.5);
            }
        }
}

TEST (TableTargets, RestIsFlatAndFreeOfImagesAndAliases)
{
    for (double fs : sampleRates)
    {
        SCOPED_TRACE (fs);
        const auto t = measureTransparency (fs);
        // Flatness is bounded below 150 kHz only; the limit on spurious content further down holds
        // at every rate in the list.
        if (fs < 150000.0)
        {
            EXPECT_LE (t.flatnessDb, 0.5) << "to " << t.topHz << " Hz";
        }
        EXPECT_LE (t.spuriousDb, -80.0);
    }
}

TEST (TableTargets, SettledReductionFollowsZeroLatency)
{
    for (bool limit : { false, true })
        for (int row : { 6, 21 })
        {
            const auto s = measureStaticCurve (44100.0, row, limit);
            EXPECT_LE (s.worstErrorDb, 1.5) << (limit ? "Limit" : "Comp") << " row " << row << " at " << s.worstLevelDb << " dBFS";
        }
}

TEST (TableTargets, BothModesHaveTheSameStaticGainAcrossTheSpectrum)
{
    // Fewer points than the report tool: its worst cases lie in the bass, at the
    // middle and top of the knob and at both ends of the level range.
    const std::vector<double> all (std::begin (matchFrequencies), std::end (matchFrequencies));
    // The lowest rate runs the full frequency list and the two higher ones a subset of three,
    // which keeps the bass points at each rate.
    const struct
    {
        double fs;
        std::vector<double> frequencies;
    } cases[] = { { 44100.0, all }, { 96000.0, { 40.0, 100.0, 1000.0 } }, { 192000.0, { 40.0, 100.0, 1000.0 } } };
    // The gap is signed, hence the fabs in the check: neither mode may be more than 1.5 dB above
    // or below the other. The message names the worst setting, so a failure can be reproduced from
    // the log.
    for (const auto& c : cases)
        for (const auto& m : measureStaticMatch (c.fs, c.frequencies, { -40.0, -25.0, -10.0, 0.0 }, { 0.5f, 0.8f, 1.0f }))
            EXPECT_LE (std::fabs (m.gapDb), 1.5) << c.fs << " Hz rate, " << m.frequency << " Hz sine, " << (m.worst.limit ? "Limit " : "Comp ")
                                                 << m.worst.peakReduct << ", " << m.worst.levelDb << " dBFS: " << m.gapDb << " dB";
}

TEST (TableTargets, FactoryProgramsHaveTheSameOutputLevelInBothModes)
{
    for (const auto& d : outputLevelDifferences (44100.0))
        EXPECT_NEAR (d.originalDb, d.zeroLatencyDb, 1.0) << "program " << d.program << " at " << d.levelDb << " dBFS";
}

TEST (TableTargets, StepsAreFollowedWithATwoStageRelease)
{
    for (bool zeroLatency : { false, true })
    {
        SCOPED_TRACE (zeroLatency ? "Zero Latency" : "Original Match");
        const auto d = measureDynamics (44100.0, zeroLatency);
        // Enough reduction has to build up first, as the attack and release times below describe
        // how that reduction comes and goes.
        EXPECT_GT (d.reductionDb, 3.0);
        EXPECT_GE (d.attack90, 0.010);
        EXPECT_LE (d.attack90, 0.040);
        EXPECT_GE (d.release50, 0.040);
        EXPECT_LE (d.release50, 0.150);
        // The stretch from 50 to 90 percent has to last longer than the whole first half of the
        // release.
        EXPECT_GT (d.release50to90, d.release50);
    }
}

TEST (TableTargets, ReductionRisesWithLevelAndWithPeakReduct)
{
    EXPECT_LE (measureMonotonicity (48000.0), 0.01);
}

TEST (TableTargets, NeedleReadsItsStatedPositions)
{
    for (double fs : { 44100.0, 192000.0 })
    {
        SCOPED_TRACE (fs);
        const auto m = measureMeter (fs);
        // This is the linear map below at a gain of 1: (8.0071955 + 0.0751061) * 0.07406 = 0.5986.
        EXPECT_NEAR (m.restGr, 0.599, 0.002);
        // The "GR" needle maps gain A linearly: 6 dB of reduction reads about 0.30.
        const double expected = (std::pow (10.0, -m.sixDbReduction / 20.0) * 8.0071955 + 0.0751061) * 0.07406;
        // The expected value is computed from the reduction actually measured, not from a nominal
        // 6 dB, so a reduction of 5 dB, which the next check allows, does not upset the needle
        // check.
        EXPECT_NEAR (m.sixDbGr, expected, 0.01);
        EXPECT_NEAR (m.sixDbReduction, 6.0, 1.5);
        // At peak 0.3 the map used below would give (13.8014 + 0.0751) * 0.07406 = 1.028, which is
        // past 1.0; at 0.15 it gives about 0.517.
        EXPECT_GE (m.plus10Peak03, 1.0);
        // Below the pin the "+10" needle maps the model-rate audio peak linearly.
        EXPECT_NEAR (m.plus10Peak015, (0.15 * 46.004658 + 0.0751061) * 0.07406, 0.03) << "peak 0.15";
        // With no signal only the offset of the map is left: 0.0751061 * 0.07406 = 0.00556.
        EXPECT_NEAR (m.silencePlus10, 0.0056, 0.0003);
        EXPECT_NEAR (m.silencePlus4, 0.0056, 0.0003);
    }
}

TEST (TableTargets, DefaultSettingsAddALittleColour)
{
    const double thd = measureThdPercent (44100.0);
    // The lower bound matters as much as the upper one: a perfectly linear path at default
    // settings fails here.
    EXPECT_GE (thd, 0.01);
    EXPECT_LE (thd, 1.0);
}

TEST (TableTargets, KnobSweepsStayFiniteAndBounded)
{
    for (double fs : { 44100.0, 192000.0 })
    {
        SCOPED_TRACE (fs);
        const auto s = measureSafety (fs, 512); // the report tool samples every 64 positions
        EXPECT_TRUE (s.finite);
        EXPECT_LT (s.peakOutput, 4.0);
    }
}

TEST (TableTargets, NeighbouringPeakReductPositionsDifferLittle)
{
    EXPECT_LE (measureKnobStepDb (48000.0), 0.25);
}
} // namespace
