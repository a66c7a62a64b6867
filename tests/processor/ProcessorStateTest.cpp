/*
 * Checks how the processor under test selects programs, saves and restores its state, and accepts
 * bus layouts. Each test builds its own processors, drives them through the calls a host would
 * make, and reads the result back through valueOf, the program getters or the saved XML. Input
 * chunks come from three places: a real save, chunkOf for well-formed XML, and framedChunk for
 * bytes that need not parse. Tests of refused input first move the processor to a known program
 * and mix, so that a chunk that was partly applied shows up as a changed value.
 */
#include "ProcessorFixture.h"
#include "processor/FactoryPrograms.h"
#include "processor/XmlInput.h"
#include "tests/processor/HostileText.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qxtest;
namespace ids = ParameterIds;

namespace
{
// Returns the normalised 0 to 1 value, not the plain one. The id must exist, because getParameter
// gives null for an unknown id and the result is dereferenced.
float valueOf (Processor& p, const char* id)
{
    return p.parameters.getParameter (id)->getValue();
}

// The text must be well-formed: parseXML returns null otherwise, and the result is dereferenced.
// Malformed text has to go through framedChunk instead.
juce::MemoryBlock chunkOf (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

// Counts only changes flagged as non-parameter state, so the setParameter calls in a test leave
// the count alone and it reflects program and name changes.
struct ChangeRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++nonParameterChanges;
    }
    int nonParameterChanges = 0;
};
} // namespace

TEST (ProcessorPrograms, SelectionSetsProgramValuesAndName)
{
    auto p = makeProcessor();
    ChangeRecorder recorder;
    p->addListener (&recorder);
    // Mix, bypass and latency mode do not belong to a program. They are set before the selection
    // so that a program that overwrote them would fail the checks below.
    setParameter (*p, ids::mix, 0.4f);
    setParameter (*p, ids::masterBypass, 1.0f);
    setParameter (*p, ids::latencyMode, 1.0f);
    EXPECT_EQ (p->getPresetName(), "Default");

    p->setCurrentProgram (10);
    EXPECT_EQ (p->getCurrentProgram(), 10);
    EXPECT_EQ (p->getPresetName(), "Colorful Space");
    EXPECT_EQ (valueOf (*p, ids::peakReduct), 1.0f);
    // Exact comparison works here: 0.719970703125 is 2949/4096, which a float holds without
    // rounding.
    EXPECT_EQ (valueOf (*p, ids::gain), (float) 0.719970703125);
    EXPECT_FLOAT_EQ (valueOf (*p, ids::mix), 0.4f);
    EXPECT_EQ (valueOf (*p, ids::masterBypass), 1.0f);
    EXPECT_EQ (valueOf (*p, ids::latencyMode), 1.0f);
    EXPECT_EQ (recorder.nonParameterChanges, 1);

    // The last valid index is 28, so 29 is the first one past the end. -1 matters too, because
    // getCurrentProgram() itself reports it when no program is current.
    for (int bad : { -1, 29, 1000 })
    {
        p->setCurrentProgram (bad);
        EXPECT_EQ (p->getCurrentProgram(), 10);
        EXPECT_EQ (p->getProgramName (bad), "");
    }
    EXPECT_EQ (p->getPresetName(), "Colorful Space");

    p->setPresetName ("My Vocal");
    EXPECT_EQ (p->getPresetName(), "My Vocal");
    // The field and the getter differ on purpose: the field remembers the last program loaded,
    // while the getter also asks whether the settings and name still belong to it.
    EXPECT_EQ (p->currentProgram, 10) << "a user preset keeps the last factory index";
    EXPECT_EQ (p->getCurrentProgram(), -1) << "but no program is current";
    // One for the selection and one for the rename; the three refused indices added nothing.
    EXPECT_EQ (recorder.nonParameterChanges, 2);
    // The recorder is declared after the processor and so is destroyed first. It has to be removed
    // here, or the processor would keep a pointer to a dead listener.
    p->removeListener (&recorder);
}

// The framework's VST3 program parameter loads a program only when the host's
// choice differs from getCurrentProgram(): once the settings left the program,
// it reports none, so that choosing the same program again loads it.
TEST (ProcessorPrograms, TheCurrentProgramReadsNoneOnceItsSettingsAreEdited)
{
    // The rows marked true change something a program defines, or give a name other than the
    // program's. Their values must differ from program 5's own, or the row would test no edit at
    // all.
    const struct
    {
        const char* what;
        std::function<void (Processor&)> change;
        bool leavesTheProgram;
    } cases[] = {
        { "Peak Reduct", [] (Processor& p) { setParameter (p, ids::peakReduct, 0.05f); }, true },
        { "Gain", [] (Processor& p) { setParameter (p, ids::gain, 0.9f); }, true },
        { "Comp/Limit", [] (Processor& p) { setParameter (p, ids::compLimit, 0.0f); }, true },
        { "Meter", [] (Processor& p) { setParameter (p, ids::meter, 0.0f); }, true },
        { "Power", [] (Processor& p) { setParameter (p, ids::power, 0.0f); }, true },
        { "a user preset's name", [] (Processor& p) { p.setPresetName ("My Vocal"); }, true },
        { "the program's own name", [] (Processor& p) { p.setPresetName ("Bass Presence"); }, false },
        { "Mix", [] (Processor& p) { setParameter (p, ids::mix, 0.3f); }, false },
        { "Master Bypass", [] (Processor& p) { setParameter (p, ids::masterBypass, 1.0f); }, false },
        { "Processing Mode", [] (Processor& p) { setParameter (p, ids::latencyMode, 1.0f); }, false },
    };
    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        p->setCurrentProgram (5);
        c.change (*p);
        EXPECT_EQ (p->getCurrentProgram(), c.leavesTheProgram ? -1 : 5) << c.what;
        EXPECT_EQ (p->currentProgram, 5) << c.what;

        // The field already holds 5 at this point, so a selection that returned early on an equal
        // index would leave the edited values in place and fail the checks below.
        p->setCurrentProgram (5);
        EXPECT_EQ (p->getCurrentProgram(), 5) << c.what;
        EXPECT_EQ (valueOf (*p, ids::peakReduct), (float) factoryPrograms[5].peakReduct) << c.what;
        // Loading a program also switches the power back on, which undoes the Power row's 0.
        EXPECT_EQ (valueOf (*p, ids::power), 1.0f) << c.what;
        EXPECT_EQ (p->getPresetName(), "Bass Presence") << c.what;
    }

    // A fresh instance is on program 0 until it is edited.
    auto fresh = makeProcessor();
    EXPECT_EQ (fresh->getCurrentProgram(), 0);
    setParameter (*fresh, ids::gain, 0.9f);
    EXPECT_EQ (fresh->getCurrentProgram(), -1);

    // A restored session counts as its program: the framework's controller
    // gives the host's program parameter getCurrentProgram() right after it.
    auto edited = makeProcessor();
    edited->setCurrentProgram (7);
    setParameter (*edited, ids::gain, 0.9f);
    juce::MemoryBlock chunk;
    edited->getStateInformation (chunk);
    fresh->setStateInformation (chunk.getData(), (int) chunk.getSize());
    // The restored gain is the edited one, yet program 7 is reported: what was restored counts as
    // the program's settings until the next edit, made below.
    EXPECT_EQ (fresh->getCurrentProgram(), 7);
    EXPECT_FLOAT_EQ (valueOf (*fresh, ids::gain), 0.9f);
    setParameter (*fresh, ids::peakReduct, 0.1f);
    EXPECT_EQ (fresh->getCurrentProgram(), -1);
}

TEST (ProcessorState, RoundTripRestoresParametersNameAndProgram)
{
    auto source = makeProcessor();
    source->setCurrentProgram (7);
    setParameter (*source, ids::mix, 0.25f);
    setParameter (*source, ids::meter, 1.0f);
    source->setPresetName ("Stored");
    // Adds a child that is not a parameter, to show that the save carries the comparison data as
    // well.
    source->parameters.state.getOrCreateChildWithName ("Comparison", nullptr).setProperty ("active", 1, nullptr);
    juce::MemoryBlock chunk;
    source->getStateInformation (chunk);
    // The program index belongs to the saved chunk only; saving must not leave it behind in the
    // live tree.
    EXPECT_FALSE (source->parameters.state.hasProperty ("program"));

    auto target = makeProcessor();
    target->setStateInformation (chunk.getData(), (int) chunk.getSize());
    // The index comes back although the name "Stored" is not program 7's own.
    EXPECT_EQ (target->getCurrentProgram(), 7);
    EXPECT_EQ (target->getPresetName(), "Stored");
    EXPECT_EQ (target->parameters.state.getType().toString(), "QX5T");
    EXPECT_EQ ((int) target->parameters.state.getChildWithName ("Comparison").getProperty ("active"), 1);
    // Matches parameters by index, which relies on both instances creating them in the same order.
    for (auto* parameter : source->getParameters())
        EXPECT_EQ (target->getParameters()[parameter->getParameterIndex()]->getValue(), parameter->getValue());
}

TEST (ProcessorState, BadChunksChangeNothing)
{
    auto p = makeProcessor();
    p->setCurrentProgram (3);
    setParameter (*p, ids::mix, 0.5f);
    juce::MemoryBlock good;
    p->getStateInformation (good);

    std::vector<juce::MemoryBlock> bad;
    bad.emplace_back();
    // The header still announces the full text length, but only half of the bytes follow.
    bad.emplace_back (good.getData(), good.getSize() / 2);
    // Eight bytes hold just the two leading integers of the framing, with no text after them.
    bad.emplace_back (good.getData(), (size_t) 8);
    // Framing and XML are both valid here; only the root tag is wrong. A mix of 0.1 afterwards
    // would mean the tag was not checked.
    bad.push_back (chunkOf ("<Foreign><PARAM id=\"mix\" value=\"0.1\"/></Foreign>"));
    juce::MemoryBlock noise (333);
    // A fixed pattern instead of random bytes, so that a failure repeats: 11, 48, 85 and so on,
    // wrapping at the size of a char.
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) (i * 37 + 11);
    bad.push_back (noise);
    juce::MemoryBlock wrongMagic (good);
    // Spoils only the first byte of the leading integer; the length and the text stay good.
    wrongMagic[0] = 0;
    bad.push_back (wrongMagic);

    for (const auto& chunk : bad)
    {
        p->setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (p->getCurrentProgram(), 3);
        EXPECT_FLOAT_EQ (valueOf (*p, ids::mix), 0.5f);
        EXPECT_EQ (p->getPresetName(), "Ballad Vocal");
    }
    p->setStateInformation (nullptr, 0);
    EXPECT_EQ (p->getCurrentProgram(), 3);
}

TEST (ProcessorState, OldAndOddChunks)
{
    // A lower-case root tag is accepted. Indices are clamped to 0..28, so 57 gives 28 and -3 gives
    // 0, and text without a number reads as 0. A chunk without a mix gives 1.0 rather than keeping
    // the earlier value.
    const struct
    {
        const char* xml;
        int program;
        float mix;
    } cases[] = {
        { "<qx5t program=\"4\"><PARAM id=\"mix\" value=\"0.2\"/></qx5t>", 4, 0.2f },
        { "<QX5T program=\"57\"/>", 28, 1.0f },
        { "<QX5T program=\"-3\"><PARAM id=\"mix\" value=\"0.7\"/></QX5T>", 0, 0.7f },
        { "<QX5T program=\"abc\"/>", 0, 1.0f },
        { "<QX5T/>", 0, 1.0f },
    };
    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        // Program 5 and mix 0.33 appear in no row as an expected result, so anything left over
        // from before the restore is noticed.
        p->setCurrentProgram (5);
        setParameter (*p, ids::mix, 0.33f);
        const auto chunk = chunkOf (c.xml);
        p->setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (p->getCurrentProgram(), c.program) << c.xml;
        EXPECT_FLOAT_EQ (valueOf (*p, ids::mix), c.mix) << c.xml;
        // Holds for the lower-case chunk as well: the live tree keeps its own type name whatever
        // the chunk's spelling.
        EXPECT_EQ (p->parameters.state.getType().toString(), "QX5T");
    }
}

TEST (ProcessorLayout, MonoAndStereoOnlyWithEqualSides)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto quad = juce::AudioChannelSet::quadraphonic();
    const auto none = juce::AudioChannelSet::disabled();
    // Both rules are needed: quad to quad and none to none have equal sides but are refused, and
    // mono to stereo uses two allowed sets but is refused for being unequal.
    const struct
    {
        juce::AudioChannelSet in, out;
        bool supported;
    } cases[] = { { mono, mono, true },   { stereo, stereo, true }, { mono, stereo, false },
                  { stereo, mono, false }, { quad, quad, false },    { none, none, false },
                  { none, stereo, false } };
    auto p = makeProcessor (0.0);
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p->checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (ProcessorState, NonNumericValuesInAChunkStayInRange)
{
    // Covers not-a-number, infinities, numbers too large for a double (1e999) and text that holds
    // no number.
    for (const char* v : { "nan", "NaN", "inf", "-inf", "1e999", "-1e999", "", "x" })
    {
        auto p = makeProcessor();
        setParameter (*p, ids::mix, 0.4f);
        const auto chunk = chunkOf (juce::String ("<QX5T><PARAM id=\"mix\" value=\"") + v + "\"/><PARAM id=\"gain\" value=\""
                                    + v + "\"/><PARAM id=\"meter\" value=\"" + v + "\"/></QX5T>");
        p->setStateInformation (chunk.getData(), (int) chunk.getSize());
        for (const char* id : { ids::mix, ids::gain, ids::meter })
        {
            // Reads the plain value, which the audio code would work with, instead of the
            // normalised one. The bounds 0 and 2 are shared by all three parameters.
            const float plain = p->parameters.getRawParameterValue (id)->load();
            EXPECT_TRUE (std::isfinite (plain)) << id << " from '" << v << "'";
            EXPECT_GE (plain, 0.0f) << id << " from '" << v << "'";
            EXPECT_LE (plain, 2.0f) << id << " from '" << v << "'";
        }
        if (juce::String (v).equalsIgnoreCase ("nan"))
        {
            EXPECT_FLOAT_EQ (valueOf (*p, ids::mix), 0.4f);    // kept, not replaced by NaN
        }
        // Runs audio after the restore, since a bad value could also reach the output through
        // something derived from the parameters.
        const auto out = run (*p, testSignal (2, 512), 512);
        for (const auto& ch : out)
            for (float s : ch)
                ASSERT_TRUE (std::isfinite (s)) << v;
    }
}

namespace
{
// The framework's binary XML framing around any bytes, with or without the
// closing zero byte the framework writes.
juce::MemoryBlock framedChunk (const std::string& text, bool closingZero = true)
{
    // Layout: a fixed integer, the text length in bytes, the text, then the optional zero. The
    // length leaves out the closing zero, so a whole chunk is 9 bytes longer than its text.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    // The bytes are copied without parsing, which is what lets a test carry broken UTF-8 or
    // endless nesting.
    out.write (text.data(), text.size());
    if (closingZero)
        out.writeByte (0);
    return out.getMemoryBlock();
}

// Decodes a fresh save into text, so that two states can be compared as strings. It relies on the
// save being readable, as the decoded pointer is dereferenced.
juce::String savedXml (Processor& p)
{
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize())->toString();
}
} // namespace

TEST (ProcessorState, HostileChunksChangeNothing)
{
    // Several chunks carry a mix of 0.1 or a preset name, so applying any part of them would show.
    // In the cut-off character, \xE4 announces three bytes but only two are there, so a careless
    // decoder would take the closing quote as the third. The oversized name alone is as long as
    // the limit, and the markup around it takes the text past it.
    const struct
    {
        const char* what;
        juce::MemoryBlock chunk;
    } cases[] = {
        { "100,000 levels", framedChunk (hostile::nested ("<QX5T>", hostile::stackBreakingDepth, "</QX5T>")) },
        { "3,300 levels", framedChunk (hostile::nested ("<QX5T>", 3300, "</QX5T>")) },
        { "cut-off character, 27 bytes", framedChunk (hostile::cutOffUtf8, false) },
        { "cut-off character in a whole chunk",
          framedChunk ("<QX5T><PARAM id=\"mix\" value=\"0.1\"/><PARAM id=\"gain\" value=\"\xE4\xB8\"/></QX5T>") },
        { "over the size bound",
          framedChunk ("<QX5T presetName=\"" + std::string ((size_t) XmlInput::stateChunkSizeLimit, 'x') + "\"/>") },
        { "DOCTYPE defining its entity",
          framedChunk ("<!DOCTYPE QX5T [<!ENTITY e \"0.1\">]><QX5T><PARAM id=\"mix\" value=\"&e;\"/></QX5T>") },
        { "DOCTYPE and nothing else",
          framedChunk ("<!DOCTYPE QX5T><QX5T presetName=\"Doctype\"><PARAM id=\"mix\" value=\"0.1\"/></QX5T>") },
    };

    auto p = makeProcessor();
    p->setCurrentProgram (3);
    setParameter (*p, ids::mix, 0.5f);
    juce::MemoryBlock good;
    p->getStateInformation (good);
    // Confirms that the row is the size its label claims: 8 bytes of header and 19 of text, with
    // no closing zero. The index depends on the order of the table.
    EXPECT_EQ (cases[2].chunk.getSize(), 27u);

    for (const auto& c : cases)
    {
        p->setStateInformation (c.chunk.getData(), (int) c.chunk.getSize());
        EXPECT_EQ (p->getCurrentProgram(), 3) << c.what;
        EXPECT_FLOAT_EQ (valueOf (*p, ids::mix), 0.5f) << c.what;
        EXPECT_EQ (p->getPresetName(), "Ballad Vocal") << c.what;
    }

    // Compares the whole saved text with that of an instance restored from the earlier good chunk,
    // which also catches changes in parts the loop does not read.
    auto fresh = makeProcessor();
    fresh->setStateInformation (good.getData(), (int) good.getSize());
    EXPECT_EQ (savedXml (*fresh), savedXml (*p));
}

TEST (ProcessorState, OnlyTheDefinedPartsOfAChunkAreKept)
{
    const auto junk = chunkOf (
        "<QX5T presetName=\"Kept\" program=\"2\" junk=\"x\">"
        "<PARAM id=\"mix\" value=\"0.25\" extra=\"1\"><Inner/></PARAM>"
        "<PARAM id=\"mix\" value=\"0.75\"/>"                         // a second copy: the first one counts
        "<PARAM id=\"no_such_parameter\" value=\"1\"/>"
        "<Unknown a=\"1\"><Deeper/></Unknown>"
        "<Comparison active=\"1\" extra=\"y\"><A name=\"a\" gain=\"0.5\" latency_mode=\"1\" x=\"2\"><C/></A>"
        "<B name=\"b\" mix=\"0.5\"/><B name=\"second\"/><Other/></Comparison>"
        "<Comparison active=\"0\"/>"
        "</QX5T>");

    auto p = makeProcessor();
    p->setStateInformation (junk.getData(), (int) junk.getSize());
    EXPECT_EQ (p->getPresetName(), "Kept");
    EXPECT_EQ (p->getCurrentProgram(), 2);
    EXPECT_FLOAT_EQ (valueOf (*p, ids::mix), 0.25f);

    const auto saved = juce::parseXML (savedXml (*p));
    ASSERT_NE (saved, nullptr);
    EXPECT_FALSE (saved->hasAttribute ("junk"));
    // Every parameter of the processor must be written once, though the chunk named only the mix:
    // absent ones are filled in, while the duplicate and the unknown id are dropped.
    int params = 0;
    for (auto* child : saved->getChildIterator())
    {
        if (child->hasTagName ("PARAM"))
        {
            ++params;
            // Only the id and the value remain; "extra" and the nested element are gone.
            EXPECT_EQ (child->getNumAttributes(), 2) << child->toString();
            EXPECT_EQ (child->getNumChildElements(), 0);
        }
        else
        {
            EXPECT_TRUE (child->hasTagName ("Comparison")) << child->getTagName();
        }
    }
    EXPECT_EQ (params, (int) p->getParameters().size());

    auto* comparison = saved->getChildByName ("Comparison");
    ASSERT_NE (comparison, nullptr);
    // The chunk had two Comparison elements; a 1 here means that the first one counted, as with
    // the duplicate mix.
    EXPECT_EQ (comparison->getIntAttribute ("active"), 1);
    EXPECT_FALSE (comparison->hasAttribute ("extra"));
    // One A and one B remain: the second B and the Other element are dropped.
    ASSERT_EQ (comparison->getNumChildElements(), 2);
    const auto* a = comparison->getChildByName ("A");
    const auto* b = comparison->getChildByName ("B");
    ASSERT_TRUE (a != nullptr && b != nullptr);
    // Comparing the exact text shows that latency_mode, x and the nested C are all gone, while the
    // known gain stays.
    EXPECT_EQ (a->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()), "<A name=\"a\" gain=\"0.5\"/>");
    EXPECT_EQ (b->getStringAttribute ("name"), "b");

    // Saving and restoring again keeps the same text: nothing grows.
    const auto once = savedXml (*p);
    juce::MemoryBlock chunk;
    p->getStateInformation (chunk);
    p->setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (savedXml (*p), once);
}
