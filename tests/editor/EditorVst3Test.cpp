// Opens the editor through the built VST3 bundle in the test host, as a DAW
// would: in its own desktop window, resized by the host, then closed.
#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

namespace
{
struct HostRun
{
    juce::var result;
    juce::String output;
    int exitCode = -1;
};

class EditorThroughVst3 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::createTempFile ("qx-editor-vst3");
        ASSERT_TRUE (root.createDirectory());
        // Read by the plug-in inside the host: its settings folders move here.
#if JUCE_WINDOWS
        _putenv_s ("QX5T_FOLDER_ROOT", root.getFullPathName().toRawUTF8());
#else
        setenv ("QX5T_FOLDER_ROOT", root.getFullPathName().toRawUTF8(), 1);
#endif
    }

    void TearDown() override { root.deleteRecursively(); }

    void saveDefaultWidth (int width)
    {
        auto file = root.getChildFile ("AppData/QX Audio/QX-5T/UI.xml");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QX5TUI width=\"" + juce::String (width) + "\"/>\n"));
    }

    HostRun runEditor (const juce::StringArray& widths)
    {
        juce::StringArray command { QX_HOST_EXECUTABLE, "editor", QX_VST3_BUNDLE };
        for (const auto& w : widths)
            command.addArray ({ "--width", w });

        HostRun run;
        juce::ChildProcess process;
        if (! process.start (command))
            return run;
        run.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (30000);
        run.exitCode = (int) process.getExitCode();
        run.result = juce::JSON::parse (run.output.fromFirstOccurrenceOf ("{", true, false));
        return run;
    }

    static int width (const juce::var& size) { return (int) size["width"]; }
    static int height (const juce::var& size) { return (int) size["height"]; }

    juce::File root;
};
} // namespace

TEST_F (EditorThroughVst3, OpensResizesWithinItsLimitsAndCloses)
{
    const auto run = runEditor ({ "5000", "500", "1425" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto opened = run.result["opened"];
    EXPECT_EQ (width (opened), 950);
    EXPECT_EQ (height (opened), 299);

    const auto* resized = run.result["resized"].getArray();
    ASSERT_NE (resized, nullptr) << run.output;
    ASSERT_EQ (resized->size(), 3);

    // The limits hold; the host's side of the resize may round the height up
    // by a pixel, so the aspect ratio is checked to within one.
    const int expectedWidths[] = { 1900, 713, 1425 };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (expectedWidths[i]);
        const auto size = (*resized)[i]["size"];
        EXPECT_EQ (width (size), expectedWidths[i]);
        EXPECT_NEAR ((double) width (size) / 950.0 * 299.0, (double) height (size), 1.0);
        EXPECT_LE (height (size), 598);
    }

    EXPECT_TRUE ((bool) run.result["closed"]);
}

TEST_F (EditorThroughVst3, OpensAtTheSavedDefaultWidth)
{
    saveDefaultWidth (1234);
    const auto run = runEditor ({});
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The editor opens at 1234 x 388; the host's window then re-applies the
    // aspect ratio from the height (388 x 950 / 299 = 1232.8).
    EXPECT_NEAR (width (run.result["opened"]), 1234, 1);
    EXPECT_EQ (height (run.result["opened"]), 388);
}
