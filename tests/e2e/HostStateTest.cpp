// Settings a session saves and reloads: the host's chunk round trip into a new
// instance, damaged chunks, and program selection as a host drives it.
#include "Checks.h"

#include <map>
#include <stdexcept>

using namespace e2e;

namespace
{
// Declared ahead because settingsOf calls it before its definition.
juce::MemoryBlock pluginChunk (Rig& rig);

// What the plug-in itself holds, read from its own chunk (a VST3 host's cached
// parameter values lag behind changes the plug-in makes itself, such as a
// program's knobs), and the latency the host sees.
struct Settings
{
    std::map<juce::String, double> values;
    juce::String presetName;
    int program;
    int latency;
};

Settings settingsOf (Rig& rig)
{
    Settings s;
    const auto chunk = pluginChunk (rig);
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    if (xml == nullptr)
        throw std::runtime_error ("the plug-in's chunk does not read back");
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        s.values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
    s.presetName = xml->getStringAttribute ("presetName");
    // In-process, getCurrentProgram reads -1 once the program's settings were
    // edited; the program the session keeps is the one in its chunk. Through
    // the bundle it is the host's own program parameter.
    s.program = rig.load == Load::inProcess ? xml->getIntAttribute ("program", -2) : rig.plugin->getCurrentProgram();
    s.latency = rig.latency();
    return s;
}

// Uses non-fatal expectations, so one run reports every field that differs. The values are
// compared exactly, as doubles, together with the set of parameter ids.
void expectSame (const Settings& a, const Settings& b, const std::string& what)
{
    EXPECT_EQ (a.values, b.values) << what;
    EXPECT_EQ (a.presetName, b.presetName) << what;
    EXPECT_EQ (a.program, b.program) << what;
    EXPECT_EQ (a.latency, b.latency) << what;
}

juce::MemoryBlock chunkOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation (m);
    return m;
}

// Leaves the rig with a program selected and knobs that no longer match it: program 10 sets
// peak_reduct to 1.0, then the knob moves to 0.83. The program has to come first, or its knobs
// would overwrite the ones set here.
void makeNonDefault (Rig& rig)
{
    // A VST3 host hands the program change to the processor with its next
    // block; the user turns knobs after hearing it.
    rig.plugin->setCurrentProgram (10);
    rig.run (silence (rig.channels, 512), 512);
    rig.latency();
    rig.set ("Peak Reduct", 0.83f);
    rig.set ("Gain", 0.61f);
    rig.set ("Meter", 1.0f);
    rig.set ("Power", 0.0f);
    rig.set ("Mix", 0.37f);
    rig.set ("Processing Mode", zeroLatency);
}

// For the bundle the plug-in's own chunk travels inside the host's: these two
// take it out and put a replacement in.
juce::MemoryBlock pluginChunk (Rig& rig)
{
    auto chunk = chunkOf (*rig.plugin);
    if (rig.load == Load::inProcess)
        return chunk;
    // The host's chunk is XML whose IComponent element holds the plug-in's own chunk as base64
    // text.
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    juce::MemoryBlock inner;
    inner.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    return inner;
}

// Counterpart of pluginChunk: in process the bytes go straight in, while for the bundle they are
// wrapped the way the host stores them. Damaged bytes therefore reach the plug-in inside a
// well-formed host chunk.
void restore (Rig& rig, const juce::MemoryBlock& inner)
{
    if (rig.load == Load::inProcess)
    {
        rig.plugin->setStateInformation (inner.getData(), (int) inner.getSize());
        return;
    }
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (inner.toBase64Encoding());
    xml.createNewChildElement ("IEditController")->addTextElement (inner.toBase64Encoding());
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);
    rig.plugin->setStateInformation (chunk.getData(), (int) chunk.getSize());
}
} // namespace

TEST_P (ByLoad, ASavedSessionReopensWithEverySettingAndTheSameSound)
{
    Rig original (GetParam(), 48000, 2);
    makeNonDefault (original);
    const auto saved = settingsOf (original);
    // makeNonDefault ends in "Zero Latency", which reports no delay.
    EXPECT_EQ (saved.latency, 0);

    Rig reopened (GetParam(), 48000, 2);
    restore (reopened, pluginChunk (original));
    expectSame (settingsOf (reopened), saved, "reopened");

    const auto input = sines (2, 24000, 48000, 0.8f);
    // The original has already processed a block in makeNonDefault, so both instances are reset to
    // start from the same state; otherwise an exact comparison could fail on leftover history.
    original.plugin->reset();
    reopened.plugin->reset();
    EXPECT_TRUE (isIdentical (reopened.run (input, 512), original.run (input, 512)));

    // Back to "Original Match" through a chunk: the host learns the latency again.
    Rig defaults (GetParam(), 48000, 2);
    // The untouched instance supplies a chunk with default settings, so the reported latency has
    // to go from 0 to 87 samples at 48 kHz through the restore alone.
    restore (reopened, pluginChunk (defaults));
    EXPECT_EQ (reopened.latency(), 87);
}

TEST_P (ByLoad, DamagedChunksChangeNothing)
{
    Rig rig (GetParam(), 48000, 2);
    makeNonDefault (rig);
    const auto before = settingsOf (rig);
    const auto valid = pluginChunk (rig);
    const auto* bytes = static_cast<const char*> (valid.getData());
    const auto size = valid.getSize();

    auto cut = [&] (size_t n) { return juce::MemoryBlock (bytes, n); };
    auto edited = [&] (size_t at, char value) {
        auto m = cut (size);
        static_cast<char*> (m.getData())[at] = value;
        return m;
    };
    juce::MemoryBlock garbage (200);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) (i * 37 + 11);
    auto foreign = juce::String (juce::CharPointer_UTF8 (bytes + 8), size - 8);
    auto foreignChunk = juce::MemoryBlock();
    if (auto xml = juce::parseXML (foreign))
    {
        xml->setTagName ("SOMETHINGELSE");
        juce::AudioProcessor::copyXmlToBinary (*xml, foreignChunk);
    }
    ASSERT_GT (foreignChunk.getSize(), 0u);

    const struct
    {
        const char* what;
        juce::MemoryBlock chunk;
    } cases[] = {
        { "empty", {} },
        { "one byte", cut (1) },
        { "header only", cut (8) },
        { "half", cut (size / 2) },
        { "all but the last byte", cut (size - 1) },
        { "garbage", garbage },
        { "wrong magic", edited (0, (char) (bytes[0] ^ 0x55)) },
        { "foreign root", foreignChunk },
    };
    for (const auto& c : cases)
    {
        restore (rig, c.chunk);
        auto after = settingsOf (rig);
        // An empty component state never reaches the plug-in, but the
        // framework's controller still sets the host's program parameter from
        // getCurrentProgram(), which reads "none" after the knob edits: the
        // host's copy then shows program 0 while the plug-in keeps program 10.
        if (c.chunk.isEmpty() && rig.load == Load::bundle)
        {
            EXPECT_EQ (after.program, 0);
            after.program = before.program;
        }
        expectSame (after, before, c.what);
        EXPECT_TRUE (isSane (rig.run (sines (2, 4800, 48000, 0.5f), 480), 32.0f)) << c.what;
    }
}

TEST_P (ByLoad, ProgramsSelectedByTheHostSetTheirKnobsAndSurviveAReload)
{
    Rig rig (GetParam(), 44100, 2);
    ASSERT_EQ (rig.plugin->getNumPrograms(), 29);
    rig.set ("Mix", 0.25f);
    // 28 is the last of the 29 indices. Program 0 comes last so that it is reached from another
    // program rather than found already selected on a new instance.
    for (int program : { 10, 3, 28, 0 })
    {
        rig.plugin->setCurrentProgram (program);
        // Through the bundle, messages get 30 ms to be delivered before the program is read back.
        if (GetParam() == Load::bundle)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        EXPECT_EQ (rig.plugin->getCurrentProgram(), program);
        const auto selected = settingsOf (rig);
        // Pins one known knob value, so a selection that changed just the index and the name would
        // fail.
        if (program == 10)
        {
            EXPECT_EQ (selected.values.at ("peak_reduct"), 1.0);
        }
        EXPECT_EQ (selected.presetName, rig.plugin->getProgramName (program));
        EXPECT_FLOAT_EQ ((float) selected.values.at ("mix"), 0.25f) << "a program leaves the mix";

        // A new instance for each program, so that whatever matches must have come from the chunk
        // and not from the previous pass.
        Rig reopened (GetParam(), 44100, 2);
        restore (reopened, pluginChunk (rig));
        expectSame (settingsOf (reopened), settingsOf (rig), "program " + std::to_string (program));
    }
}
