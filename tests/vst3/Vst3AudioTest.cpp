/*
 * Renders audio through the built plug-in in a separate host process and compares the resulting
 * files with the input or with another render. Most tests go through one helper that generates a
 * signal, runs the host and returns input, output and exit status together; the bypass test builds
 * its own sine because it depends on the exact phase at the switch. Many comparisons are
 * bit-exact, which relies on the files holding 32-bit float samples. Each test keeps its files in
 * its own scratch folder, and several renders within a test reuse the same names there.
 */
#include "HostRunner.h"

#include <gtest/gtest.h>

using namespace vst3test;

namespace
{
struct Rendered
{
    HostResult result;
    juce::AudioBuffer<float> input, output;
};

Rendered render (const ScratchFolder& scratch, int channels, double rate, const juce::StringArray& options)
{
    Rendered r;
    // A quarter of a second is 12000 samples at 48 kHz, with the level step at sample 6000.
    r.input = testSignal (channels, (int) (rate * 0.25), rate);
    const auto in = scratch.file ("in.wav"), out = scratch.file ("out.wav");
    // A test may render several times into one folder. Removing the old output keeps a failed run
    // from being judged by the file of the run before it.
    out.deleteFile();
    writeWav (in, r.input, rate);
    juce::StringArray args { "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--block", "480" };
    args.addArray (options);
    // The exit code is not checked here, since some tests expect a failure; callers that use the
    // output have to check it first.
    r.result = runHost ("render", args);
    r.output = readWav (out);
    return r;
}

// True when output[i] == input[i - delay] exactly for every sample (zeros before).
::testing::AssertionResult isDelayedCopy (const Rendered& r, int delay)
{
    // The shapes are compared first so that the loops below can index both buffers with the same
    // channel and sample numbers.
    if (r.output.getNumChannels() != r.input.getNumChannels() || r.output.getNumSamples() != r.input.getNumSamples())
        return ::testing::AssertionFailure() << "output has another shape";
    for (int c = 0; c < r.input.getNumChannels(); ++c)
        for (int i = 0; i < r.input.getNumSamples(); ++i)
        {
            // With a delay of 87, outputs 0 to 86 must be exactly zero and output 87 must equal
            // input 0. The tail of the input that would fall past the end is not compared.
            const float expected = i < delay ? 0.0f : r.input.getSample (c, i - delay);
            if (r.output.getSample (c, i) != expected)
                return ::testing::AssertionFailure() << "channel " << c << " sample " << i << ": " << r.output.getSample (c, i)
                                                     << " instead of " << expected;
        }
    return ::testing::AssertionSuccess();
}
} // namespace

TEST (Vst3Audio, DryAndBypassedSignalsAlignWithTheReportedLatency)
{
    ScratchFolder scratch;
    const struct
    {
        const char* what;
        int channels;
        double rate;
        juce::StringArray options;
        // The delay is in samples and grows with the rate in Original Match: 87, 119 and 152 at
        // 48, 96 and 192 kHz. It is held against both the latency the host reports and the real
        // shift of the audio.
        int delay;
    } cases[] = {
        { "dry, Original Match, 48 kHz", 2, 48000, { "--param", "mix=0" }, 87 },
        { "dry, Original Match, 96 kHz mono", 1, 96000, { "--param", "mix=0" }, 119 },
        { "dry, Zero Latency", 2, 48000, { "--mode", "zl", "--param", "mix=0" }, 0 },
        { "host bypass, Original Match, 192 kHz", 2, 192000, { "--bypass", "--param", "mix=0.4" }, 152 },
        { "host bypass, Zero Latency", 2, 44100, { "--bypass", "--mode", "zl" }, 0 },
    };
    for (const auto& c : cases)
    {
        const auto r = render (scratch, c.channels, c.rate, c.options);
        ASSERT_EQ (r.result.exitCode, 0) << c.what << ": " << r.result.output;
        EXPECT_EQ ((int) r.result.json["latency"], c.delay) << c.what;
        EXPECT_TRUE (isDelayedCopy (r, c.delay)) << c.what;
    }
}

TEST (Vst3Audio, MasterBypassAutomatedMidBlockCrossfadesAndThenPassesTheInputExactly)
{
    // A -6 dBFS 1 kHz sine under heavy reduction, Master Bypass automated on
    // after 0.5 s and off after 1 s, inside 512-sample blocks and where the
    // delayed input is at a crest (where a step is largest). The output
    // leaves the unswitched render exactly at the automated sample, never
    // steps (the largest second difference around a switch stays within twice
    // the steady signal's on either side) and, once the crossfade is over, is
    // the input delayed by the latency, bit for bit.
    ScratchFolder scratch;
    const double rate = 48000;
    const int fadeBound = 1440;    // 30 ms
    juce::AudioBuffer<float> input (2, 72000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (c, i, 0.5012f * (float) std::sin (6.283185307179586 * 1000.0 * i / rate));
    const auto in = scratch.file ("in.wav"), plain = scratch.file ("plain.wav"), switched = scratch.file ("switched.wav");
    writeWav (in, input, rate);

    for (const juce::String mode : { "om", "zl" })
    {
        const int latency = mode == "om" ? 87 : 0;
        // One cycle is 48 samples, so 24012 is 500.25 cycles and 48012 is 1000.25, both at a
        // crest; adding the latency puts the delayed input at that crest. The switches also fall
        // inside a block: 24099 is 35 samples into its 512-sample block, and 24012 is 460 into its
        // own.
        const int on = 24012 + latency, off = 48012 + latency;
        const juce::StringArray common { "--in", in.getFullPathName(), "--block", "512", "--mode", mode, "--param", "peak_reduct=0.8" };
        // Both renders share every option in the common list, so the automation events are the
        // only difference between them.
        auto withOut = [&] (const juce::File& out, juce::StringArray extra) {
            extra.addArray (common);
            extra.addArray ({ "--out", out.getFullPathName() });
            return runHost ("render", extra);
        };
        ASSERT_EQ (withOut (plain, {}).exitCode, 0) << mode;
        // The two events address the same parameter in different ways, by id with a number and by
        // name with a text value, so both forms are covered.
        const auto result = withOut (switched, { "--at", juce::String (on) + ":master_bypass=1", "--at",
                                                 juce::String (off) + ":Master Bypass=Off" });
        ASSERT_EQ (result.exitCode, 0) << mode << ": " << result.output;
        const auto reference = readWav (plain), out = readWav (switched);
        ASSERT_EQ (out.getNumSamples(), input.getNumSamples()) << mode;
        ASSERT_EQ ((int) result.json["latency"], latency) << mode;

        for (int c = 0; c < 2; ++c)
        {
            // Up to the switch the output must equal the plain render bit for bit, so the
            // automation may not act early, for instance from the start of its block.
            for (int i = 0; i < on; ++i)
                ASSERT_EQ (out.getSample (c, i), reference.getSample (c, i)) << mode << ": sample " << i;
            // The first sample of the crossfade must already differ, which rules out a switch
            // deferred to the next block.
            EXPECT_NE (out.getSample (c, on), reference.getSample (c, on)) << mode << ": the switch came late";
            // In Original Match this covers samples 25539 to 48098, where the bypassed output has
            // to be the untouched delayed input.
            for (int i = on + fadeBound; i < off; ++i)
                ASSERT_EQ (out.getSample (c, i), input.getSample (c, i - latency)) << mode << ": sample " << i;
        }
        for (int at : { on, off })
        {
            // The steady stretches end 50 ms before the switch and begin 150 ms after it, clear of
            // the 30 ms fade, and neither reaches the other switch. The larger one counts because
            // one side is reduced and the other bypassed, with different curvature. The last
            // window ends at 48099 + 19200 = 67299, within the 72000 samples.
            const double steady = std::max (largestSecondDifference (out, at - 14400, at - 2400),
                                            largestSecondDifference (out, at + 7200, at + 19200));
            EXPECT_LE (largestSecondDifference (out, at - 2400, at + 7200), 2.0 * steady) << mode << ", switch at " << at;
        }
    }
}

TEST (Vst3Audio, ZeroLatencyLevelsLoudPassagesMoreThanQuietOnes)
{
    ScratchFolder scratch;
    const auto r = render (scratch, 2, 48000, { "--mode", "zl", "--param", "peak_reduct=0.7" });
    ASSERT_EQ (r.result.exitCode, 0) << r.result.output;

    const int half = r.input.getNumSamples() / 2;
    // Subtracting the input level cancels the step in the test signal, leaving only the gain
    // applied. The same window serves both buffers because this mode adds no delay.
    auto gainDb = [&] (int start, int length) {
        return juce::Decibels::gainToDecibels (r.output.getRMSLevel (0, start, length))
             - juce::Decibels::gainToDecibels (r.input.getRMSLevel (0, start, length));
    };
    // The input jumps by about 17 dB half way; the leveler gives the loud half
    // clearly less gain than the quiet one.
    const double quiet = gainDb (half / 2, half / 2);
    const double loud = gainDb (half + half / 2, half / 2);
    EXPECT_LT (loud, quiet - 3.0) << "quiet " << quiet << " dB, loud " << loud << " dB";
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < r.output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (r.output.getSample (c, i)));
}

TEST (Vst3Audio, RefusedLayoutsAndBadArgumentsFailCleanly)
{
    ScratchFolder scratch;
    // The three-channel input file itself is valid, so the refusal concerns the layout.
    const auto wide = render (scratch, 3, 48000, {});
    EXPECT_EQ (wide.result.exitCode, 1);

    EXPECT_EQ (render (scratch, 2, 48000, { "--param", "no_such=1" }).result.exitCode, 1);
    EXPECT_EQ (render (scratch, 2, 48000, { "--mode", "fast" }).result.exitCode, 1);
    // In turn: no position, a position that is not a number, a fractional position, a parameter
    // without a value, and an unknown parameter. Expecting exactly 1 also tells a refusal from a
    // host that never started, which gives -1.
    for (const char* at : { "mix=1", "x:mix=1", "5.5:mix=1", "100:mix", "100:no_such=1" })
        EXPECT_EQ (render (scratch, 2, 48000, { "--at", at }).result.exitCode, 1) << at;
    // The host is called directly because the render helper would create the input file that has
    // to be absent here.
    EXPECT_EQ (runHost ("render", { "--in", scratch.file ("missing.wav").getFullPathName(), "--out",
                                    scratch.file ("x.wav").getFullPathName() })
                   .exitCode,
               1);
}

TEST (Vst3Audio, DemoJobWritesBothModes)
{
    ScratchFolder scratch;
    const auto result = runHost ("demo", { scratch.folder.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    for (const char* name : { "demo-input.wav", "demo-original-match.wav", "demo-zero-latency.wav" })
    {
        const auto audio = readWav (scratch.file (name));
        EXPECT_EQ (audio.getNumChannels(), 2) << name;
        // More than 240000 samples are required, and the RMS bound below rejects a file that has
        // the right length but is silent.
        EXPECT_GT (audio.getNumSamples(), 48000 * 5) << name;
        EXPECT_GT (audio.getRMSLevel (0, 0, audio.getNumSamples()), 0.01f) << name;
    }
    // Both latencies must appear in the log, 87 for Original Match and 0 for Zero Latency, the
    // same figures as in the 48 kHz cases above.
    EXPECT_TRUE (result.output.contains ("latency seen by the host: 87 samples"));
    EXPECT_TRUE (result.output.contains ("latency seen by the host: 0 samples"));
}
