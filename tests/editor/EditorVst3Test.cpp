// Opens the editor through the built VST3 bundle in the test host, as a DAW
// would: in its own desktop window, resized by the host, then closed.
#include "processor/FactoryPrograms.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace
{
struct HostRun
{
    juce::var result;
    juce::String output;
    int exitCode = -1;
};

// Runs a program to its end (at most timeoutMs): its output, its exit code
// and the output's JSON object, if any.
HostRun runToEnd (const juce::StringArray& command, int timeoutMs)
{
    HostRun run;
    juce::ChildProcess process;
    if (! process.start (command))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (timeoutMs);
    run.exitCode = (int) process.getExitCode();
    run.result = juce::JSON::parse (run.output.fromFirstOccurrenceOf ("{", true, false));
    return run;
}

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
        return run (command);
    }

    HostRun runSteps (const juce::StringArray& steps)
    {
        juce::StringArray command { QX_HOST_EXECUTABLE, "steps", QX_VST3_BUNDLE };
        command.addArray (steps);
        return run (command);
    }

    static HostRun run (const juce::StringArray& command) { return runToEnd (command, 30000); }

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

namespace juce
{
inline void PrintTo (Point<int> p, std::ostream* os) { *os << p.toString(); }
}

namespace
{
// One of the window system's own programs (xdotool, xwininfo), run to its end.
juce::String runTool (const juce::StringArray& command)
{
    return runToEnd (command, 10000).output;
}

juce::String text (int value) { return juce::String (value); }

// A top-level window as the window system has it: mapped or not, and where.
struct ShownWindow
{
    bool viewable = false;
    juce::Point<int> position;
};

ShownWindow windowState (const juce::String& id)
{
    const auto info = runTool ({ "xwininfo", "-id", id });
    const auto field = [&] (const char* name) { return info.fromFirstOccurrenceOf (name, false, false).upToFirstOccurrenceOf ("\n", false, false).trim(); };
    return { field ("Map State:") == "IsViewable", { field ("Absolute upper-left X:").getIntValue(), field ("Absolute upper-left Y:").getIntValue() } };
}

template <typename Condition>
bool waitFor (Condition&& condition)
{
    for (int wait = 0; wait < 100 && ! condition(); ++wait)
        juce::Thread::sleep (20);
    return condition();
}
} // namespace

// The editor embedded in the host's window, as every VST3 host embeds it: the
// user opens the preset window with the mouse, then moves the host's window
// through the window system. The preset window must not stay behind.
TEST_F (EditorThroughVst3, MovingTheHostWindowHidesThePresetWindow)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "drives the X window system's own tools (xdotool, xwininfo)";
#else
    const auto hold = root.getChildFile ("hold.json");
    juce::ChildProcess host;
    ASSERT_TRUE (host.start ({ QX_HOST_EXECUTABLE, "editor", QX_VST3_BUNDLE, "--hold", hold.getFullPathName() }));
    juce::var facts;
    ASSERT_TRUE (waitFor ([&] { return hold.existsAsFile() && juce::JSON::parse (hold.loadFileAsString(), facts).wasOk(); }));
    const auto window = facts["window"].toString();
    ASSERT_TRUE (window.isNotEmpty());

    // Where the preset name is on the screen for an editor at (x, y), 950 wide.
    const auto clickPresetName = [&] (juce::Point<int> editor) {
        runTool ({ "xdotool", "mousemove", "--sync", text (editor.x + 161), text (editor.y + 18), "click", "1" });
        // Off the editor, so that no pointer event tells the framework where it went.
        runTool ({ "xdotool", "mousemove", "--sync", "5", "5" });
    };
    const auto moveHost = [&] (juce::Point<int> to) {
        runTool ({ "xdotool", "windowmove", window, text (to.x), text (to.y) });
        return waitFor ([&] { return windowState (window).position == to; });
    };
    const auto presetWindow = [&] { return runTool ({ "xdotool", "search", "--name", "^QX-5T Presets$" }).trim(); };

    const juce::Point<int> first (700, 200), second (900, 350);
    ASSERT_TRUE (moveHost (first));
    clickPresetName (first);
    ASSERT_TRUE (waitFor ([&] { return presetWindow().isNotEmpty() && windowState (presetWindow()).viewable; }));
    const auto id = presetWindow();
    EXPECT_EQ (windowState (id).position, first - juce::Point<int> (326, 0)) << "to the editor's left";

    ASSERT_TRUE (moveHost (second));
    EXPECT_TRUE (waitFor ([&] { return ! windowState (id).viewable; })) << "hidden when the host's window moved";

    clickPresetName (second);
    EXPECT_TRUE (waitFor ([&] { return windowState (id).viewable; }));
    EXPECT_EQ (windowState (id).position, second - juce::Point<int> (326, 0)) << "beside the editor where it is now";

    hold.deleteFile();
    const auto output = host.readAllProcessOutput();
    ASSERT_TRUE (host.waitForProcessToFinish (10000));
    EXPECT_EQ (host.getExitCode(), 0u) << output;
    EXPECT_TRUE ((bool) juce::JSON::parse (output.fromFirstOccurrenceOf ("{", true, false))["closed"]) << output;
#endif
}

namespace
{
// Centres of toolbar buttons in the editor's logical space, and of a row of the
// preset window's list (its pixels; rows are 26 high from y 188).
const char* const previousButton = "17.5,18";
const char* const nextButton = "39.5,18";
const char* const presetButton = "161.5,18";
juce::String presetRow (int row) { return "QX-5T Presets=160," + juce::String (188 + 26 * row + 13); }

float hostValue (const juce::var& result, int index) { return (float) (double) result["parameters"][index]["value"]; }
} // namespace

// A factory preset chosen in the editor, by stepping or in the browser, with
// the mouse: the host's own program parameter follows, as do the knobs. A user
// preset leaves the host's program where it was.
TEST_F (EditorThroughVst3, FactoryPresetsChosenInTheEditorBecomeTheHostsProgram)
{
    auto presets = root.getChildFile ("AppData/QX Audio/QX-5T/Presets");
    ASSERT_TRUE (presets.createDirectory());
    ASSERT_TRUE (presets.getChildFile ("mine.xml").replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QX5TPreset name=\"Zz Mine\" peak_reduct=\"0.625\" "
        "gain=\"0.375\" comp_limit=\"1\" meter=\"0\" power=\"1\" master_bypass=\"0\" mix=\"0.75\"/>\n"));

    const struct
    {
        const char* what;
        juce::StringArray before, clicks;
        int program;
        std::optional<std::array<float, 4>> user;    // a user preset's values, else the program's
    } cases[] = {
        // The sorted list: Acoustic Guitar ... Colorful Space, Default, Female Vox ... Vocal Adlib, Zz Mine.
        { "> from Default", {}, { "--click", nextButton }, 11, {} },
        { "< twice from Default", {}, { "--click", previousButton, "--click", previousButton }, 9, {} },
        { "Bass Presence in the browser", {}, { "--click", presetButton, "--click-window", presetRow (4) }, 5, {} },
        { "> from Vocal Adlib to a user preset", { "--program", "28" }, { "--click", nextButton }, 28, std::array<float, 4> { 0.625f, 0.375f, 1.0f, 0.0f } },
    };
    for (const auto& c : cases)
    {
        auto steps = c.before;
        steps.add ("--open-editor");
        steps.addArray (c.clicks);
        steps.add ("--close-editor");

        const auto run = runSteps (steps);
        ASSERT_EQ (run.exitCode, 0) << c.what << ": " << run.output;
        EXPECT_EQ ((int) run.result["currentProgram"], c.program) << c.what;
        EXPECT_EQ (hostValue (run.result, 8), (float) c.program / 28.0f) << c.what << ": the host's program parameter";
        const auto& program = factoryPrograms[c.program];
        const auto expected = c.user.value_or (std::array<float, 4> { (float) program.peakReduct, (float) program.gain,
                                                                      (float) program.compLimit, (float) program.meter });
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (hostValue (run.result, i), expected[(size_t) i]) << c.what << ", parameter " << i;
    }
}

// A host that releases the plug-in before it closes the editor (a DAW closing a
// project can): the editor, with the preset window open, stays a second
// without its processor and then closes, and nothing touches what is gone.
TEST_F (EditorThroughVst3, ReleasingThePluginBeforeClosingItsEditorIsSafe)
{
    const auto run = runSteps ({ "--open-editor", "--click", presetButton, "--release-first" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE ((bool) run.result["released"]) << run.output;
}
