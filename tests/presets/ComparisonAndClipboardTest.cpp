/*
 * Checks two ways of moving a processor's settings: switching between two comparison slots kept in
 * the parameter state tree, and copying through an XML file that a second processor can paste. The
 * comparison tests change live parameters or edit slot properties directly, switch or copy, then
 * read parameters, preset name and active slot back. The clipboard tests either let one processor
 * write the file or place hand-made content there, then paste into another. Refused operations are
 * checked by what stays unchanged and by how many gestures a listener counted.
 */
#include "editor/ParameterSnapshot.h"
#include "processor/Processor.h"
#include "processor/XmlInput.h"
#include "tests/processor/HostileText.h"
#include "tests/presets/ScratchFolders.h"

#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Values are normalized to 0 to 1. The id must exist, because the looked-up parameter is used
    // without a null check. No gesture is opened here, so a test can change parameters without
    // raising HostObserver's gesture count.
    void setValue (Processor& processor, const char* id, float value)
    {
        processor.parameters.getParameter (id)->setValueNotifyingHost (value);
    }

    float valueOf (Processor& processor, const char* id)
    {
        return processor.parameters.getParameter (id)->getValue();
    }

    // Counts what a host would see: gestures and non-parameter state changes.
    struct HostObserver : juce::AudioProcessorListener
    {
        // The listener is registered for exactly this object's lifetime. The processor must
        // outlive it, which holds in the tests because the processor is a fixture member and the
        // observer a local variable.
        explicit HostObserver (Processor& p) : processor (p) { processor.addListener (this); }
        ~HostObserver() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
        // Listeners are also told about latency, program and parameter info changes, so only
        // notices flagged as non-parameter state changes are counted.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.nonParameterStateChanged)
                ++stateChanges;
        }

        Processor& processor;
        int gestures = 0;
        int stateChanges = 0;
    };
}

// The test framework builds a new fixture for each test, so every test starts with a processor
// that has no comparison slots from an earlier one.
class ComparisonTest : public ScratchFolders
{
protected:
    Processor processor;
};

TEST_F (ComparisonTest, CreatedOnceWithBothSlotsHoldingCurrentSettings)
{
    // Gain and name are set before the first getComparisonTree call, since that call creates the
    // slots from whatever is live at that moment.
    setValue (processor, "gain", 0.7f);
    processor.setPresetName ("Start");

    auto comparison = getComparisonTree (processor);
    ASSERT_TRUE (comparison.isValid());
    EXPECT_EQ (processor.parameters.state.indexOf (comparison), processor.parameters.state.getNumChildren() - 1);
    EXPECT_EQ ((int) comparison.getProperty ("active"), 0);

    for (const char* slot : { "A", "B" })
    {
        ParameterSnapshot snapshot;
        ASSERT_TRUE (readSnapshot (comparison.getChildWithName (slot), snapshot)) << slot;
        EXPECT_EQ (snapshot.name, "Start");
        EXPECT_FLOAT_EQ (snapshot.values[1], 0.7f);
    }

    // ValueTree equality means the same underlying node, not equal content, so this shows that a
    // second call returns the existing tree instead of building another.
    EXPECT_EQ (getComparisonTree (processor), comparison);

    // It travels with the saved state.
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    Processor restored;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_TRUE (restored.parameters.state.getChildWithName ("Comparison").getChildWithName ("B").isValid());
}

TEST_F (ComparisonTest, SwitchingStoresLiveSettingsInTheSlotBeingLeft)
{
    setValue (processor, "gain", 0.2f);
    processor.setPresetName ("Setting A");
    getComparisonTree (processor);

    // Leaving slot A writes gain 0.2 and its name there. Slot B, filled at creation, holds the
    // same values until the changes below are stored by the next switch.
    switchToSlot (processor, 1);
    EXPECT_EQ (getActiveSlot (processor), 1);
    setValue (processor, "gain", 0.9f);
    setValue (processor, "latency_mode", 1.0f);
    processor.setPresetName ("Setting B");

    switchToSlot (processor, 0);
    EXPECT_EQ (getActiveSlot (processor), 0);
    EXPECT_FLOAT_EQ (valueOf (processor, "gain"), 0.2f);
    EXPECT_EQ (processor.getPresetName(), "Setting A");
    EXPECT_FLOAT_EQ (valueOf (processor, "latency_mode"), 1.0f) << "the mode is not part of a slot";

    switchToSlot (processor, 1);
    EXPECT_FLOAT_EQ (valueOf (processor, "gain"), 0.9f);
    EXPECT_EQ (processor.getPresetName(), "Setting B");
}

TEST_F (ComparisonTest, SwitchingToActiveOrUnusableSlotDoesNothing)
{
    auto comparison = getComparisonTree (processor);
    HostObserver host (processor);

    // Slot 0 is already active, and 2 and -1 lie outside the two slots.
    switchToSlot (processor, 0);
    switchToSlot (processor, 2);
    switchToSlot (processor, -1);
    EXPECT_EQ (host.gestures, 0);
    EXPECT_EQ (host.stateChanges, 0);

    // Three kinds of unusable gain follow: missing, too large and not a number. Floats just above
    // 1 are about 1.19e-7 apart, so 1.0000001 stays above 1 even after rounding to float.
    comparison.getChildWithName ("B").removeProperty ("gain", nullptr);
    switchToSlot (processor, 1);
    comparison.getChildWithName ("B").setProperty ("gain", 1.0000001, nullptr);
    switchToSlot (processor, 1);
    comparison.getChildWithName ("B").setProperty ("gain", "nan", nullptr);
    switchToSlot (processor, 1);
    // One check covers all three attempts: had any of them succeeded, slot 1 would be active and
    // would have stayed so.
    EXPECT_EQ (getActiveSlot (processor), 0);
    EXPECT_EQ (host.gestures, 0);

    // A slot without mix is usable and brings mix back to 100 %.
    setValue (processor, "mix", 0.3f);
    comparison.getChildWithName ("B").setProperty ("gain", 0.5, nullptr);
    comparison.getChildWithName ("B").removeProperty ("mix", nullptr);
    switchToSlot (processor, 1);
    EXPECT_EQ (getActiveSlot (processor), 1);
    EXPECT_FLOAT_EQ (valueOf (processor, "mix"), 1.0f);
    // Seven gestures are one for each snapshot parameter, including those whose value did not
    // change. The state change is announced once for the whole switch.
    EXPECT_EQ (host.gestures, 7);
    EXPECT_EQ (host.stateChanges, 1);
}

TEST_F (ComparisonTest, RestoredTextPropertiesAreConverted)
{
    auto comparison = getComparisonTree (processor);
    // Properties restored from XML arrive as strings, so the active slot and the values must also
    // be readable as text.
    comparison.setProperty ("active", "1", nullptr);
    EXPECT_EQ (getActiveSlot (processor), 1);
    comparison.setProperty ("active", 7, nullptr);
    EXPECT_EQ (getActiveSlot (processor), 1) << "clamped";

    // Slot 1 has to be the active one, so that the switch to 0 really loads A. Leaving slot 1
    // stores the live settings in B and does not overwrite the text just placed in A.
    comparison.setProperty ("active", 1, nullptr);
    comparison.getChildWithName ("A").setProperty ("peak_reduct", "0.25", nullptr);
    switchToSlot (processor, 0);
    EXPECT_FLOAT_EQ (valueOf (processor, "peak_reduct"), 0.25f);
}

TEST_F (ComparisonTest, CopyToInactiveSlotLeavesActiveSlotAndParameters)
{
    getComparisonTree (processor);
    // The slots already exist with the earlier value, so finding 0.8 in B later proves that the
    // copy took the live settings.
    setValue (processor, "peak_reduct", 0.8f);
    processor.setPresetName ("Copied");
    // Attached after the name is set, so that only notices from the copy itself are counted.
    HostObserver host (processor);

    copyToInactiveSlot (processor);
    EXPECT_EQ (getActiveSlot (processor), 0);
    EXPECT_EQ (host.stateChanges, 1);

    const auto b = getComparisonTree (processor).getChildWithName ("B");
    EXPECT_EQ (b.getType().toString(), "B");
    EXPECT_EQ (b.getProperty ("name").toString(), "Copied");
    EXPECT_FLOAT_EQ ((float) (double) b.getProperty ("peak_reduct"), 0.8f);
    EXPECT_FLOAT_EQ (valueOf (processor, "peak_reduct"), 0.8f);
}

// Two processors stand for two plug-in instances that share nothing but the clipboard file.
class ClipboardTest : public ScratchFolders
{
protected:
    void writeClipboardText (const juce::String& text) { writeFile (getClipboardFile(), text); }

    // Builds a document with a single self-closing root. The attributes are inserted as they are,
    // so callers must pass them already escaped.
    static juce::String clipboardXml (const juce::String& attributes, const juce::String& tag = "QX5TClipboard")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + tag + " " + attributes + "/>\n";
    }

    Processor source, target;
};

TEST_F (ClipboardTest, FileLivesInTheTemporaryFolder)
{
    EXPECT_EQ (getClipboardFile(), temp().getChildFile ("QX5T-PresetClipboard-v1.xml"));
}

TEST_F (ClipboardTest, CopyAndPasteMoveSettingsBetweenInstances)
{
    setValue (source, "peak_reduct", 0.61f);
    setValue (source, "meter", 1.0f);
    setValue (source, "master_bypass", 1.0f);
    setValue (source, "mix", 0.25f);
    setValue (source, "latency_mode", 1.0f);
    // The name mixes non-ASCII characters with ones XML must escape. The explicit UTF-8 pointer is
    // needed because a plain char string is taken as ASCII by juce::String.
    source.setPresetName (juce::String (juce::CharPointer_UTF8 ("人声 & <Lead>")));

    ASSERT_TRUE (writeClipboard (source));
    const auto xml = juce::parseXML (getClipboardFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "QX5TClipboard");
    EXPECT_EQ (xml->getAttributeName (0), "name");
    // Attribute 0 is the name and 1 to 7 are the seven values, so mix comes last.
    EXPECT_EQ (xml->getAttributeName (7), "mix");
    EXPECT_FALSE (xml->hasAttribute ("latency_mode"));

    ASSERT_TRUE (pasteFromClipboard (target));
    for (const auto* id : snapshotParameterIds)
        EXPECT_FLOAT_EQ (valueOf (target, id), valueOf (source, id)) << id;
    EXPECT_EQ (target.getPresetName(), source.getPresetName());
    // The source was set to 1, so 0 here shows that the target kept its own mode.
    EXPECT_FLOAT_EQ (valueOf (target, "latency_mode"), 0.0f);
}

// A host can leave NaN or a value above 1 in a parameter (a switch keeps what it
// is sent). Copying still works: NaN goes out as the default, the rest clamped.
TEST_F (ClipboardTest, HostValuesOutsideTheRangeAreCopiedUsable)
{
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    setValue (source, "gain", notANumber);
    setValue (source, "power", notANumber);
    setValue (source, "master_bypass", 2.0f);
    setValue (source, "mix", notANumber);

    ASSERT_TRUE (writeClipboard (source));
    ASSERT_TRUE (pasteFromClipboard (target));
    // The source's own value cannot serve as the reference, because it is NaN and NaN compares
    // unequal to everything.
    EXPECT_FLOAT_EQ (valueOf (target, "gain"), source.parameters.getParameter ("gain")->getDefaultValue());
    EXPECT_FLOAT_EQ (valueOf (target, "power"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (target, "master_bypass"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (target, "mix"), 1.0f);
}

TEST_F (ClipboardTest, PasteAcceptsOtherCaseRootAndMissingName)
{
    // One file combines three deviations: different letter case in the root tag, no name and no
    // mix. The last two fall back to "Default" and 1.
    writeClipboardText (clipboardXml (
        R"(peak_reduct="0.5" gain="0.5" comp_limit="1" meter="0" power="1" master_bypass="0")", "qx5tCLIPBOARD"));
    target.setPresetName ("Before");
    setValue (target, "mix", 0.1f);

    ASSERT_TRUE (pasteFromClipboard (target));
    EXPECT_EQ (target.getPresetName(), "Default");
    EXPECT_FLOAT_EQ (valueOf (target, "comp_limit"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (target, "mix"), 1.0f);
}

TEST_F (ClipboardTest, ValuesAreCheckedAfterConversionToFloat)
{
    // Both texts lie outside 0 to 1 as doubles but round to its ends as floats,
    // the precision the parameters hold.
    writeClipboardText (clipboardXml (
        R"(name="Edge" peak_reduct="1.00000001" gain="-1e-50" comp_limit="1" meter="0" power="1" master_bypass="0")"));
    // Starting from 0.3 makes sure that the 1 and 0 found afterwards come from the paste.
    setValue (target, "peak_reduct", 0.3f);
    setValue (target, "gain", 0.3f);

    ASSERT_TRUE (pasteFromClipboard (target));
    // Compared exactly, as EXPECT_FLOAT_EQ would also accept a float slightly above 1. The text
    // 1.00000001 is less than half a float step above 1 and rounds to it; -1e-50 is too small for
    // a float and becomes negative zero, which equals 0.
    EXPECT_EQ (valueOf (target, "peak_reduct"), 1.0f);
    EXPECT_EQ (valueOf (target, "gain"), 0.0f);
    EXPECT_EQ (target.getPresetName(), "Edge");
}

TEST_F (ClipboardTest, PasteRefusesUnusableFilesSilently)
{
    const juce::String valid = R"(name="X" peak_reduct="0.5" gain="0.5" comp_limit="1" meter="0" power="1" master_bypass="0" mix="1")";
    // Each text has one fault: wrong root tag, a value above 1, a value below 0, a missing
    // master_bypass, a number that overflows a double, or no XML at all.
    const juce::String cases[] = {
        clipboardXml (valid, "QX5TPreset"),
        clipboardXml (R"(name="X" peak_reduct="1.0000001" gain="0.5" comp_limit="1" meter="0" power="1" master_bypass="0")"),
        clipboardXml (R"(name="X" peak_reduct="0.5" gain="-0.0001" comp_limit="1" meter="0" power="1" master_bypass="0")"),
        clipboardXml (R"(name="X" peak_reduct="0.5" gain="0.5" comp_limit="1" meter="0" power="1")"),
        clipboardXml (R"(name="X" peak_reduct="0.5" gain="1e999" comp_limit="1" meter="0" power="1" master_bypass="0")"),
        "no xml here",
    };

    HostObserver host (target);
    target.setPresetName ("Untouched");

    // This has to run before the loop, which creates the file.
    EXPECT_FALSE (pasteFromClipboard (target)) << "no file yet";
    for (const auto& text : cases)
    {
        writeClipboardText (text);
        EXPECT_FALSE (pasteFromClipboard (target)) << text;
    }

    // The file must go first, because a folder cannot be created under a name already taken by a
    // file.
    getClipboardFile().deleteFile();
    ASSERT_TRUE (getClipboardFile().createDirectory().wasOk());
    EXPECT_FALSE (pasteFromClipboard (target)) << "a folder";

    EXPECT_EQ (host.gestures, 0);
    EXPECT_EQ (target.getPresetName(), "Untouched");
}

TEST_F (ClipboardTest, SizeLimitIs65536Bytes)
{
    // Fills an XML comment after the root until the file has exactly the requested number of
    // bytes, counted as UTF-8. Returning the size on disk lets the test confirm that before it
    // pastes.
    const auto padded = [this] (int size) {
        const auto head = clipboardXml (R"(name="Big" peak_reduct="0.5" gain="0.5" comp_limit="1" meter="0" power="1" master_bypass="0")")
                          + "<!--";
        const juce::String tail ("-->");
        writeClipboardText (head + juce::String::repeatedString ("x", (int) ((size_t) size - head.getNumBytesAsUTF8() - tail.getNumBytesAsUTF8())) + tail);
        return getClipboardFile().getSize();
    };

    ASSERT_EQ (padded (65537), 65537);
    // The two files differ by a single filler character, so the size alone decides between refusal
    // and acceptance.
    EXPECT_FALSE (pasteFromClipboard (target));
    ASSERT_EQ (padded (65536), 65536);
    EXPECT_TRUE (pasteFromClipboard (target));
}

TEST_F (ClipboardTest, PasteRefusesHostileFilesSilently)
{
    // The first nine characters are the name attribute and its space, so substr (9) lets a case
    // supply its own name without duplicating the attribute. In the nesting case the root adds one
    // level to the maxDepth levels inside it.
    const std::string valid = R"(name="X" peak_reduct="0.5" gain="0.5" comp_limit="1" meter="0" power="1" master_bypass="0")";
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "21,000 unclosed levels", hostile::unclosed ("<QX5TClipboard " + valid + ">", 21000) },
        { "nesting one level too deep", hostile::nested ("<QX5TClipboard " + valid + ">", XmlInput::maxDepth, "</QX5TClipboard>") },
        { "cut-off character", "<QX5TClipboard " + valid + " x=\"\xED\x69" },
        { "cut-off character, closed", "<QX5TClipboard name=\"\xE4\xB8\" " + valid.substr (9) + "/>" },
        { "DOCTYPE defining its entity", "<!DOCTYPE QX5TClipboard [<!ENTITY e \"X\">]><QX5TClipboard name=\"&e;\" " + valid.substr (9) + "/>" },
        { "DOCTYPE and nothing else", "<!DOCTYPE QX5TClipboard><QX5TClipboard " + valid + "/>" },
    };

    HostObserver host (target);
    target.setPresetName ("Untouched");
    for (const auto& c : cases)
    {
        getClipboardFile().getParentDirectory().createDirectory();
        // Raw bytes are written instead of a juce::String, so that the incomplete UTF-8 sequences
        // reach the reader unchanged.
        ASSERT_TRUE (getClipboardFile().replaceWithData (c.bytes.data(), c.bytes.size()));
        EXPECT_FALSE (pasteFromClipboard (target)) << c.what;
    }
    EXPECT_EQ (host.gestures, 0);
    EXPECT_EQ (target.getPresetName(), "Untouched");
}

#if ! JUCE_WINDOWS
// Links, owners and modes of a shared POSIX temporary folder.
TEST_F (ClipboardTest, PlantedLinksAndForeignFilesAreNotRead)
{
    // Another account can place these in a shared temporary folder.
    const auto planted = root.getChildFile ("planted.xml");
    // The content is a complete, valid clipboard, so a refusal can only come from how the file is
    // placed.
    writeFile (planted, clipboardXml (R"(name="Planted" peak_reduct="1" gain="1" comp_limit="1" meter="1" power="1" master_bypass="1")"));
    temp().createDirectory();

    ASSERT_EQ (::symlink (planted.getFullPathName().toRawUTF8(), getClipboardFile().getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (pasteFromClipboard (target));

    // Copying replaces the link itself and leaves its target alone.
    const auto plantedText = planted.loadFileAsString();
    ASSERT_TRUE (writeClipboard (source));
    EXPECT_FALSE (getClipboardFile().isSymbolicLink());
    EXPECT_EQ (planted.loadFileAsString(), plantedText);
    EXPECT_TRUE (pasteFromClipboard (target));

    // The file handed over is the one that was just pasted successfully, so its owner is the only
    // thing that differs.
    if (::geteuid() == 0)
    {
        // Only root can hand a file to another owner; the check is skipped otherwise.
        ASSERT_EQ (::chown (getClipboardFile().getFullPathName().toRawUTF8(), 65534, 65534), 0);
        EXPECT_FALSE (pasteFromClipboard (target));
    }

    // The struct keyword is required because stat also names the function called below.
    struct stat info {};
    writeClipboard (source);
    ASSERT_EQ (::stat (getClipboardFile().getFullPathName().toRawUTF8(), &info), 0);
    // The mask 0077 selects the group and other permission bits: mode 0600 gives 0 and passes,
    // while 0644 gives 044 and fails.
    EXPECT_EQ (info.st_mode & 0077, 0u) << "the clipboard is private to its user";
}
#endif

// Creating "keep" also creates its missing parent folders, which turns the clipboard's own path
// into a folder.
TEST_F (ClipboardTest, FailedCopyKeepsWhatWasThere)
{
    // A non-empty folder at the clipboard's name cannot be replaced.
    ASSERT_TRUE (getClipboardFile().getChildFile ("keep").create().wasOk());
    EXPECT_FALSE (writeClipboard (source));
    EXPECT_TRUE (getClipboardFile().getChildFile ("keep").existsAsFile());
    EXPECT_EQ (temp().findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0) << "no temporary file left";
}
