/*
 * Drives the preset panel against a real Processor and real preset files in the user folder. The
 * fixture writes one user preset, builds the panel and counts its onPresetChanged calls; the tests
 * then act on the list, buttons and dialogs directly, or send mouse and key events through a
 * PresetWindow that shows the panel. JUCE delivers clicks and text changes through the message
 * queue, so most actions are followed by pumpMessages() before the processor's name and
 * parameters, the panel's entries or the files are checked. Where a test needs the panel's timer
 * at a known moment, it calls timerCallback() itself.
 */
#include "editor/ParameterSnapshot.h"
#include "presets/PresetPanel.h"
#include "presets/PresetWindow.h"
#include "processor/Processor.h"
#include "tests/editor_actions/GuiTestSupport.h"

namespace
{
    // Everything but the name and gain is fixed, so gain is the value that tells the test presets
    // apart. The name goes into the attribute unescaped and must not contain quotes or other XML
    // markup.
    juce::String presetXml (const juce::String& name, float gain)
    {
        return "<QX5TPreset name=\"" + name + "\" peak_reduct=\"0.5\" gain=\"" + juce::String (gain)
               + "\" comp_limit=\"1\" meter=\"0\" power=\"1\" master_bypass=\"0\" mix=\"0.5\"/>";
    }

    // Counts the beginnings of change gestures, which is how a host tells a user's edit from a
    // value that merely changed. It registers itself for its own lifetime, so it has to be
    // destroyed before the processor; as a local of a test it is, since the fixture owns the
    // processor.
    struct GestureCounter : juce::AudioProcessorListener
    {
        explicit GestureCounter (Processor& p) : processor (p) { processor.addListener (this); }
        ~GestureCounter() override { processor.removeListener (this); }
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
        Processor& processor;
        int gestures = 0;
    };
}

class PresetPanelTest : public GuiTest
{
protected:
    // The file is written before the panel is built, so "My Take" is among the entries from the
    // start. Tests that write more files later call refresh() for the panel to see them.
    void SetUp() override
    {
        GuiTest::SetUp();
        writeFile (getUserPresetFolder().getChildFile ("take.xml"), presetXml ("My Take", 0.75f));
        panel = std::make_unique<PresetUI::Panel> (processor);
        panel->onPresetChanged = [this] { ++presetChanges; };
    }

    // The panel goes first, while the processor it was built on and the base fixture's setup still
    // exist.
    void TearDown() override
    {
        panel.reset();
        GuiTest::TearDown();
    }

    // Finds a direct child by its component ID; a child of another type than T fails the test just
    // as a missing one does.
    template <typename T>
    T& child (const juce::String& id)
    {
        auto* found = dynamic_cast<T*> (panel->findChildWithID (id));
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    // For buttons looked up by their label and not by an ID: the text has to match exactly, and
    // the panel's direct children alone are searched.
    juce::Button& buttonWithText (const juce::String& text)
    {
        for (auto* c : panel->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (c); button != nullptr && button->getButtonText() == text)
                return *button;
        ADD_FAILURE() << text;
        return *dynamic_cast<juce::Button*> (panel->getChildComponent (0));
    }

    void search (const juce::String& text)
    {
        // The text editor reports changes asynchronously.
        child<juce::TextEditor> ("preset-search").setText (text, juce::sendNotification);
        pumpMessages();
    }

    juce::ListBox& list() { return child<juce::ListBox> ("preset-list"); }

    // The index in the entries is also the row in the list box. The entries follow the search
    // text, so -1 can mean filtered out as well as not there, and of two equal names the first is
    // returned.
    int rowNamed (const juce::String& name) const
    {
        const auto& entries = panel->getEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name)
                return (int) i;
        return -1;
    }

    juce::String selectedName() const
    {
        const int row = const_cast<PresetPanelTest*> (this)->list().getSelectedRow();
        return row < 0 ? juce::String ("<none>") : panel->getEntries()[(size_t) row].name;
    }

    // The button's click arrives through the message queue, hence the pumping. A missing dialog
    // ends this helper but not the test that called it.
    void clickDialogButton (const char* text)
    {
        ASSERT_NE (panel->getDialog(), nullptr);
        panel->getDialog()->triggerButtonClick (utf8 (text));
        pumpMessages();
    }

    void showInWindow (PresetWindow& window) { showInBorderlessWindow (window, *panel); }

    // The normalised value from 0 to 1, the same scale as the gain attribute in presetXml().
    float valueOf (const char* id) { return processor.parameters.getParameter (id)->getValue(); }

    Processor processor;
    std::unique_ptr<PresetUI::Panel> panel;
    int presetChanges = 0;
};

// Pins the geometry in pixels. The three buttons stand 96 apart (15, 111, 207), and the search box
// and the close button both end at x = 312, 8 short of the panel's width. The list's 305 pixels
// hold eleven whole rows of 26 and part of a twelfth.
TEST_F (PresetPanelTest, LayoutOfTheChildren)
{
    EXPECT_EQ (panel->getWidth(), 320);
    EXPECT_EQ (panel->getHeight(), 500);
    EXPECT_EQ (child<juce::TextEditor> ("preset-search").getBounds(), juce::Rectangle<int> (8, 30, 304, 30));
    EXPECT_EQ (child<juce::ToggleButton> ("zero-latency").getButtonText(), utf8 ("开启零延迟模式"));
    EXPECT_EQ (child<juce::TextButton> ("close-presets").getBounds(), juce::Rectangle<int> (290, 5, 22, 20));
    EXPECT_EQ (list().getBounds(), juce::Rectangle<int> (9, 188, 302, 305));
    EXPECT_EQ (list().getRowHeight(), 26);
    EXPECT_EQ (buttonWithText ("DELETE").getX(), 15);
    EXPECT_EQ (buttonWithText ("RENAME").getX(), 111);
    EXPECT_EQ (buttonWithText ("SAVE").getX(), 207);
}

// The odd case of "vO" shows that matching ignores case. "Default" does not match, so its row and
// the selection go, and the buttons that need a selected row are disabled; with the search cleared
// the selection comes back, because it follows the processor's current name.
TEST_F (PresetPanelTest, SearchFiltersRowsAndSelectionFollowsTheCurrentName)
{
    EXPECT_EQ (selectedName(), "Default");
    EXPECT_EQ (panel->getEntries().size(), 30u);

    search ("vO");
    ASSERT_FALSE (panel->getEntries().empty());
    for (const auto& entry : panel->getEntries())
        EXPECT_TRUE (entry.name.containsIgnoreCase ("vo")) << entry.name;
    EXPECT_GE (rowNamed ("Vocal Adlib"), 0);
    EXPECT_GE (rowNamed ("Female Vox"), 0);
    EXPECT_EQ (selectedName(), "<none>");
    EXPECT_FALSE (buttonWithText ("RENAME").isEnabled());
    EXPECT_FALSE (buttonWithText ("DELETE").isEnabled());
    EXPECT_EQ (presetChanges, 0) << "filtering loads nothing";

    search ("");
    EXPECT_EQ (selectedName(), "Default");
}

// Selecting is enough to load. The first row is a factory preset, which cannot be renamed, and the
// second a user preset, which can be renamed and deleted; each load reports exactly one change.
TEST_F (PresetPanelTest, SelectingARowLoadsItAndSetsTheButtons)
{
    list().selectRow (rowNamed ("Colorful Space"));
    EXPECT_EQ (processor.currentProgram, 10);
    EXPECT_EQ (processor.getPresetName(), "Colorful Space");
    EXPECT_FALSE (buttonWithText ("RENAME").isEnabled());
    EXPECT_EQ (presetChanges, 1);

    list().selectRow (rowNamed ("My Take"));
    EXPECT_EQ (processor.getPresetName(), "My Take");
    EXPECT_FLOAT_EQ (valueOf ("gain"), 0.75f);
    EXPECT_TRUE (buttonWithText ("RENAME").isEnabled());
    EXPECT_TRUE (buttonWithText ("DELETE").isEnabled());
    EXPECT_EQ (presetChanges, 2);
}

// Choosing the current preset again, with the mouse, after turning a knob goes
// back to it, although its row was selected already.
TEST_F (PresetPanelTest, ClickingTheSelectedRowAgainLoadsItAgain)
{
    PresetWindow window;
    showInWindow (window);
    const auto clickRow = [&] (const juce::String& name) {
        // A row outside the visible part would put the click beside the list, so it is scrolled
        // into view before its position is taken.
        list().scrollToEnsureRowIsOnscreen (rowNamed (name));
        const auto row = list().getRowPosition (rowNamed (name), true).getCentre().toFloat();
        const auto at = window.getLocalPoint (&list(), row);
        sendMouse (window, at, true);
        sendMouse (window, at, false);
        pumpMessages();
    };

    // One factory and one user preset, each with the gain its load must give.
    for (const auto& [name, gain] : { std::pair<const char*, float> { "Bass Presence", 0.494995117188f }, { "My Take", 0.75f } })
    {
        clickRow (name);
        EXPECT_EQ (selectedName(), name);
        EXPECT_FLOAT_EQ (valueOf ("gain"), gain) << name;
        // Taken after the first click, so that the check below counts the second click alone.
        const int changes = presetChanges;

        // Stands for turning the knob: gain leaves the preset's value while the name and the
        // selected row stay. The timer then runs once, as it would between two real clicks, and
        // must not disturb the reload.
        processor.parameters.getParameter ("gain")->setValueNotifyingHost (0.1f);
        panel->timerCallback();
        clickRow (name);
        EXPECT_FLOAT_EQ (valueOf ("gain"), gain) << name << " again";
        EXPECT_EQ (presetChanges, changes + 1) << name << ": one load per click";
    }
}

TEST_F (PresetPanelTest, FailedLoadShowsTheStoreMessage)
{
    // The file can be read well enough to get a row under its name; it is refused when the row is
    // selected. The refusal must leave the current name alone and report no change.
    writeFile (getUserPresetFolder().getChildFile ("broken.xml"), "<QX5TPreset name=\"Broken\" gain=\"2\"/>");
    panel->refresh();
    list().selectRow (rowNamed ("Broken"));

    EXPECT_EQ (openAlerts(), juce::StringArray (utf8 ("QX-5T: 预设参数无效。")));
    EXPECT_EQ (processor.getPresetName(), "Default");
    EXPECT_EQ (presetChanges, 0);
}

TEST_F (PresetPanelTest, LatencyLineFollowsTheProcessingMode)
{
    // The milliseconds are the samples divided by the rate: 87 / 44100 is 1.97 ms, and 119 / 96000
    // below is 1.24 ms. So a change of rate alters both figures, while the zero-latency mode shows
    // 0 for both.
    EXPECT_EQ (getLatencyText (processor), utf8 ("延迟：1.97 ms  |  87 samples")) << "44.1 kHz, Original Match";
    processor.parameters.getParameter ("latency_mode")->setValueNotifyingHost (1.0f);
    EXPECT_EQ (getLatencyText (processor), utf8 ("延迟：0 ms  |  0 samples"));
    processor.parameters.getParameter ("latency_mode")->setValueNotifyingHost (0.0f);
    processor.prepareToPlay (96000.0, 512);
    EXPECT_EQ (getLatencyText (processor), utf8 ("延迟：1.24 ms  |  119 samples"));
}

// The timer copies the processor's state into the controls. Setting the toggle or the row that way
// must not act like a click, or the host would see a gesture and the preset would load over the
// user's settings.
TEST_F (PresetPanelTest, TimerFollowsChangesMadeElsewhereWithoutCallingTheHost)
{
    GestureCounter host (processor);
    auto& toggle = child<juce::ToggleButton> ("zero-latency");

    processor.parameters.getParameter ("latency_mode")->setValueNotifyingHost (1.0f);
    panel->timerCallback();
    EXPECT_TRUE (toggle.getToggleState());

    // A name set elsewhere selects its row without loading it again.
    processor.parameters.getParameter ("gain")->setValueNotifyingHost (0.1f);
    processor.setPresetName ("My Take");
    panel->timerCallback();
    EXPECT_EQ (selectedName(), "My Take");
    EXPECT_TRUE (buttonWithText ("DELETE").isEnabled());
    // take.xml holds 0.75, so a gain still at 0.1 proves that selecting the row did not load the
    // file.
    EXPECT_FLOAT_EQ (valueOf ("gain"), 0.1f);
    EXPECT_EQ (host.gestures, 0);
    EXPECT_EQ (presetChanges, 0);
}

// The counterpart of the timer test: a real click must reach the host as one gesture. It also
// calls onPresetChanged once, though no preset is loaded.
TEST_F (PresetPanelTest, ToggleSwitchesTheModeWithAGesture)
{
    GestureCounter host (processor);
    child<juce::ToggleButton> ("zero-latency").triggerClick();
    pumpMessages();

    EXPECT_FLOAT_EQ (valueOf ("latency_mode"), 1.0f);
    EXPECT_EQ (host.gestures, 1);
    EXPECT_EQ (presetChanges, 1);
}

TEST_F (PresetPanelTest, SaveDialogRefusesEmptyNameAndSavesTheCurrentSettings)
{
    processor.parameters.getParameter ("gain")->setValueNotifyingHost (0.25f);
    buttonWithText ("SAVE").triggerClick();
    pumpMessages();

    auto* dialog = panel->getDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), utf8 ("保存预设"));
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Default") << "pre-filled with the current name";

    // Blanks alone count as no name once trimmed.
    dialog->getTextEditor ("name")->setText ("   ");
    clickDialogButton ("确定");
    EXPECT_EQ (openAlerts(), juce::StringArray (utf8 ("QX-5T: 请输入预设名称。")));
    dismissAlerts();
    // The one file is take.xml from SetUp(); the refused save has written nothing.
    EXPECT_EQ (getUserPresetFolder().getNumberOfChildFiles (juce::File::findFiles), 1);

    buttonWithText ("SAVE").triggerClick();
    pumpMessages();
    // The blanks around the name are dropped when it is saved, as the checks below expect "Fresh
    // Take".
    panel->getDialog()->getTextEditor ("name")->setText ("  Fresh Take ");
    clickDialogButton ("确定");

    EXPECT_TRUE (openAlerts().isEmpty());
    EXPECT_EQ (processor.getPresetName(), "Fresh Take");
    EXPECT_EQ (selectedName(), "Fresh Take");
    EXPECT_TRUE (buttonWithText ("RENAME").isEnabled());
    EXPECT_EQ (presetChanges, 1);

    const int row = rowNamed ("Fresh Take");
    ASSERT_GE (row, 0);
    // A second store on the same folder reads the preset back, so the check rests on the saved
    // file and not on what the panel remembers. Gain is moved to 0.9 before loading, so that 0.25
    // can come from nowhere else.
    PresetStore store (getUserPresetFolder());
    const auto entry = panel->getEntries()[(size_t) row];
    processor.parameters.getParameter ("gain")->setValueNotifyingHost (0.9f);
    ASSERT_TRUE (store.loadPreset (entry, processor).wasOk());
    EXPECT_FLOAT_EQ (valueOf ("gain"), 0.25f);
}

// A user clicks SAVE or RENAME in the preset window and types straight away:
// the name field has the focus, its pre-filled text is selected so the typing
// replaces it, Return confirms and Escape cancels.
TEST_F (PresetPanelTest, NameDialogsTakeTypingAtOnce)
{
    PresetWindow window;
    showInWindow (window);

    struct Case
    {
        const char* button;
        const char* typed;
        int key;
        const char* nameAfter;        // the current preset name afterwards
        const char* rowGone;          // a row that must have gone, or nullptr
    };
    // The cases build on each other: an escaped dialog must leave the name set by the case before
    // it, so the second expects "Vocal Bus" and the fourth "Lead Vocal". Changing their order
    // means changing nameAfter.
    const Case cases[] = {
        { "SAVE", "Vocal Bus", juce::KeyPress::returnKey, "Vocal Bus", nullptr },
        { "SAVE", "Never Saved", juce::KeyPress::escapeKey, "Vocal Bus", nullptr },
        { "RENAME", "Lead Vocal", juce::KeyPress::returnKey, "Lead Vocal", "My Take" },
        { "RENAME", "Not Renamed", juce::KeyPress::escapeKey, "Lead Vocal", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.button) + " " + c.typed);
        // RENAME needs a user row. The case that renames "My Take" selects it, and the one after
        // selects the name it was given.
        if (juce::String (c.button) == "RENAME")
            list().selectRow (rowNamed (juce::String (c.rowGone != nullptr ? "My Take" : "Lead Vocal")));
        // Read after the row is selected, since selecting loads the preset and changes the name
        // that the dialog will offer.
        const auto before = processor.getPresetName();

        auto& button = buttonWithText (c.button);
        const auto centre = window.getLocalPoint (&button, button.getLocalBounds().getCentre()).toFloat();
        sendMouse (window, centre, true);
        sendMouse (window, centre, false);
        pumpMessages();

        auto* dialog = panel->getDialog();
        ASSERT_NE (dialog, nullptr);
        ASSERT_TRUE (dialog->isShowing());
        auto* field = dialog->getTextEditor ("name");
        ASSERT_TRUE (waitUntil ([field] { return juce::Component::getCurrentlyFocusedComponent() == field; }))
            << "the name field has the focus";
        EXPECT_EQ (field->getHighlightedText(), before) << "the pre-filled name is selected";

        // Half way the window loses and regains the focus (the window manager
        // activating it late, or the user switching away and back).
        const juce::String typed (c.typed);
        // "Vocal Bus" has nine characters, so "Voca" is typed before the focus changes and "l Bus"
        // after. If regaining the focus selected the whole text again, the second part would
        // replace the first and leave "l Bus".
        typeText (*dialog, typed.substring (0, typed.length() / 2));
        dialog->getPeer()->handleFocusLoss();
        dialog->getPeer()->handleFocusGain();
        typeText (*dialog, typed.substring (typed.length() / 2));
        EXPECT_EQ (field->getText(), typed) << "typing replaces the pre-filled name and nothing else";
        pressKey (*dialog, juce::KeyPress (c.key));
        pumpMessages();

        EXPECT_FALSE (dialog->isVisible());
        EXPECT_TRUE (openAlerts().isEmpty());
        EXPECT_EQ (processor.getPresetName(), c.nameAfter);
        // The typed name has a row exactly when the dialog was confirmed; after Escape it must not
        // be in the list.
        EXPECT_EQ (rowNamed (c.typed) >= 0, juce::String (c.typed) == c.nameAfter);
        if (c.rowGone != nullptr)
        {
            EXPECT_EQ (rowNamed (c.rowGone), -1);
        }
    }
    // The panel belongs to the fixture, which destroys it in TearDown(); the window gives it up
    // before it goes itself.
    window.clearContentComponent();
}

// Goes through the three states of the list in turn: a factory row selected, no row at all because
// the search matches nothing, and a user row. The last alone may open the dialog.
TEST_F (PresetPanelTest, RenameNeedsASelectedUserRow)
{
    buttonWithText ("RENAME").triggerClick();
    pumpMessages();
    EXPECT_EQ (panel->getDialog(), nullptr) << "a factory row is selected";

    search ("nothing matches this");
    buttonWithText ("RENAME").triggerClick();
    pumpMessages();
    EXPECT_EQ (panel->getDialog(), nullptr);

    search ("");
    list().selectRow (rowNamed ("My Take"));
    buttonWithText ("RENAME").triggerClick();
    pumpMessages();
    ASSERT_NE (panel->getDialog(), nullptr);
    EXPECT_EQ (panel->getDialog()->getName(), utf8 ("重命名预设"));
    panel->getDialog()->getTextEditor ("name")->setText ("Better Take");
    clickDialogButton ("确定");

    // The renamed preset was the current one, so the processor's name has to follow it; otherwise
    // no row would match and the selection would be lost.
    EXPECT_EQ (processor.getPresetName(), "Better Take");
    EXPECT_EQ (selectedName(), "Better Take");
    EXPECT_EQ (rowNamed ("My Take"), -1);
}

TEST_F (PresetPanelTest, DeleteKeepsParametersAndNamesTheSettingsCustom)
{
    list().selectRow (rowNamed ("My Take"));
    // Taken after the preset has loaded, to show at the end that deleting its file changes no
    // parameter.
    const auto before = captureSnapshot (processor).values;

    buttonWithText ("DELETE").triggerClick();
    pumpMessages();
    ASSERT_NE (panel->getDialog(), nullptr);
    EXPECT_EQ (panel->getDialog()->getName(), utf8 ("删除预设"));
    clickDialogButton ("取消");
    EXPECT_TRUE (getUserPresetFolder().getChildFile ("take.xml").existsAsFile());

    buttonWithText ("DELETE").triggerClick();
    pumpMessages();
    clickDialogButton ("删除");

    EXPECT_FALSE (getUserPresetFolder().getChildFile ("take.xml").exists());
    // The settings stay but no longer belong to a preset. "Custom" matches no row here, so nothing
    // is selected.
    EXPECT_EQ (processor.getPresetName(), "Custom");
    EXPECT_EQ (selectedName(), "<none>");
    EXPECT_EQ (captureSnapshot (processor).values, before);
}

TEST_F (PresetPanelTest, LaterOfTwoEqualNamesIsSelected)
{
    writeFile (getUserPresetFolder().getChildFile ("twin1.xml"), presetXml ("Twin", 0.1f));
    writeFile (getUserPresetFolder().getChildFile ("twin2.xml"), presetXml ("Twin", 0.2f));
    processor.setPresetName ("Twin");
    panel->refresh();

    const auto& entries = panel->getEntries();
    const int selected = list().getSelectedRow();
    // At least 1, because the row before is read below. There are two entries named "Twin", so one
    // directly before the selected one proves that the later is selected; rowNamed() could not
    // show this, as it returns the first.
    ASSERT_GE (selected, 1);
    EXPECT_EQ (entries[(size_t) selected].name, "Twin");
    EXPECT_EQ (entries[(size_t) selected - 1].name, "Twin");
}

// Tests both sides of the strip's edge: a drag from y = 28 leaves the window where it is, one from
// y = 27 moves it by the full distance. At x = 150 neither point touches the close button, which
// starts at 290.
TEST_F (PresetPanelTest, OnlyTheTopStripDragsTheWindow)
{
    PresetWindow window;
    showInWindow (window);

    const auto start = window.getPosition();
    dragWindowContent (window, { 150.0f, 28.0f }, { 30.0f, 20.0f });
    EXPECT_EQ (window.getPosition(), start);

    dragWindowContent (window, { 150.0f, 27.0f }, { 30.0f, 20.0f });
    EXPECT_EQ (window.getPosition(), start + juce::Point<int> (30, 20));
    window.clearContentComponent();
}

namespace
{

    // A turn of the mouse wheel over a point of the window, as the window system reports it.
    void turnWheel (juce::Component& window, juce::Point<float> positionInWindow, float deltaY)
    {
        // A stepped wheel, neither smooth nor inertial. The event enters at the window's peer, so
        // JUCE itself finds the component under the point, as it does for a real wheel.
        juce::MouseWheelDetails wheel;
        wheel.deltaX = 0.0f;
        wheel.deltaY = deltaY;
        wheel.isReversed = false;
        wheel.isSmooth = false;
        wheel.isInertial = false;
        window.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, positionInWindow,
                                            juce::Time::currentTimeMillis(), wheel);
        pumpMessages (10);
    }

    // Finds the message box by its title, which also keeps it apart from the name dialogs, whose
    // titles differ. It has to be modal, so a box already dismissed does not count.
    juce::AlertWindow* warningBox()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                if (alert->isCurrentlyModal() && alert->getName() == "QX-5T")
                    return alert;
        return nullptr;
    }
}

// The user scrolls the full list down, clicks into the search box and types:
// the filtered list shows from its first match, or, when the current preset
// is among the matches, from wherever shows its selected row.
TEST_F (PresetPanelTest, SearchShowsTheFilteredListFromItsFirstMatch)
{
    PresetWindow window;
    showInWindow (window);

    struct Case
    {
        const char* current;
        const char* typed;
    };
    // "Default" has a row that the search removes, "Custom" has no row at all, and "Rock Vocal"
    // stays among the matches. The first two must show the top of the list, the last its selected
    // row.
    for (const auto& c : { Case { "Default", "vo" }, Case { "Custom", "o" }, Case { "Rock Vocal", "vo" } })
    {
        SCOPED_TRACE (juce::String (c.current) + ", " + c.typed);
        processor.setPresetName (c.current);
        // Clears what the case before has typed, so that the full list is there to scroll.
        search ("");
        auto& box = child<juce::TextEditor> ("preset-search");
        auto* viewport = list().getViewport();
        const auto overList = window.getLocalPoint (&list(), list().getLocalBounds().getCentre()).toFloat();
        for (int turn = 0; turn < 4; ++turn)
            turnWheel (window, overList, -5.0f);
        // Without this the check for position 0 below would also pass on a list that had never
        // moved.
        ASSERT_GT (viewport->getViewPositionY(), 0) << "scrolled down";

        clickOn (window, box);
        ASSERT_TRUE (waitUntil ([&box] { return box.hasKeyboardFocus (false); }));
        typeText (window, c.typed);
        pumpMessages();
        ASSERT_EQ (box.getText(), c.typed);

        const int selected = list().getSelectedRow();
        const auto visible = viewport->getViewArea();
        if (rowNamed (c.current) >= 0)
        {
            EXPECT_EQ (selectedName(), c.current);
            // The row's position is asked for without the scroll offset, to match the view area,
            // which is given in the coordinates of the scrolled content.
            EXPECT_TRUE (visible.contains (list().getRowPosition (selected, false))) << "the current preset's row shows";
        }
        else
        {
            EXPECT_EQ (selected, -1);
            EXPECT_EQ (viewport->getViewPositionY(), 0) << "the first match shows";
        }
    }
    window.clearContentComponent();
}

// A name the store refuses comes back in the dialog once the user has
// dismissed the message, selected, so that typing replaces it.
TEST_F (PresetPanelTest, RefusedNamesComeBackForAnotherTry)
{
    writeFile (getUserPresetFolder().getChildFile ("other.xml"), presetXml ("Other Take", 0.25f));
    panel->refresh();
    PresetWindow window;
    showInWindow (window);

    struct Case
    {
        const char* button;
        const char* typed;
        const char* message;
        const char* retyped;
    };
    // Four ways to be refused: a user preset's name in another case, blanks alone, a factory name
    // with a blank after it, and renaming to a name already taken. Each retyped name is new, so
    // that the second try succeeds, and it stays in the folder for the cases after it.
    const Case cases[] = {
        { "SAVE", "my take", "同名预设已存在，请使用新的名称。", "Take 2" },
        { "SAVE", "  ", "请输入预设名称。", "Take 3" },
        { "SAVE", "Vocal Adlib ", "请使用不同于出厂预设的名称。", "Take 4" },
        { "RENAME", "My Take", "同名预设已存在。", "Take 5" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.button) + " " + c.typed);
        // Saving "Take 4" has just made that the current preset, so the row to be renamed is
        // selected again.
        if (juce::String (c.button) == "RENAME")
            list().selectRow (rowNamed ("Other Take"));

        clickOn (window, buttonWithText (c.button));
        auto* dialog = panel->getDialog();
        ASSERT_NE (dialog, nullptr);
        auto* field = dialog->getTextEditor ("name");
        ASSERT_TRUE (waitForFieldFocus (*dialog, *field));
        typeText (*dialog, utf8 (c.typed));
        pressKey (*dialog, juce::KeyPress (juce::KeyPress::returnKey));

        ASSERT_TRUE (waitUntil ([] { return warningBox() != nullptr; }));
        auto* box = warningBox();
        // The description puts other text before the message; everything up to the first ". " is
        // cut off.
        EXPECT_EQ (box->getDescription().fromFirstOccurrenceOf (". ", false, false), utf8 (c.message));
        EXPECT_FALSE (dialog->isVisible()) << "no dialog beside the message";
        juce::Button* ok = nullptr;
        for (auto* part : box->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (part))
                ok = button;
        ASSERT_NE (ok, nullptr);
        clickOn (*box, *ok);

        // The dialog may be another object after the message is dismissed, so both it and its
        // field are fetched again and the old pointers are not used.
        ASSERT_TRUE (waitUntil ([this] { return panel->getDialog() != nullptr && panel->getDialog()->isShowing(); }));
        pumpMessages(); // the dialog is drawn before the user can read it
        dialog = panel->getDialog();
        field = dialog->getTextEditor ("name");
        EXPECT_EQ (dialog->getName(), utf8 (juce::String (c.button) == "SAVE" ? "保存预设" : "重命名预设"));
        ASSERT_TRUE (waitForFieldFocus (*dialog, *field));
        // The text comes back exactly as typed, not trimmed: "Vocal Adlib " keeps its last blank.
        EXPECT_EQ (field->getText(), utf8 (c.typed)) << "what was typed";
        EXPECT_EQ (field->getHighlightedText(), utf8 (c.typed)) << "selected";

        typeText (*dialog, c.retyped);
        pressKey (*dialog, juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (warningBox(), nullptr);
        EXPECT_EQ (processor.getPresetName(), c.retyped);
        EXPECT_GE (rowNamed (c.retyped), 0);
    }
    EXPECT_EQ (rowNamed ("Other Take"), -1) << "renamed";
    window.clearContentComponent();
}
