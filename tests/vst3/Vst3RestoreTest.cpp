#include "HostRunner.h"
#include "processor/FactoryPrograms.h"

#include <gtest/gtest.h>

using namespace vst3test;

namespace
{
// Parameter order as the host lists them: the plug-in's eight, then "Program".
enum { peakReduct, gain, compLimit, meter, power, masterBypass, latencyMode, mix, programParameter };

float hostValue (const HostResult& result, int index)
{
    return (float) (double) result.json["parameters"][index]["value"];
}
} // namespace

// After the host restores a chunk, it reads back every value the chunk holds,
// even where the plug-in's parameter tree saw no change.
TEST (Vst3Restore, HostReadsTheRestoredValues)
{
    ScratchFolder scratch;
    const auto defaults = scratch.file ("defaults.bin").getFullPathName();
    const auto changed = scratch.file ("changed.bin").getFullPathName();
    ASSERT_EQ (runHost ("steps", { "--save", defaults }).exitCode, 0);
    ASSERT_EQ (runHost ("steps", { "--set", "comp_limit=1", "--set", "meter=+4", "--set", "power=0", "--set",
                                   "master_bypass=1", "--set", "latency_mode=1", "--set", "mix=0.25", "--save", changed })
                   .exitCode,
               0);

    const struct
    {
        const char* set;           // the host's value before the restore
        const juce::String* chunk;
        int index;
        float expected;
    } cases[] = {
        { "power=0.594", &defaults, power, 1.0f },
        { "power=0.4", &changed, power, 0.0f },
        { "master_bypass=0.3", &defaults, masterBypass, 0.0f },
        { "master_bypass=0.7", &changed, masterBypass, 1.0f },
        { "comp_limit=0.3", &defaults, compLimit, 0.0f },
        { "comp_limit=0.8", &changed, compLimit, 1.0f },
        { "meter=0.6", &defaults, meter, 0.5f },
        { "meter=0.9", &changed, meter, 1.0f },
        { "latency_mode=0.2", &defaults, latencyMode, 0.0f },
        { "latency_mode=0.9", &changed, latencyMode, 1.0f },
        { "mix=0.7", &changed, mix, 0.25f },
    };
    for (const auto& c : cases)
    {
        const auto result = runHost ("steps", { "--set", c.set, "--load", *c.chunk });
        ASSERT_EQ (result.exitCode, 0) << c.set << ": " << result.output;
        EXPECT_EQ (hostValue (result, c.index), c.expected) << c.set << " then " << *c.chunk;
    }
}

// A program change the host makes from its own thread, with no editor open,
// reaches the host's copy of every parameter at once, without an audio block;
// and a program the host chooses loads also when it is the current one, after
// its settings were edited.
TEST (Vst3Restore, HostSeesProgramChangesAtOnce)
{
    const struct
    {
        juce::StringArray steps;
        int program;
    } cases[] = {
        { { "--program", "10" }, 10 },
        { { "--program", "27" }, 27 },
        { { "--program-elsewhere", "6" }, 6 },
        { { "--program", "10", "--program", "0" }, 0 },
        { { "--set", "power=0.3", "--set", "meter=0.9", "--program", "3" }, 3 },
        { { "--program", "10", "--process", "--program", "11" }, 11 },
        { { "--program", "5", "--process", "--set", "peak_reduct=0.05", "--set", "meter=0", "--program", "5", "--process" }, 5 },
        { { "--set", "peak_reduct=0.05", "--set", "gain=0.9", "--program", "0" }, 0 },
        { { "--program", "5", "--set", "power=0", "--process", "--program-elsewhere", "5" }, 5 },
        { { "--set", "comp_limit=1", "--program-elsewhere", "0", "--process" }, 0 },
    };
    for (const auto& c : cases)
    {
        const auto result = runHost ("steps", c.steps);
        ASSERT_EQ (result.exitCode, 0) << c.steps.joinIntoString (" ") << ": " << result.output;
        const auto& expected = factoryPrograms[c.program];
        const auto what = c.steps.joinIntoString (" ");
        EXPECT_EQ ((int) result.json["currentProgram"], c.program) << what;
        EXPECT_EQ (hostValue (result, programParameter), (float) c.program / 28.0f) << what;
        EXPECT_EQ (hostValue (result, peakReduct), (float) expected.peakReduct) << what;
        EXPECT_EQ (hostValue (result, gain), (float) expected.gain) << what;
        EXPECT_EQ (hostValue (result, compLimit), (float) expected.compLimit) << what;
        EXPECT_EQ (hostValue (result, meter), (float) expected.meter) << what;
        EXPECT_EQ (hostValue (result, power), (float) expected.power) << what;
        EXPECT_EQ (hostValue (result, mix), 1.0f) << what;
    }
}
