// The processing mode switched by the host's automation in the middle of a
// block, through the built bundle as a DAW loads it.
#include "HostRunner.h"

#include <gtest/gtest.h>

using namespace vst3test;

namespace
{
double windowDb (const juce::AudioBuffer<float>& a, int from, int count)
{
    double sum = 0;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = from; i < from + count; ++i)
            sum += (double) a.getSample (c, i) * a.getSample (c, i);
    return 10 * std::log10 (sum / (count * a.getNumChannels()) + 1e-30);
}
} // namespace

TEST (Vst3ModeSwitch, AutomatedMidBlockItNeitherBlastsNorSteps)
{
    // A -6 dBFS sine under Peak Reduct 0.8, the mode automated after 0.25 s,
    // inside 512-sample blocks, both ways: 1 kHz at 48 kHz and 100 Hz at
    // 96 kHz. In every 5 ms window of the 300 ms after the switch the output
    // is at most 1 dB above the louder of the two modes rendered alone, its
    // largest second difference in the first 100 ms within three times theirs.
    ScratchFolder scratch;
    const struct
    {
        double rate, frequency;
    } cases[] = { { 48000, 1000 }, { 96000, 100 } };
    for (const auto& c : cases)
    {
        const int at = (int) (c.rate / 4) + 7, end = at + (int) (c.rate * 0.3), window = (int) (c.rate * 0.005);
        juce::AudioBuffer<float> input (2, end);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < end; ++i)
                input.setSample (ch, i, 0.5012f * (float) std::sin (6.283185307179586 * c.frequency * i / c.rate));
        const auto in = scratch.file ("in.wav");
        writeWav (in, input, c.rate);

        auto render = [&] (const juce::String& mode, const juce::StringArray& extra) {
            const auto out = scratch.file ("out.wav");
            out.deleteFile();
            juce::StringArray args { "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--block", "512",
                                     "--mode", mode, "--param", "peak_reduct=0.8" };
            args.addArray (extra);
            const auto result = runHost ("render", args);
            EXPECT_EQ (result.exitCode, 0) << result.output;
            return readWav (out);
        };
        const auto om = render ("om", {}), zl = render ("zl", {});
        for (const juce::String from : { "om", "zl" })
        {
            const auto what = from + " switched at " + juce::String (c.rate) + " Hz, " + juce::String (c.frequency) + " Hz";
            const auto out = render (from, { "--at", juce::String (at) + ":latency_mode=" + (from == "om" ? "1" : "0") });
            ASSERT_EQ (out.getNumSamples(), end) << what;

            double excess = -1000;
            for (int a = at; a + window <= end; a += window)
                excess = std::max (excess, windowDb (out, a, window) - std::max (windowDb (om, a, window), windowDb (zl, a, window)));
            const int stepEnd = at + (int) (c.rate / 10);
            const double steady = std::max (largestSecondDifference (om, at, stepEnd), largestSecondDifference (zl, at, stepEnd));
            EXPECT_LE (excess, 1.0) << what;
            EXPECT_LE (largestSecondDifference (out, at, stepEnd), 3.0 * steady) << what;
        }
    }
}
