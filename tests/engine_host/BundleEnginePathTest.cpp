// The engine's own path through the built bundle, loaded by qx5t-host as a DAW
// would: with "Power" off "Original Match" is its input delayed by exactly the
// latency the plug-in reports, from the first sample on, at every table rate.
#include "tests/vst3/HostRunner.h"

#include <gtest/gtest.h>

using namespace vst3test;

TEST (BundleEnginePath, PowerOffIsTheInputDelayedByTheReportedLatency)
{
    ScratchFolder scratch;
    const struct { double rate; int channels, latency; } cases[] = {
        { 44100, 2, 87 }, { 48000, 1, 87 }, { 88200, 2, 119 }, { 96000, 2, 119 }, { 176400, 1, 152 }, { 192000, 2, 152 },
    };
    for (const auto& c : cases)
    {
        const auto input = testSignal (c.channels, (int) (c.rate * 0.2), c.rate);
        const auto in = scratch.file ("in.wav"), out = scratch.file ("out.wav");
        out.deleteFile();
        writeWav (in, input, c.rate);
        const auto result = runHost ("render", { "--in", in.getFullPathName(), "--out", out.getFullPathName(),
                                                 "--block", "441", "--param", "power=0" });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_EQ ((int) result.json["latency"], c.latency) << c.rate;

        const auto output = readWav (out);
        ASSERT_EQ (output.getNumChannels(), c.channels);
        ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (ch, i), i < c.latency ? 0.0f : input.getSample (ch, i - c.latency))
                    << c.rate << " Hz, channel " << ch << ", sample " << i;
    }
}
