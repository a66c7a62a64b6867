// Changes a user or the host's automation makes while audio runs: mode flips,
// program changes and every parameter moving at once (bypass and mode
// switching have their own files).
#include "Checks.h"

#include <random>

using namespace e2e;

namespace
{
constexpr double rate = 48000;
constexpr int block = 256;
} // namespace

TEST_P (ByLoad, AModeFlipReportsTheNewLatencyAtOnce)
{
    // The host sees each mode's latency as soon as the mode changes, while
    // the audio crossfades into it (its own file follows the audio).
    const auto input = sines (2, block * 200, rate, 0.6f);
    const int toZero = block * 60, toMatch = block * 130;

    Rig rig (GetParam(), rate, 2);
    rig.set ("Processing Mode", originalMatch);
    rig.plugin->reset();
    std::vector<int> latencies;
    const auto out = rig.run (input, block, false, [&] (int start) {
        if (start == toZero || start == toMatch)
        {
            latencies.push_back (rig.latency());
            rig.set ("Processing Mode", start == toZero ? zeroLatency : originalMatch);
            latencies.push_back (rig.latency());
        }
    });
    EXPECT_EQ (latencies, (std::vector<int> { 87, 0, 0, 87 }));
    EXPECT_TRUE (isSane (out, 4.0f));
}

TEST_P (ByLoad, AutomationOfEveryParameterAtOnceNeverBreaksTheOutput)
{
    // Each block the host moves a random set of parameters to random values,
    // flips the mode now and then and selects programs, on loud noise.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const juce::StringArray names { "Peak Reduct", "Gain", "Comp/Limit", "Meter", "Power", "Master Bypass", "Processing Mode", "Mix" };
    for (int channels : { 1, 2 })
    {
        Rig rig (GetParam(), 44100, channels);
        const auto out = rig.run (noise (channels, 44100 * 2, 1.0f, 3), 128, false, [&] (int) {
            for (auto& n : names)
                if (unit (random) < (n == "Processing Mode" ? 0.03f : 0.3f))
                    rig.set (n, unit (random));
            if (unit (random) < 0.05f)
                rig.plugin->setCurrentProgram ((int) (unit (random) * 29.0f) % 29);
        });
        EXPECT_TRUE (isSane (out, 32.0f)) << channels << " channels";
    }
}
