/*
 * Drives a real Editor attached to a real Processor and checks what the user would notice: window
 * sizes, parameter values, the preset name, warning boxes and the windows that open. Most actions
 * go in as the menu's item numbers or as direct calls on the editor. The tests about raising,
 * covering and embedding send mouse events through the window system's path instead, and have to
 * wait for it. Settings, presets and the copy buffer are real files in folders the base fixture
 * manages, so a test can provoke a failure by putting the wrong thing on disk first.
 */
#include "editor/Editor.h"
#include "editor/ParameterSnapshot.h"
#include "presets/PresetPanel.h"
#include "presets/PresetStore.h"
#include "presets/PresetWindow.h"
#include "processor/Processor.h"
#include "tests/editor_actions/GuiTestSupport.h"
#include "tests/editor_actions/OtherWindows.h"

#include <map>

// Hands out borrowed pointers to windows the editor owns. They are null until the editor has
// created the window, and must not be used after the editor is gone.
struct EditorTestAccess
{
    static juce::Component* presetPanel (Editor& e) { return e.presetPanel.get(); }
    static juce::DocumentWindow* presetWindow (Editor& e) { return e.presetWindow.get(); }
    static juce::DocumentWindow* aboutWindow (Editor& e) { return e.aboutWindow.get(); }
};

namespace
{
    struct MenuItemState
    {
        juce::String text;
        bool ticked = false;
    };

    // Flattens a menu into a map from item number to text and tick. The iterator is told to enter
    // submenus, so an item is found wherever it is nested. Should two items share a number, the
    // later one wins.
    std::map<int, MenuItemState> itemsOf (const juce::PopupMenu& menu)
    {
        std::map<int, MenuItemState> items;
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            // Separators, headings and plain submenu parents carry the number 0 and cannot be
            // chosen.
            if (item.itemID != 0)
                items[item.itemID] = { item.text, item.isTicked };
        }
        return items;
    }

    // Reads the normalised value, from 0 to 1, which is also the scale setValueNotifyingHost
    // takes. The id must exist, since the looked-up parameter is dereferenced unchecked.
    float valueOf (Processor& processor, const char* id) { return processor.parameters.getParameter (id)->getValue(); }
}

class EditorActionsTest : public GuiTest
{
protected:
    // The base set-up comes first because the editor's constructor already reads the saved width
    // from disk.
    void SetUp() override
    {
        GuiTest::SetUp();
        editor = std::make_unique<Editor> (processor);
    }

    // The editor goes first, while its processor and the folders still exist; the base then closes
    // leftover warning boxes.
    void TearDown() override
    {
        editor.reset();
        GuiTest::TearDown();
    }

    // Writes a preset with a full set of parameters. The file name and the preset name are
    // independent, so two files can carry the same name. The name and gain go into the XML
    // unescaped and must hold no quotes, ampersands or angle brackets.
    juce::File addUserPreset (const juce::String& fileName, const juce::String& name, const juce::String& gain = "0.5")
    {
        const auto file = getUserPresetFolder().getChildFile (fileName);
        writeFile (file, "<QX5TPreset name=\"" + name + "\" peak_reduct=\"0.5\" gain=\"" + gain
                             + "\" comp_limit=\"0\" meter=\"0.5\" power=\"1\" master_bypass=\"0\"/>");
        return file;
    }

    // Gives the component a native window of its own, which sendMouse needs. Without a parent, its
    // position is in screen coordinates.
    void showOnDesktop (juce::Component& component, juce::Point<int> position)
    {
        component.setTopLeftPosition (position);
        component.addToDesktop (0);
        component.setVisible (true);
        pumpMessages();
    }

    // Declared before the editor, so that it is also destroyed after it.
    Processor processor;
    std::unique_ptr<Editor> editor;
};

TEST_F (EditorActionsTest, MenuTicksFollowWidthModeAndSlot)
{
    // 75% of 950 is 712.5. The menu item makes that 712 while the lower limit for a saved width is
    // 713, so the tick has to tolerate a pixel of difference.
    editor->setSize (713, 224);
    auto items = itemsOf (editor->createMoreMenu());

    const std::map<int, juce::String> texts { { 1, "Copy A To B" }, { 2, "Import Presets..." }, { 100, "75%" }, { 101, "100%" },
                                              { 102, "125%" }, { 103, "150%" }, { 104, "175%" }, { 105, "200%" },
                                              { 3, "Apply To All" }, { 4, "Zero Latency" }, { 6, "Video Tutorials..." },
                                              { 7, "More Info" } };
    // Must run before the loop: looking up a missing number with [] would add an empty entry and
    // change the size. Equal sizes and matching texts together show there are no extra items.
    ASSERT_EQ (items.size(), texts.size());
    for (const auto& [id, text] : texts)
        EXPECT_EQ (items[id].text, text) << id;

    EXPECT_TRUE (items[100].ticked) << "|712 - 713| < 2";
    EXPECT_FALSE (items[101].ticked);
    EXPECT_FALSE (items[4].ticked);

    // The width is set directly rather than through a menu item, so the tick has to come from the
    // current size. The menu is then built again, because the map is a copy of the earlier state.
    editor->setSize (950, 299);
    processor.parameters.getParameter ("latency_mode")->setValueNotifyingHost (1.0f);
    switchToSlot (processor, 1);
    items = itemsOf (editor->createMoreMenu());

    for (int id = 100; id <= 105; ++id)
        EXPECT_EQ (items[id].ticked, id == 101) << id;
    EXPECT_TRUE (items[4].ticked);
    EXPECT_EQ (items[1].text, "Copy B To A");
    for (int id : { 1, 2, 3, 6, 7 })
        EXPECT_FALSE (items[id].ticked) << id;
}

TEST_F (EditorActionsTest, ResizeItemsRequestScaledSizes)
{
    // The sizes are multiples of 950 x 299, with halves going to the even neighbour: 712.5 gives
    // 712, 1187.5 gives 1188, and a height of 448.5 gives 448.
    const std::pair<int, juce::Point<int>> cases[] = {
        { 100, { 712, 224 } }, { 101, { 950, 299 } }, { 102, { 1188, 374 } },
        { 103, { 1425, 448 } }, { 104, { 1662, 523 } }, { 105, { 1900, 598 } },
    };

    for (const auto& [item, size] : cases)
    {
        // Takes the number the menu would have returned, so no menu has to open.
        editor->handleMoreMenuResult (item);
        EXPECT_EQ (juce::Point<int> (editor->getWidth(), editor->getHeight()), size) << item;
    }

    EXPECT_FALSE (Editor::getUiSettingsFile().exists()) << "only Apply To All saves the width";
}

TEST_F (EditorActionsTest, ApplyToAllResizesEveryEditorAndSavesTheWidth)
{
    Processor otherProcessor;
    Editor other (otherProcessor);
    // Resizes only the first editor, so the other one can reach 1188 only through item 3 below.
    editor->handleMoreMenuResult (102);

    editor->handleMoreMenuResult (3);
    EXPECT_EQ (other.getWidth(), 1188);
    EXPECT_EQ (other.getHeight(), 374);
    EXPECT_TRUE (openAlerts().isEmpty());

    const auto file = Editor::getUiSettingsFile();
    EXPECT_EQ (file, appData().getChildFile ("QX Audio/QX-5T/UI.xml"));
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "QX5TUI");
    // Only the width is stored; a second attribute would fail here.
    EXPECT_EQ (xml->getNumAttributes(), 1);
    EXPECT_EQ (xml->getIntAttribute ("width"), 1188);

    // An editor built after the save starts at the saved width, which shows that the constructor
    // reads the file.
    Processor laterProcessor;
    Editor later (laterProcessor);
    EXPECT_EQ (later.getWidth(), 1188);
}

TEST_F (EditorActionsTest, ApplyToAllStillResizesWhenTheWidthCannotBeSaved)
{
    // A plain file takes the name of the parent folder, so the settings folder cannot be created
    // and the save fails without any change of access rights.
    writeFile (appData().getChildFile ("QX Audio"), "a file where the folder belongs");
    Processor otherProcessor;
    Editor other (otherProcessor);
    editor->handleMoreMenuResult (104);

    editor->handleMoreMenuResult (3);
    EXPECT_EQ (other.getWidth(), 1662);
    EXPECT_EQ (openAlerts(), juce::StringArray (utf8 ("QX-5T: 无法保存默认界面大小。")));
}

TEST_F (EditorActionsTest, SavedWidthIsReadLenientlyAndClamped)
{
    // A null text stands for no file at all. Missing, unreadable or incomplete settings give the
    // default of 950, the root tag's name does not matter, and other widths are held within 713 to
    // 1900.
    const std::pair<const char*, int> cases[] = {
        { nullptr, 950 },
        { "not xml", 950 },
        { "<QX5TUI/>", 950 },
        { "<QX5TUI width=\"1188\"/>", 1188 },
        { "<SomethingElse width=\"1000\"/>", 1000 },
        { "<QX5TUI width=\"5000\"/>", 1900 },
        { "<QX5TUI width=\"100\"/>", 713 },
    };

    for (const auto& [text, width] : cases)
    {
        // Each case starts without a file, so the null case does not depend on its place in the
        // list.
        Editor::getUiSettingsFile().deleteFile();
        if (text != nullptr)
            writeFile (Editor::getUiSettingsFile(), text);
        EXPECT_EQ (Editor::loadSavedEditorWidth(), width) << (text != nullptr ? text : "missing");
    }
}

TEST_F (EditorActionsTest, ZeroLatencyAndCopyItems)
{
    editor->handleMoreMenuResult (4);
    EXPECT_FLOAT_EQ (valueOf (processor, "latency_mode"), 1.0f);
    editor->handleMoreMenuResult (4);
    EXPECT_FLOAT_EQ (valueOf (processor, "latency_mode"), 0.0f);

    processor.parameters.getParameter ("gain")->setValueNotifyingHost (0.9f);
    editor->handleMoreMenuResult (1);
    EXPECT_EQ (getActiveSlot (processor), 0);
    // The tree holds the float widened to double, about 0.89999998, so the expected value is
    // widened the same way; a plain 0.9 would not match.
    EXPECT_DOUBLE_EQ ((double) getComparisonTree (processor).getChildWithName ("B").getProperty ("gain"), (double) 0.9f);

    // A menu closed without a choice returns 0, and 99 belongs to no item; neither may raise a
    // warning.
    editor->handleMoreMenuResult (0);
    editor->handleMoreMenuResult (99);
    EXPECT_TRUE (openAlerts().isEmpty());
}

TEST_F (EditorActionsTest, StepPresetWrapsAndCountsFromTheLastMatch)
{
    // Sorted: ... "Splatty Keys", "Twin", "Twin", "Vocal Adlib", "Zulu".
    addUserPreset ("z.xml", "Zulu", "0.11");
    addUserPreset ("t1.xml", "Twin", "0.21");
    addUserPreset ("t2.xml", "Twin", "0.22");
    PresetStore store (getUserPresetFolder());
    const auto entries = store.listPresets (processor);
    ASSERT_EQ (entries.back().name, "Zulu");

    // Setting the name loads nothing. Stepping looks the current name up in the sorted list, so
    // this is enough to choose the starting point.
    processor.setPresetName ("Zulu");
    editor->stepPreset (+1);
    EXPECT_EQ (processor.getPresetName(), "Acoustic Guitar") << "wraps forwards";
    editor->stepPreset (-1);
    EXPECT_EQ (processor.getPresetName(), "Zulu") << "wraps backwards";

    // With the Twins at i and i + 1, counting from the later one gives i + 2, "Vocal Adlib".
    // Counting from the first would land on the other Twin each time and never get past the pair.
    processor.setPresetName ("Twin");
    editor->stepPreset (+1);
    EXPECT_EQ (processor.getPresetName(), "Vocal Adlib") << "counts from the later Twin";

    // Back from the later Twin lands on the earlier one (folder-listing order).
    const auto firstTwin = std::find_if (entries.begin(), entries.end(), [] (const PresetEntry& e) { return e.name == "Twin"; });
    ASSERT_NE (firstTwin, entries.end());
    // The names are equal, so only the gain tells the two files apart. Which comes first is not
    // fixed, so the expected 0.21 or 0.22 is read from the entry itself.
    const auto earlierGain = (float) juce::parseXML (firstTwin->file)->getDoubleAttribute ("gain");
    processor.setPresetName ("Twin");
    editor->stepPreset (-1);
    EXPECT_EQ (processor.getPresetName(), "Twin");
    EXPECT_FLOAT_EQ (valueOf (processor, "gain"), earlierGain);

    // An unknown name counts as position 0: one step forward gives entry 1, and one step back
    // wraps to the last entry.
    processor.setPresetName ("No Such Preset");
    editor->stepPreset (+1);
    EXPECT_EQ (processor.getPresetName(), entries[1].name);
    processor.setPresetName ("No Such Preset");
    editor->stepPreset (-1);
    EXPECT_EQ (processor.getPresetName(), "Zulu");
    EXPECT_TRUE (openAlerts().isEmpty());
}

TEST_F (EditorActionsTest, StepPresetShowsTheLoadFailure)
{
    // The file lacks most parameters but is still listed, and its name sorts right after "Vocal
    // Adlib". The failure therefore appears only on loading, and the old preset name must stay.
    writeFile (getUserPresetFolder().getChildFile ("bad.xml"), "<QX5TPreset name=\"Zz Broken\" gain=\"0.5\"/>");
    processor.setPresetName ("Vocal Adlib");

    editor->stepPreset (+1);
    EXPECT_EQ (openAlerts(), juce::StringArray (utf8 ("QX-5T: 预设参数无效。")));
    EXPECT_EQ (processor.getPresetName(), "Vocal Adlib");
}

TEST_F (EditorActionsTest, PresetWindowPlacement)
{
    const juce::Point<int> panel (320, 500);
    const juce::Rectangle<int> screen (0, 0, 1920, 1040);

    struct Case { const char* what; juce::Rectangle<int> anchor; std::optional<juce::Rectangle<int>> area; juce::Rectangle<int> expected; };
    // The gap to the editor is 6 pixels. On the left, 700 - 320 - 6 = 374; on the right, 950 + 6 =
    // 956. Near the bottom, 800 + 500 would pass 1040, so the top moves up to 540. Without a
    // display nothing is clamped, and 100 - 326 = -226 stands.
    const Case cases[] = {
        { "left of the editor", { 700, 200, 950, 299 }, screen, { 374, 200, 320, 500 } },
        { "right when the left has no room", { 0, 100, 950, 299 }, screen, { 956, 100, 320, 500 } },
        { "left edge when neither side fits", { 0, 100, 1920, 598 }, screen, { 0, 100, 320, 500 } },
        { "kept above the task bar", { 700, 800, 950, 299 }, screen, { 374, 540, 320, 500 } },
        { "shrunk to a small user area", { 400, 0, 950, 299 }, juce::Rectangle<int> (0, 0, 300, 400), { 0, 0, 300, 400 } },
        { "no display: unconstrained", { 100, 50, 950, 299 }, std::nullopt, { -226, 50, 320, 500 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (placePresetWindow (c.anchor, panel, c.area), c.expected) << c.what;
}

TEST_F (EditorActionsTest, PresetButtonTogglesTheWindowBesideTheEditor)
{
    showOnDesktop (*editor, { 900, 300 });
    editor->togglePresetWindow();

    auto* window = EditorTestAccess::presetWindow (*editor);
    auto* panel = EditorTestAccess::presetPanel (*editor);
    ASSERT_NE (window, nullptr);
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getName(), "QX-5T Presets");
    // 326 is the panel's width of 320 plus the gap of 6.
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (editor->getScreenX() - 326, editor->getScreenY(), 320, 500));
    EXPECT_EQ (window->getContentComponent(), panel);

    editor->togglePresetWindow();
    EXPECT_FALSE (window->isVisible());
    editor->togglePresetWindow();
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (EditorTestAccess::presetWindow (*editor), window) << "created once";

    // The panel's close button hides it; its changes refresh the editor.
    dynamic_cast<juce::Button*> (panel->findChildWithID ("close-presets"))->triggerClick();
    // triggerClick only posts the click, so it has not acted until messages have run.
    pumpMessages();
    EXPECT_FALSE (window->isVisible());
}

// The preset window is its own desktop window, so another program's window
// (the host's among them) can come up over it: a click on the preset name then
// raises it, and only a click while nothing covers it hides it. What covers it
// and what shows is read from the window system and the screen.
TEST_F (EditorActionsTest, PresetNameRaisesAWindowThatAnotherProgramCovers)
{
    showOnDesktop (*editor, { 900, 300 });
    const auto clickPresetName = [&] {
        // The point is (161, 18) in a layout 950 wide. Both coordinates scale with the width, so
        // the click still lands at other editor sizes.
        const juce::Point<float> centre ((51.0f + 110.0f) * (float) editor->getWidth() / 950.0f,
                                         (7.0f + 11.0f) * (float) editor->getWidth() / 950.0f);
        sendMouse (*editor, centre, true);
        sendMouse (*editor, centre, false);
        pumpMessages();
    };

    clickPresetName();
    auto* window = EditorTestAccess::presetWindow (*editor);
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (window->isVisible());
    const auto b = window->getBounds();

    struct Cover
    {
        const char* how;
        juce::Rectangle<int> area; // on the screen
        bool covers;
    };
    // The window is 500 high with its centre at 250. The band covers only 100 to 160, so testing
    // the centre point alone would miss it. The last window starts 200 to the left and is 204
    // wide; its overlap of 4 pixels must not count as covering.
    const Cover covers[] = {
        { "over all of it", b.expanded (40), true },
        { "over its lower half", b.withTrimmedTop (b.getHeight() / 2).expanded (40, 0), true },
        { "across a band above its centre", { b.getX() - 40, b.getY() + 100, b.getWidth() + 80, 60 }, true },
        { "beside it, over its edge by 4 pixels", { b.getX() - 200, b.getY(), 204, b.getHeight() }, false },
    };

    for (const auto& cover : covers)
    {
        SCOPED_TRACE (cover.how);
        // The part of the cover that lies over the window, kept 10 pixels clear of the window's
        // edges. It is empty for the 4 pixel overlap, where it is not used.
        const auto inside = cover.area.getIntersection (b.reduced (10));
        OtherProgramWindow other (cover.area);
        ASSERT_TRUE (waitUntil ([&] { return other.isShowing(); }));
        if (cover.covers)
        {
            // Makes sure the other window really is on top; otherwise the click would rightly hide
            // the preset window and the case would prove nothing.
            ASSERT_LT (shareOnScreen (*window, inside), 0.5f) << "covered before the click";
        }

        clickPresetName();
        if (cover.covers)
        {
            EXPECT_TRUE (window->isVisible()) << "the click raises it instead of hiding it";
            EXPECT_TRUE (waitUntil ([&] { return shareOnScreen (*window, inside) == 1.0f; }))
                << "it shows where the other window covered it: " << shareOnScreen (*window, inside);
            clickPresetName();
        }
        EXPECT_FALSE (window->isVisible()) << "in front, the click hides it";
        // Shows the window again, as the next case expects to find it open.
        clickPresetName();
        ASSERT_TRUE (window->isVisible());
    }
}

// A host embeds the editor in a window of its own, as every plug-in host does.
// Moving that window moves the editor on the screen but not within its parent,
// so the editor is told nothing; the preset window must not stay behind.
TEST_F (EditorActionsTest, MovingTheWindowTheEditorIsEmbeddedInHidesThePresetWindow)
{
#if JUCE_WINDOWS
    // There the framework reads an embedded window's position from the system
    // on every call; and under Wine it places a child window of a host at
    // 700, 200 at 2100, 600, so that no click of this test lands.
    GTEST_SKIP() << "the framework's position of an embedded window under Wine is off";
#endif
    // Stands in for a plug-in host. With no title bar and the editor at 0, 0 inside it, the host's
    // position is also the editor's position on the screen.
    struct Host : juce::DocumentWindow
    {
        Host (Editor& e, juce::Point<int> at) : juce::DocumentWindow ("Host", juce::Colours::black, 0), editor (e)
        {
            setUsingNativeTitleBar (false);
            setTitleBarHeight (0);
            setBounds (at.x, at.y, editor.getWidth(), editor.getHeight());
            setVisible (true);
            // A window manager may place a new window itself (evilwm under
            // Wine: at the pointer); moved again once shown, it stays.
            pumpMessages (200);
            waitUntil ([&] {
                if (getPosition() != at)
                    setTopLeftPosition (at);
                return getPosition() == at;
            });
            editor.setTopLeftPosition (0, 0);
            // Passing the host's native handle makes the editor a child of that window, so its
            // position is relative to the host.
            editor.addToDesktop (0, getPeer()->getNativeHandle());
            editor.setVisible (true);
        }
        // Runs before the base class destroys the native window, so the editor is detached while
        // its parent still exists. The editor must outlive the host.
        ~Host() override { editor.removeFromDesktop(); }
        Editor& editor;
    };
    Host host (*editor, { 700, 200 });
    // A second plug-in's editor in another host window of the same process.
    Processor otherProcessor;
    Editor otherEditor (otherProcessor);
    Host otherHost (otherEditor, { 700, 800 });
    pumpMessages (100);

    const auto presetButton = [&] () -> juce::Component& { return *editor->findChildWithID ("preset-browser"); };
    const auto clickPresetName = [&] {
        const juce::Point<float> centre ((51.0f + 110.0f) * (float) editor->getWidth() / 950.0f,
                                         (7.0f + 11.0f) * (float) editor->getWidth() / 950.0f);
        // The pointer comes in over the editor first, as a user's does: the
        // framework takes an embedded window's screen position from that.
        const auto point = host.getScreenPosition() + centre.roundToInt();
        int moves = 0;
        // Each round moves the pointer, first to the target and then away to 5, 5, so that it
        // keeps entering the editor anew until the position is right. A failed ASSERT leaves only
        // this lambda, not the test.
        ASSERT_TRUE (waitUntil ([&] {
            movePointerTo (++moves % 2 == 0 ? juce::Point<int> (5, 5) : point);
            return juce::Desktop::getInstance().findComponentAt (point) == &presetButton();
        })) << "the click reaches the preset name";
        sendMouse (*editor, centre, true);
        sendMouse (*editor, centre, false);
        pumpMessages();
    };
    const auto besideHost = [&] { return host.getBounds().getTopLeft() - juce::Point<int> (326, 0); };

    clickPresetName();
    auto* window = EditorTestAccess::presetWindow (*editor);
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (window->isVisible());
    EXPECT_EQ (window->getPosition(), besideHost());

    // The pointer entering the other editor moves neither.
    movePointerTo (otherHost.getBounds().getCentre());
    // Nothing is supposed to happen here, so there is no condition to wait for; the fixed time
    // gives a mistaken hide the chance to show.
    pumpMessages (200);
    EXPECT_TRUE (window->isVisible()) << "kept while nothing moved";

    // Only the host moves, and the editor notices some time later, hence the wait. The next click
    // must then place the window at 900 - 326 = 574, not at its old 374.
    host.setTopLeftPosition (900, 350);
    EXPECT_TRUE (waitUntil ([&] { return ! window->isVisible(); })) << "hidden when the host's window moved";

    clickPresetName();
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getPosition(), besideHost()) << "beside the editor where it is now";
}

TEST_F (EditorActionsTest, MoreInfoShowsOneAboutWindowCentredOnTheEditor)
{
    showOnDesktop (*editor, { 500, 400 });
    editor->handleMoreMenuResult (7);

    auto* about = EditorTestAccess::aboutWindow (*editor);
    ASSERT_NE (about, nullptr);
    EXPECT_TRUE (about->isVisible());
    EXPECT_EQ (about->getWidth(), 380);
    EXPECT_EQ (about->getHeight(), 266);
    // One pixel of tolerance covers the rounding when an odd size is halved.
    EXPECT_NEAR (about->getBounds().getCentreX(), editor->getScreenBounds().getCentreX(), 1);
    EXPECT_NEAR (about->getBounds().getCentreY(), editor->getScreenBounds().getCentreY(), 1);

    // Hides the window and moves the editor, so the second call has to reuse the same window and
    // centre it again.
    about->setVisible (false);
    editor->setTopLeftPosition (200, 150);
    editor->handleMoreMenuResult (7);
    EXPECT_EQ (EditorTestAccess::aboutWindow (*editor), about);
    EXPECT_TRUE (about->isVisible());
    EXPECT_NEAR (about->getBounds().getCentreX(), editor->getScreenBounds().getCentreX(), 1);
}

TEST_F (EditorActionsTest, CopyFailureIsReportedAndPasteOfNothingIsSilent)
{
    // Creating a child turns the copy buffer's path into a folder that is not empty, so writing a
    // file there fails.
    ASSERT_TRUE (getClipboardFile().getChildFile ("blocker").create().wasOk());
    editor->copyToClipboard();
    EXPECT_EQ (openAlerts(), juce::StringArray (utf8 ("QX-5T: 无法写入复制缓冲。")));
    // openAlerts lists every visible box, so this one would otherwise be counted again below.
    dismissAlerts();

    getClipboardFile().deleteRecursively();
    editor->copyToClipboard();
    EXPECT_TRUE (openAlerts().isEmpty());
    EXPECT_TRUE (getClipboardFile().existsAsFile());
}

TEST_F (EditorActionsTest, CancelledImportShowsNothing)
{
    // A chooser that was never opened has no results, just like a cancelled one. The import must
    // stop before it creates the preset folder.
    juce::FileChooser neverOpened ("x");
    editor->importPresetFiles (neverOpened);
    EXPECT_TRUE (openAlerts().isEmpty());
    EXPECT_FALSE (getUserPresetFolder().exists());
}

TEST_F (EditorActionsTest, ToolbarButtonsRunTheirActions)
{
    const auto click = [this] (const char* id) {
        auto* button = dynamic_cast<juce::Button*> (editor->findChildWithID (id));
        ASSERT_NE (button, nullptr) << id;
        button->triggerClick();
        pumpMessages();
    };

    click ("next-preset");
    EXPECT_EQ (processor.getPresetName(), "Female Vox");
    click ("previous-preset");
    EXPECT_EQ (processor.getPresetName(), "Default");

    click ("input-enable");
    EXPECT_FLOAT_EQ (valueOf (processor, "master_bypass"), 1.0f);
    click ("input-enable");
    EXPECT_FLOAT_EQ (valueOf (processor, "master_bypass"), 0.0f);

    click ("slot-b");
    EXPECT_EQ (getActiveSlot (processor), 1);
    click ("slot-a");
    EXPECT_EQ (getActiveSlot (processor), 0);

    // The value changes between copy and paste, so only a paste that really writes can bring 0.3
    // back.
    processor.parameters.getParameter ("gain")->setValueNotifyingHost (0.3f);
    click ("copy");
    processor.parameters.getParameter ("gain")->setValueNotifyingHost (0.8f);
    click ("paste");
    EXPECT_FLOAT_EQ (valueOf (processor, "gain"), 0.3f);

    click ("preset-browser");
    ASSERT_NE (EditorTestAccess::presetWindow (*editor), nullptr);
    EXPECT_TRUE (EditorTestAccess::presetWindow (*editor)->isVisible());
    click ("preset-browser");
    EXPECT_FALSE (EditorTestAccess::presetWindow (*editor)->isVisible());

    click ("more");
    // Returns true only if a menu was open, and closes it; the messages run afterwards let it
    // finish before the editor is destroyed.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the menu opened";
    pumpMessages();
}
