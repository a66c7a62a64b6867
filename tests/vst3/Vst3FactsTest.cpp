/*
 * Checks what the built plug-in tells a host: identity, layouts, parameters, programs, latency and
 * saved state. One info run supplies a shared JSON document that the fixture's tests only read, so
 * their order does not matter. The state test starts its own host processes, because it needs a
 * fresh instance for each load. Each group of checks first requires a successful exit, since
 * failed runs leave no usable JSON.
 */
#include "HostRunner.h"
#include "processor/FactoryPrograms.h"

#include <gtest/gtest.h>

using namespace vst3test;

namespace
{
const juce::StringArray valueProbes { "0", "0.0497", "0.04972", "0.2774658203125", "0.321868896484375",
                                      "0.5", "0.95", "1" };
// These cover lower case, a value beyond the 0 to 100 scale, and a text with its unit.
const juce::StringArray textProbes { "Max", "min", "50", "0", "107", "50 %" };

class Vst3Facts : public ::testing::Test
{
protected:
    // The test framework calls this once before the first test of the suite, so starting the host
    // and loading the plug-in is paid for once. It makes no checks itself; each test looks at the
    // exit code.
    static void SetUpTestSuite()
    {
        juce::StringArray args;
        for (const auto& v : valueProbes)
            args.addArray ({ "--probe", v });
        for (const auto& t : textProbes)
            args.addArray ({ "--parse", t });
        info = new HostResult (runHost ("info", args));
    }
    static void TearDownTestSuite()
    {
        delete info;
        info = nullptr;
    }
    // The reference points into the shared result and is valid only until the suite is torn down.
    static const juce::var& facts() { return info->json; }
    static const juce::var& parameter (int index) { return facts()["parameters"][index]; }

    static HostResult* info;
};
HostResult* Vst3Facts::info = nullptr;

juce::String vst3Id (const char* stringId)
{
    // The parameter number is JUCE's hash of the string identifier with the sign bit cleared.
    // Renaming an identifier changes this number, and with it the link to automation and sessions
    // saved by hosts.
    return juce::String ((juce::int32) (juce::String (stringId).hashCode() & 0x7fffffff));
}
} // namespace

TEST_F (Vst3Facts, IdentityAndBuses)
{
    ASSERT_EQ (info->exitCode, 0) << info->output;
    EXPECT_EQ (facts()["name"].toString(), "QX-5T");
    EXPECT_EQ (facts()["vendor"].toString(), "QX Studio");
    EXPECT_EQ (facts()["version"].toString(), "0.4.3");
    EXPECT_EQ (facts()["category"].toString(), "Fx|Dynamics");
    EXPECT_FALSE ((bool) facts()["isInstrument"]);
    EXPECT_FALSE ((bool) facts()["acceptsMidi"]);
    EXPECT_FALSE ((bool) facts()["producesMidi"]);
    EXPECT_EQ ((int) facts()["inputChannels"], 2);
    EXPECT_EQ ((int) facts()["outputChannels"], 2);
    EXPECT_EQ ((double) facts()["tailSeconds"], 5.0);

    const auto& layouts = facts()["layouts"];
    EXPECT_TRUE ((bool) layouts["mono"]);
    EXPECT_TRUE ((bool) layouts["stereo"]);
    for (const char* refused : { "mono>stereo", "stereo>mono", "quad", "5.1" })
        EXPECT_FALSE ((bool) layouts[refused]) << refused;
}

TEST_F (Vst3Facts, EightParametersInOrderWithTheirTexts)
{
    ASSERT_EQ (info->exitCode, 0) << info->output;
    // The position in this table is the parameter index, and each text belongs to the value probe
    // at the same position, so the probe list and the rows must change together. The meter has
    // three choices: 0.277 * 2 = 0.55 lies nearest to 1 and reads "GR", while 0.05 * 2 = 0.1 stays
    // at "+10".
    const struct
    {
        const char* id;
        const char* name;
        double defaultValue;
        const char* texts[8];    // at the value probes; nullptr where 0.5 sits on a two-way boundary
    } expected[] = {
        { "peak_reduct", "Peak Reduct", 0.2774658203125, { "Min", "Min", "0", "25", "30", "50", "100", "Max" } },
        { "gain", "Gain", 0.321868896484375, { "Min", "Min", "0", "25", "30", "50", "100", "Max" } },
        { "comp_limit", "Comp/Limit", 0.0, { "Comp", "Comp", "Comp", "Comp", "Comp", nullptr, "Limit", "Limit" } },
        { "meter", "Meter", 0.5, { "+10", "+10", "+10", "GR", "GR", "GR", "+4", "+4" } },
        { "power", "Power", 1.0, { "Off", "Off", "Off", "Off", "Off", nullptr, "On", "On" } },
        { "master_bypass", "Master Bypass", 0.0, { "Off", "Off", "Off", "Off", "Off", nullptr, "On", "On" } },
        { "latency_mode", "Processing Mode", 0.0,
          { "Original Match", "Original Match", "Original Match", "Original Match", "Original Match",
            nullptr, "Zero Latency", "Zero Latency" } },
        { "mix", "Mix", 1.0, { "0.0 %", "5.0 %", "5.0 %", "27.7 %", "32.2 %", "50.0 %", "95.0 %", "100.0 %" } },
    };

    for (int i = 0; i < 8; ++i)
    {
        const auto& e = expected[i];
        const auto& p = parameter (i);
        EXPECT_EQ (p["id"].toString(), vst3Id (e.id)) << e.id;
        EXPECT_EQ (p["name"].toString(), e.name);
        EXPECT_FLOAT_EQ ((float) (double) p["default"], (float) e.defaultValue) << e.id;
        // Exactly one of the eight may carry the host's bypass flag; the comparison also fails if
        // another parameter has it.
        EXPECT_EQ ((bool) p["bypass"], juce::String (e.id) == "master_bypass") << e.id;
        for (int k = 0; k < valueProbes.size(); ++k)
            if (e.texts[k] != nullptr)
            {
                EXPECT_EQ (p["texts"][valueProbes[k].toRawUTF8()].toString(), e.texts[k]) << e.id << " at " << valueProbes[k];
            }
    }

    // Anything after the eight is the framework's program-change parameter.
    for (int i = 8; i < facts()["parameters"].size(); ++i)
        EXPECT_EQ (parameter (i)["name"].toString(), "Program");
}

TEST_F (Vst3Facts, TypedTextsConvertThroughThePlugin)
{
    ASSERT_EQ (info->exitCode, 0) << info->output;
    // A typed "0" on the knob is not the lowest position: it gives 1774 / 32768 = 0.0541, just
    // above the "Min" range. Out-of-range text also differs by parameter: 107 sends the knob to
    // 0.0 but limits Mix to 1.0.
    const struct
    {
        int parameter;
        const char* text;
        double value;
    } cases[] = {
        { 0, "Max", 1.0 },   { 0, "min", 0.0 },    { 0, "50", 0.5 },  { 0, "0", 1774.0 / 32768.0 },
        { 0, "107", 0.0 },   { 1, "Max", 1.0 },    { 1, "50", 0.5 },  { 7, "50", 0.5 },
        { 7, "50 %", 0.5 },  { 7, "107", 1.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR ((double) parameter (c.parameter)["valuesForTexts"][c.text], c.value, 1e-6)
            << parameter (c.parameter)["name"].toString() << " '" << c.text << "'";
}

TEST_F (Vst3Facts, TwentyNineFactoryPrograms)
{
    ASSERT_EQ (info->exitCode, 0) << info->output;
    const auto* programs = facts()["programs"].getArray();
    ASSERT_NE (programs, nullptr);
    // The size is settled before the loop, which indexes both lists up to the same count.
    ASSERT_EQ (programs->size(), factoryProgramCount);
    for (int i = 0; i < factoryProgramCount; ++i)
        EXPECT_EQ ((*programs)[i].toString(), factoryPrograms[i].name);
    // The loop compares with the program table itself, so a reordered table would still pass.
    // These two fixed names hold the order in place.
    EXPECT_EQ ((*programs)[10].toString(), "Colorful Space");
    EXPECT_EQ ((*programs)[23].toString(), "R&B Vocal");
}

TEST_F (Vst3Facts, LatencyPerRateAndMode)
{
    ASSERT_EQ (info->exitCode, 0) << info->output;
    const auto& latency = facts()["latency"];
    // Before it is prepared, the plug-in already reports the value for 44.1 and 48 kHz.
    EXPECT_EQ ((int) latency["unprepared"], 87);
    const struct
    {
        const char* rate;
        int samples;
    } cases[] = { { "44100", 87 }, { "48000", 87 }, { "88200", 119 }, { "96000", 119 }, { "176400", 152 }, { "192000", 152 } };
    for (const auto& c : cases)
        EXPECT_EQ ((int) latency[c.rate], c.samples) << c.rate;
    // The mode is changed and changed back, which shows that the reported latency follows in both
    // directions.
    EXPECT_EQ ((int) latency["zeroLatency"], 0);
    EXPECT_EQ ((int) latency["backToOriginalMatch"], 87);
}

TEST (Vst3State, ChunkRoundTripAndDamagedChunks)
{
    ScratchFolder scratch;
    const auto chunk = scratch.file ("state.bin").getFullPathName();
    // Values are given as a number and as display texts. The parameters not named here keep their
    // defaults and are compared after loading too.
    const auto saved = runHost ("state", { "--param", "mix=0.3", "--param", "gain=Max", "--param",
                                           "latency_mode=Zero Latency", "--param", "meter=+4", "--save", chunk });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;

    const auto restored = runHost ("state", { "--load", chunk });
    ASSERT_EQ (restored.exitCode, 0) << restored.output;
    const auto& before = saved.json["parameters"];
    const auto& after = restored.json["parameters"];
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (after[i]["text"].toString(), before[i]["text"].toString()) << before[i]["name"].toString();
    // Comparing before and after is not enough: if neither run applied the settings, both would
    // show defaults and agree. The literal texts rule that out.
    EXPECT_EQ (after[7]["text"].toString(), "30.0 %");
    EXPECT_EQ (after[1]["text"].toString(), "Max");
    EXPECT_EQ (after[6]["text"].toString(), "Zero Latency");

    // The host's chunk carries the plug-in's own chunk as its component state;
    // damaged versions of that must leave a fresh instance at its defaults.
    const auto defaults = runHost ("state");
    juce::MemoryBlock hostChunk;
    ASSERT_TRUE (scratch.file ("state.bin").loadFileAsData (hostChunk));
    const auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostChunk.getData(), (int) hostChunk.getSize());
    ASSERT_NE (hostXml, nullptr);
    auto* component = hostXml->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);
    juce::MemoryBlock inner;
    ASSERT_TRUE (inner.fromBase64Encoding (component->getAllSubText()));
    // The chunk must be longer than 16 bytes so that both the 8-byte piece and the half below are
    // truly shortened.
    ASSERT_GT (inner.getSize(), 16u);

    juce::MemoryBlock foreign;
    // This one is a well-formed JUCE XML chunk whose root tag is simply not the plug-in's, so it
    // gets past the checks on the container.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("Foreign"), foreign);
    juce::MemoryBlock flipped (inner);
    // XOR with a non-zero constant changes the first byte whatever its value was.
    flipped[0] = (char) (flipped[0] ^ 0x55);
    const struct
    {
        const char* name;
        juce::MemoryBlock data;
    } damaged[] = {
        { "empty", {} },
        { "truncated", juce::MemoryBlock (inner.getData(), inner.getSize() / 2) },
        { "header only", juce::MemoryBlock (inner.getData(), 8) },
        { "bad magic", flipped },
        { "foreign root", foreign },
    };
    for (const auto& d : damaged)
    {
        // Each case starts from a copy of the intact host chunk, so one kind of damage does not
        // carry over into the next.
        juce::XmlElement changed (*hostXml);
        auto* state = changed.getChildByName ("IComponent");
        // The old text has to go first, as the new text would otherwise be added after it. The
        // encoding is JUCE's own form with a size in front, which has to match the decoding used
        // above.
        state->deleteAllTextElements();
        state->addTextElement (d.data.toBase64Encoding());
        juce::MemoryBlock chunkData;
        juce::AudioProcessor::copyXmlToBinary (changed, chunkData);
        const auto file = scratch.file (juce::String (d.name).replaceCharacter (' ', '-') + ".bin");
        ASSERT_TRUE (file.replaceWithData (chunkData.getData(), chunkData.getSize()));

        const auto result = runHost ("state", { "--load", file.getFullPathName() });
        // A damaged plug-in chunk inside a valid host chunk must not make the load fail; the run
        // succeeds and shows the same texts as an instance that loaded nothing.
        ASSERT_EQ (result.exitCode, 0) << d.name << ": " << result.output;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (result.json["parameters"][i]["text"].toString(), defaults.json["parameters"][i]["text"].toString())
                << d.name << " " << defaults.json["parameters"][i]["name"].toString();
    }
}
