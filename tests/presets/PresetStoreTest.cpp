/*
 * Drives PresetStore through gtest cases that list, save, load, rename, delete and import presets,
 * and checks the exact message of most refusals. The fixture redirects the application-data folder
 * to a scratch directory and then works out the user preset folder from it, so that order matters.
 * Test files go straight to disk as XML text, are handed to the store as a file or a PresetEntry,
 * and the outcome is read back from the processor, the returned result or the folder. Many cases
 * also check that a refused call left files and parameters as they were.
 */
#include "presets/PresetStore.h"
#include "processor/Processor.h"
#include "processor/XmlInput.h"
#include "tests/processor/HostileText.h"
#include "tests/presets/ScratchFolders.h"

namespace
{
    // The seven parameter attributes of a preset that passes validation, without a name, so a test
    // can add one or test its absence. The mix of 0.75 is what the rename test looks for to see
    // that values survive a rewrite.
    const char* const validValues =
        R"(peak_reduct="0.25" gain="0.5" comp_limit="1" meter="0.5" power="1" master_bypass="0" mix="0.75")";

    // Builds a whole document around one self-closing root element. Attributes are pasted in
    // unescaped, so a quote, ampersand or angle bracket passed here changes the markup itself. The
    // tag is a parameter because the store judges files by their root name.
    juce::String presetText (const juce::String& attributes, const juce::String& tag = "QX5TPreset")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + tag + " " + attributes + "/>\n";
    }

    // Puts the name before the values, the same attribute order a saved preset has. The name is
    // neither trimmed nor escaped, which lets the import test feed in surrounding spaces.
    juce::String namedPreset (const juce::String& name, const juce::String& tag = "QX5TPreset")
    {
        return presetText ("name=\"" + name + "\" " + validValues, tag);
    }

    // Reads the normalised 0..1 value the host sees. The id must exist, since the looked-up
    // pointer is used without a check.
    float valueOf (Processor& processor, const char* id)
    {
        return processor.parameters.getParameter (id)->getValue();
    }

    std::vector<juce::String> namesOf (const std::vector<PresetEntry>& entries)
    {
        std::vector<juce::String> names;
        for (const auto& entry : entries)
            names.push_back (entry.name);
        return names;
    }
}

// gtest builds a new fixture for each test, so every test starts with a newly constructed
// processor and an empty scratch root. The preset folder itself is not created here; several tests
// depend on its absence until something writes to it.
class PresetStoreTest : public ScratchFolders
{
protected:
    void SetUp() override
    {
        ScratchFolders::SetUp();
        // Must follow the base SetUp, which sets the environment variable that moves application
        // data into the scratch root. Asked for earlier, the path would not point into this test's
        // directory.
        folder = getUserPresetFolder();
    }

    // Writing also creates missing parent folders, so the first call brings the preset folder into
    // being and a name such as "sub/e.xml" makes a sub-folder.
    juce::File addUserFile (const juce::String& fileName, const juce::String& text)
    {
        const auto file = folder.getChildFile (fileName);
        writeFile (file, text);
        return file;
    }

    // Index -1 marks a row that is no factory program. The name "any" is filler: loading such an
    // entry is expected to show the name stored in the file, as with "Warm" below.
    PresetEntry userEntry (const juce::File& file) const { return { "any", -1, file }; }

    // Takes every processor parameter, including those a preset does not hold, so comparing two
    // snapshots also reveals a side effect outside the seven preset values.
    std::vector<float> captureValues()
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    // Not recursive, but the "*" pattern counts files of any type. A leftover temporary file would
    // therefore break the size checks just as a stray preset would.
    juce::Array<juce::File> folderFiles() const { return folder.findChildFiles (juce::File::findFiles, false, "*"); }

    Processor processor;
    juce::File folder;
};

TEST_F (PresetStoreTest, UserFolderLivesUnderApplicationData)
{
    EXPECT_EQ (folder, appData().getChildFile ("QX Audio/QX-5T/Presets"));
}

TEST_F (PresetStoreTest, ListingWithoutFolderGivesFactoryRowsSortedIgnoringCase)
{
    PresetStore store (folder);
    const auto entries = store.listPresets (processor);

    EXPECT_FALSE (folder.exists()) << "constructing or listing must create nothing";
    ASSERT_EQ (entries.size(), 29u);
    EXPECT_EQ (entries.front().name, "Acoustic Guitar");
    EXPECT_EQ (entries.back().name, "Vocal Adlib");

    const auto names = namesOf (entries);
    // Default is program 0 and Colorful Space is program 10, yet Colorful Space must stand
    // directly before it. The neighbours thus show that rows are ordered by name, not by program
    // index.
    const auto defaultRow = std::find (names.begin(), names.end(), juce::String ("Default")) - names.begin();
    EXPECT_EQ (names[(size_t) defaultRow - 1], "Colorful Space");
    EXPECT_EQ (names[(size_t) defaultRow + 1], "Female Vox");

    for (const auto& entry : entries)
    {
        // After sorting, the row position no longer equals the program number, so each row has to
        // carry its own index for loading. An empty file is the other half of what makes it a
        // factory row.
        EXPECT_EQ (entry.name, processor.getProgramName (entry.index));
        EXPECT_EQ (entry.file, juce::File());
    }
}

TEST_F (PresetStoreTest, ListingMergesUsableUserFilesOnly)
{
    // A lower-case root is accepted; foreign roots, broken XML, other file
    // types and sub-folders are left out without a message.
    const auto lowerDefault = addUserFile ("a.xml", namedPreset ("default", "qx5tpreset"));
    addUserFile ("b.xml", namedPreset ("Foreign", "OtherRoot"));
    addUserFile ("c.xml", "<QX5TPreset name=\"Broken\" peak_");
    addUserFile ("d.txt", namedPreset ("Text File"));
    addUserFile ("sub/e.xml", namedPreset ("Nested"));
    // Has a valid root and values but no name attribute. It is still listed, with an empty name,
    // so a missing name alone does not exclude a file.
    const auto unnamed = addUserFile ("f.xml", presetText (validValues));
    addUserFile ("g.xml", namedPreset ("Twin"));
    addUserFile ("h.xml", namedPreset ("twin"));

    PresetStore store (folder);
    const auto entries = store.listPresets (processor);
    // The four user rows come from a.xml, f.xml, g.xml and h.xml. Two presets whose names differ
    // only in case are both kept.
    ASSERT_EQ (entries.size(), 29u + 4u);

    // The unnamed file sorts first, before every factory row.
    EXPECT_EQ (entries.front().name, "");
    EXPECT_EQ (entries.front().file, unnamed);
    EXPECT_TRUE (entries.front().isUserPreset());

    const auto names = namesOf (entries);
    // This search is case-sensitive, so it finds the factory "Default" and not the user's
    // "default". The two tie when case is ignored, and the factory row has to come first.
    const auto factoryDefault = (size_t) (std::find (names.begin(), names.end(), juce::String ("Default")) - names.begin());
    EXPECT_EQ (entries[factoryDefault].index, 0);
    EXPECT_EQ (entries[factoryDefault + 1].name, "default");
    EXPECT_EQ (entries[factoryDefault + 1].file, lowerDefault);

    // Equal names ignoring case keep the order of the folder listing.
    std::vector<juce::File> twinsListed;
    for (const auto& entry : entries)
        if (entry.name.equalsIgnoreCase ("twin"))
            twinsListed.push_back (entry.file);

    std::vector<juce::File> twinsInFolder;
    // The expected order is taken from the directory listing itself, because the file system need
    // not return g.xml before h.xml.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.xml"))
        if (file.getFileName() == "g.xml" || file.getFileName() == "h.xml")
            twinsInFolder.push_back (file);

    EXPECT_EQ (twinsListed, twinsInFolder);
}

TEST_F (PresetStoreTest, SaveRefusesBadNamesInCheckOrder)
{
    addUserFile ("existing.xml", namedPreset ("My Vox"));
    addUserFile ("foreign.xml", namedPreset ("Foreign Name", "NotAPreset"));

    struct Case { const char* name; const char* message; };
    // Names are trimmed and compared without regard to case: "  vOCAL aDLIB " becomes "vOCAL
    // aDLIB" and collides with the factory row Vocal Adlib. Whitespace alone, tabs included,
    // counts as no name.
    const Case cases[] = {
        { "", "请输入预设名称。" },
        { "   \t ", "请输入预设名称。" },
        { "  vOCAL aDLIB ", "请使用不同于出厂预设的名称。" },
        { "default", "请使用不同于出厂预设的名称。" },
        { " my vox", "同名预设已存在，请使用新的名称。" },
        // Only a foreign file (not listed) carries this name; it still counts.
        { "FOREIGN NAME", "同名预设已存在，请使用新的名称。" },
    };

    PresetStore store (folder);
    for (const auto& c : cases)
    {
        juce::File written;
        // The values are all in range, which leaves the name as the sole reason for a refusal.
        const auto result = store.savePreset (utf8 (c.name), { 0, 0, 0, 0, 0, 0, 1 }, written);
        EXPECT_EQ (result.getErrorMessage(), utf8 (c.message)) << c.name;
        // The two files are the ones added above; a refused save may not leave a third, not even a
        // partial one.
        EXPECT_EQ (folderFiles().size(), 2) << c.name;
    }
}

TEST_F (PresetStoreTest, SaveWritesUuidNamedFileWithTrimmedNameAndOrderedValues)
{
    PresetStore store (folder);
    juce::File written;
    // Position decides meaning here: the order is that of the ids array below, so 0.1 is
    // peak_reduct and 0.3 is mix. Reordering one without the other breaks the saved format.
    const PresetStore::Values values { 0.1f, 0.2f, 1.0f, 0.5f, 0.0f, 1.0f, 0.3f };

    ASSERT_TRUE (store.savePreset ("  Lead Vocal  ", values, written).wasOk());

    EXPECT_EQ (written.getParentDirectory(), folder);
    EXPECT_EQ (written.getFileExtension(), ".xml");
    const auto stem = written.getFileNameWithoutExtension();
    // A UUID has 128 bits, at four bits per hex digit 32 characters, written without dashes. The
    // file name therefore says nothing about the preset name, which lives in the XML alone.
    EXPECT_EQ (stem.length(), 32);
    EXPECT_TRUE (stem.containsOnly ("0123456789abcdef")) << stem;

    const auto xml = juce::parseXML (written);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "QX5TPreset");
    // The name plus seven values. This is an ASSERT because the code below reads attributes by
    // position, with the values shifted one place by the name.
    ASSERT_EQ (xml->getNumAttributes(), 8);
    EXPECT_EQ (xml->getAttributeName (0), "name");
    EXPECT_EQ (xml->getAttributeValue (0), "Lead Vocal");

    const char* ids[] = { "peak_reduct", "gain", "comp_limit", "meter", "power", "master_bypass", "mix" };
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (xml->getAttributeName (i + 1), ids[i]);
        // An exact comparison, without tolerance: a value such as 0.1f has to be written with
        // enough digits to come back as the same float.
        EXPECT_EQ ((float) xml->getDoubleAttribute (ids[i]), values[(size_t) i]) << ids[i];
    }

    EXPECT_TRUE (written.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    // A second save of another name gets its own file.
    juce::File second;
    ASSERT_TRUE (store.savePreset ("Other", values, second).wasOk());
    EXPECT_NE (second, written);
}

TEST_F (PresetStoreTest, SaveReportsFolderCreationFailure)
{
    // A plain file where the folder should be makes the folder impossible.
    writeFile (appData().getChildFile ("QX Audio"), "not a folder");
    PresetStore store (folder);
    juce::File written;

    // Just the presence of a message is checked, not its wording, unlike the other refusals.
    const auto result = store.savePreset ("Anything", { 0, 0, 0, 0, 0, 0, 1 }, written);
    EXPECT_TRUE (result.failed());
    EXPECT_FALSE (result.getErrorMessage().isEmpty());
    EXPECT_FALSE (folder.exists());
}

TEST_F (PresetStoreTest, LoadingFactoryRowSelectsProgram)
{
    PresetStore store (folder);
    // Moves mix to a known value first, so the last check can show that a factory program leaves
    // mix alone while it sets peak_reduct.
    processor.parameters.getParameter ("mix")->setValueNotifyingHost (0.4f);

    ASSERT_TRUE (store.loadPreset ({ "Colorful Space", 10, {} }, processor).wasOk());
    EXPECT_EQ (processor.currentProgram, 10);
    EXPECT_EQ (processor.getPresetName(), "Colorful Space");
    EXPECT_FLOAT_EQ (valueOf (processor, "peak_reduct"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "mix"), 0.4f);
}

TEST_F (PresetStoreTest, LoadingUserFileAppliesValuesAndName)
{
    // The root tag is in mixed case and must still be accepted. Mix is left out on purpose, and
    // comp_limit is present but empty, to tell apart the two ways a value can be lacking.
    const auto file = addUserFile ("user.xml", presetText (
        R"(name="Warm" peak_reduct="0" gain="1" comp_limit="" meter="1" power="0" master_bypass="1")", "qx5tPRESET"));
    // Sets mix to 0.2 beforehand, so the 1.0 expected later has to come from the load and cannot
    // be a leftover.
    processor.parameters.getParameter ("mix")->setValueNotifyingHost (0.2f);
    processor.setCurrentProgram (3);

    PresetStore store (folder);
    ASSERT_TRUE (store.loadPreset (userEntry (file), processor).wasOk());

    EXPECT_EQ (processor.getPresetName(), "Warm");
    EXPECT_EQ (processor.currentProgram, 3) << "a user preset keeps the last factory index";
    EXPECT_FLOAT_EQ (valueOf (processor, "peak_reduct"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "gain"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "comp_limit"), 0.0f) << "empty text reads as 0";
    EXPECT_FLOAT_EQ (valueOf (processor, "meter"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "power"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "master_bypass"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "mix"), 1.0f) << "a missing mix reads as 1.0";
}

TEST_F (PresetStoreTest, LoadingUnusableUserFileChangesNothing)
{
    struct Case { const char* fileText; const char* message; };
    // A missing gain is refused although a missing mix is not. The upper bound has no tolerance:
    // 1.0000001 as a float is about 1.00000012, still above 1. An optional mix is range-checked
    // once it is given, and 1e999 exceeds what a double can hold.
    const Case cases[] = {
        { R"(<QX5TPreset name="No Gain" peak_reduct="0.5" comp_limit="0" meter="0" power="1" master_bypass="0"/>)", "预设参数无效。" },
        { R"(<QX5TPreset name="Above" peak_reduct="1.0000001" gain="0.5" comp_limit="0" meter="0" power="1" master_bypass="0"/>)", "预设参数无效。" },
        { R"(<QX5TPreset name="Below" peak_reduct="0.5" gain="0.5" comp_limit="0" meter="0" power="1" master_bypass="0" mix="-0.0001"/>)", "预设参数无效。" },
        { R"(<QX5TPreset name="Huge" peak_reduct="0.5" gain="1e999" comp_limit="0" meter="0" power="1" master_bypass="0"/>)", "预设参数无效。" },
        { R"(<Other name="Foreign" peak_reduct="0.5" gain="0.5" comp_limit="0" meter="0" power="1" master_bypass="0"/>)", "预设文件无效。" },
        { R"(<QX5TPreset name="Cut off" peak_)", "预设文件无效。" },
    };

    PresetStore store (folder);
    // The snapshot demands that all values are checked before the first is applied. The "Below"
    // case fails on mix, the last attribute, by which time a loader that set parameters while
    // reading could already have changed the others.
    const auto before = captureValues();

    for (const auto& c : cases)
    {
        const auto file = addUserFile ("bad.xml", c.fileText);
        const auto result = store.loadPreset (userEntry (file), processor);
        EXPECT_EQ (result.getErrorMessage(), utf8 (c.message)) << c.fileText;
        EXPECT_EQ (captureValues(), before) << c.fileText;
        EXPECT_EQ (processor.getPresetName(), "Default") << c.fileText;
    }

    // A file that has vanished since it was listed gives the same message as one that cannot be
    // parsed.
    const auto missing = store.loadPreset (userEntry (folder.getChildFile ("gone.xml")), processor);
    EXPECT_EQ (missing.getErrorMessage(), utf8 ("预设文件无效。"));
}

TEST_F (PresetStoreTest, RenameRefusals)
{
    const auto own = addUserFile ("own.xml", namedPreset ("Mine"));
    addUserFile ("other.xml", namedPreset ("Taken"));
    // Lies in the scratch root, above the preset folder, so it is a well-formed preset that the
    // store must not touch.
    const auto outside = root.getChildFile ("outside.xml");
    writeFile (outside, namedPreset ("Outside"));

    struct Case { PresetEntry entry; const char* newName; const char* message; };
    // A factory row, a file outside the folder and a blank new name share one message. The
    // duplicate message is shorter than the one for saving and importing, so the two texts are not
    // interchangeable.
    const Case cases[] = {
        { { "Default", 0, {} }, "New", "无法重命名此预设。" },
        { { "Outside", -1, outside }, "New", "无法重命名此预设。" },
        { { "Mine", -1, own }, "   ", "无法重命名此预设。" },
        { { "Mine", -1, own }, " female vox ", "请使用不同于出厂预设的名称。" },
        { { "Mine", -1, own }, "TAKEN", "同名预设已存在。" },
    };

    PresetStore store (folder);
    for (const auto& c : cases)
        EXPECT_EQ (store.renamePreset (c.entry, utf8 (c.newName)).getErrorMessage(), utf8 (c.message)) << c.newName;

    EXPECT_EQ (juce::parseXML (own)->getStringAttribute ("name"), "Mine");
    EXPECT_EQ (juce::parseXML (outside)->getStringAttribute ("name"), "Outside");
}

TEST_F (PresetStoreTest, RenameRewritesOnlyTheNameInPlace)
{
    // The additional attribute and the child element are unknown to the preset format. They must
    // survive, so a rename has to edit the parsed document and cannot write a new one from the
    // seven values.
    const auto own = addUserFile ("own.xml",
        "<QX5TPreset name=\"Mine\" " + juce::String (validValues) + " extra=\"kept\"><Note text=\"hello\"/></QX5TPreset>");

    PresetStore store (folder);
    // "MINE" equals the stored "Mine" when case is ignored, so the duplicate check has to skip the
    // file being renamed.
    ASSERT_TRUE (store.renamePreset (userEntry (own), "  MINE ").wasOk()) << "changing only the case is allowed";

    const auto xml = juce::parseXML (own);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("name"), "MINE");
    EXPECT_EQ (xml->getStringAttribute ("extra"), "kept");
    EXPECT_EQ (xml->getDoubleAttribute ("mix"), 0.75);
    ASSERT_NE (xml->getChildByName ("Note"), nullptr);
    EXPECT_EQ (folderFiles().size(), 1) << "the file keeps its name";

    writeFile (own, "plain text, no markup");
    EXPECT_EQ (store.renamePreset (userEntry (own), "Again").getErrorMessage(), utf8 ("无法读取预设。"));
}

TEST_F (PresetStoreTest, DeleteOnlyInsideTheFolder)
{
    const auto own = addUserFile ("own.xml", namedPreset ("Mine"));
    const auto outside = root.getChildFile ("outside.xml");
    writeFile (outside, namedPreset ("Outside"));
    PresetStore store (folder);

    EXPECT_EQ (store.deletePreset ({ "Default", 0, {} }).getErrorMessage(), utf8 ("出厂预设不能删除。"));
    // Index -1 alone does not permit deletion; the file must also lie in the preset folder. The
    // message is the one used for factory rows.
    EXPECT_EQ (store.deletePreset ({ "Outside", -1, outside }).getErrorMessage(), utf8 ("出厂预设不能删除。"));
    EXPECT_TRUE (outside.existsAsFile());

    EXPECT_TRUE (store.deletePreset (userEntry (own)).wasOk());
    EXPECT_FALSE (own.exists());
    EXPECT_TRUE (store.deletePreset (userEntry (own)).wasOk()) << "a file already gone counts as deleted";
}

TEST_F (PresetStoreTest, ImportCopiesValidFileUnderNewName)
{
    const auto source = root.getChildFile ("incoming/Chosen.xml");
    // The padded name stays in the source file, while the copy gets the trimmed one. The text is
    // read back right away to prove later that importing did not alter the source.
    writeFile (source, namedPreset ("  Imported  "));
    const auto sourceText = source.loadFileAsString();

    PresetStore store (folder);
    juce::File written;
    ASSERT_TRUE (store.importPresetFile (source, written).wasOk());

    EXPECT_EQ (written.getParentDirectory(), folder);
    EXPECT_EQ (juce::parseXML (written)->getStringAttribute ("name"), "Imported");
    EXPECT_EQ (source.loadFileAsString(), sourceText);

    // Importing it again, or importing the copy itself, finds the name taken.
    juce::File again;
    EXPECT_EQ (store.importPresetFile (source, again).getErrorMessage(), utf8 ("同名预设已存在，请使用新的名称。"));
    // Here the source already lies inside the preset folder and collides with its own name, so no
    // second copy appears.
    EXPECT_EQ (store.importPresetFile (written, again).getErrorMessage(), utf8 ("同名预设已存在，请使用新的名称。"));
    EXPECT_EQ (folderFiles().size(), 1);
}

TEST_F (PresetStoreTest, ImportRefusals)
{
    struct Case { const char* fileName; juce::String text; const char* message; };
    // The files go to the scratch root, not the preset folder. Missing and factory names produce
    // the same messages as a save does.
    const Case cases[] = {
        { "foreign.xml", namedPreset ("Foreign", "Something"), "请选择 QX-5T XML 预设文件。" },
        { "garbage.xml", "not xml at all", "请选择 QX-5T XML 预设文件。" },
        { "invalid.xml", presetText (R"(name="Bad" peak_reduct="2" gain="0" comp_limit="0" meter="0" power="0" master_bypass="0")"),
          "预设参数无效。" },
        { "unnamed.xml", presetText (validValues), "请输入预设名称。" },
        { "factory.xml", namedPreset ("Rock Vocal"), "请使用不同于出厂预设的名称。" },
    };

    PresetStore store (folder);
    for (const auto& c : cases)
    {
        const auto source = root.getChildFile (c.fileName);
        writeFile (source, c.text);
        juce::File written;
        EXPECT_EQ (store.importPresetFile (source, written).getErrorMessage(), utf8 (c.message)) << c.fileName;
    }

    juce::File written;
    EXPECT_EQ (store.importPresetFile (root.getChildFile ("missing.xml"), written).getErrorMessage(),
               utf8 ("请选择 QX-5T XML 预设文件。"));
    // The fixture worked out this path without creating it, so its absence shows that the checks
    // come before the folder is made.
    EXPECT_FALSE (folder.exists()) << "no failed import creates the folder";
}

TEST_F (PresetStoreTest, ImportSizeLimitIs65536Bytes)
{
    // A valid preset padded with a comment to an exact size.
    const auto paddedPreset = [] (const juce::String& name, int size) {
        // The filler is whatever remains after head and tail, counted in bytes. "Over" is one
        // letter shorter than "Exact" and its file one byte longer, so it gets two more x's. The
        // requested size must exceed head plus tail, or the unsigned subtraction wraps around.
        const auto head = namedPreset (name) + "<!--";
        const auto tail = juce::String ("-->");
        return head + juce::String::repeatedString ("x", (int) ((size_t) size - head.getNumBytesAsUTF8() - tail.getNumBytesAsUTF8())) + tail;
    };

    const auto exact = root.getChildFile ("exact.xml");
    const auto over = root.getChildFile ("over.xml");
    writeFile (exact, paddedPreset ("Exact", 65536));
    writeFile (over, paddedPreset ("Over", 65537));
    // Confirms the sizes on disk, since a byte order mark or converted line endings would shift
    // both files and the test would no longer sit on the boundary. The limit is inclusive: 65536
    // passes, 65537 does not.
    ASSERT_EQ (exact.getSize(), 65536);
    ASSERT_EQ (over.getSize(), 65537);

    PresetStore store (folder);
    juce::File written;
    EXPECT_TRUE (store.importPresetFile (exact, written).wasOk());
    EXPECT_EQ (store.importPresetFile (over, written).getErrorMessage(), utf8 ("预设文件过大。"));
}

TEST_F (PresetStoreTest, ImportingSeveralFilesReportsOneLinePerFailure)
{
    const auto good = root.getChildFile ("good.xml");
    const auto bad = root.getChildFile ("notes.xml");
    const auto big = root.getChildFile ("big.xml");
    writeFile (good, namedPreset ("Good One"));
    writeFile (bad, "<Notes/>");
    // 70000 spaces are no XML either, yet the size message is expected, so the size has to be
    // checked before parsing.
    writeFile (big, juce::String::repeatedString (" ", 70000));

    // The valid file stands between two failing ones: a failure must not stop the run, and the
    // messages keep the order of the input, each prefixed with its file name.
    const auto errors = importPresetFiles (PresetStore (folder), { bad, good, big });

    ASSERT_EQ (errors.size(), 2);
    EXPECT_EQ (errors[0], utf8 ("notes.xml: 请选择 QX-5T XML 预设文件。"));
    EXPECT_EQ (errors[1], utf8 ("big.xml: 预设文件过大。"));
    EXPECT_EQ (folderFiles().size(), 1);
    EXPECT_TRUE (importPresetFiles (PresetStore (folder), {}).isEmpty()) << "a cancelled dialog reports nothing";
}

TEST_F (PresetStoreTest, HostileFilesAreRefusedAtEveryReader)
{
    // Ends with an open root element, so the nesting helpers can add levels beneath it. The
    // attributes are valid, which leaves the structure as the reason for refusal.
    const std::string head = std::string ("<QX5TPreset name=\"Hostile\" ") + validValues + ">";
    const struct
    {
        // Also becomes part of a preset name saved at the end of each round. Those files stay in
        // the folder, so two cases with the same text would collide as duplicates.
        const char* what;
        std::string bytes;
        // Differs by case only for import, which reports excess size separately. Load and rename
        // give one fixed message each, whatever is wrong with the file.
        const char* importMessage;
    } cases[] = {
        // 63 KB, under the import limit, once enough to crash the listing.
        { "21,000 unclosed levels", hostile::unclosed (head, 21000), "请选择 QX-5T XML 预设文件。" },
        { "nesting one level too deep", hostile::nested (head, XmlInput::maxDepth, "</QX5TPreset>"), "请选择 QX-5T XML 预设文件。" },
        { "cut-off character", "<QX5TPreset name=\"\xED\x69", "请选择 QX-5T XML 预设文件。" },
        { "cut-off character, closed", std::string ("<QX5TPreset name=\"\xE4\xB8\" ") + validValues + "/>", "请选择 QX-5T XML 预设文件。" },
        { "DOCTYPE defining its entity",
          std::string ("<!DOCTYPE QX5TPreset [<!ENTITY e \"Hostile\">]><QX5TPreset name=\"&e;\" ") + validValues + "/>",
          "请选择 QX-5T XML 预设文件。" },
        { "DOCTYPE and nothing else", std::string ("<!DOCTYPE QX5TPreset><QX5TPreset name=\"Hostile\" ") + validValues + "/>",
          "请选择 QX-5T XML 预设文件。" },
        { "over the size bound", std::string ("<QX5TPreset name=\"Big\" ") + validValues + " pad=\""
                                     + std::string ((size_t) XmlInput::fileSizeLimit, ' ') + "\"/>",
          "预设文件过大。" },
    };

    PresetStore store (folder);
    // A good neighbour in the same folder: one unreadable file must drop out of the listing
    // without taking the others with it.
    addUserFile ("usable.xml", namedPreset ("Usable"));
    const auto before = captureValues();

    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile ("hostile.xml");
        // Written as raw bytes, because some cases are not valid UTF-8 and passing them through a
        // juce::String could alter them. Each round overwrites the same file.
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));

        const auto entries = store.listPresets (processor);
        const auto names = namesOf (entries);
        EXPECT_NE (std::find (names.begin(), names.end(), juce::String ("Usable")), names.end()) << c.what;
        for (const auto& entry : entries)
            EXPECT_NE (entry.file, file) << c.what;

        EXPECT_EQ (store.loadPreset (userEntry (file), processor).getErrorMessage(), utf8 ("预设文件无效。")) << c.what;
        EXPECT_EQ (captureValues(), before) << c.what;
        EXPECT_EQ (store.renamePreset (userEntry (file), "Renamed").getErrorMessage(), utf8 ("无法读取预设。")) << c.what;

        juce::File written;
        // The same bytes are placed outside the preset folder as well, so import is tested as a
        // reader of its own while the first copy stays in place for the save that follows.
        const auto source = root.getChildFile ("import.xml");
        ASSERT_TRUE (source.replaceWithData (c.bytes.data(), c.bytes.size()));
        EXPECT_EQ (store.importPresetFile (source, written).getErrorMessage(), utf8 (c.importMessage)) << c.what;

        // The duplicate scan of a save reads past the file without harm.
        EXPECT_TRUE (store.savePreset ("Saved " + juce::String (c.what), {}, written).wasOk()) << c.what;
    }
}
