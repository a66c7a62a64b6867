#include "editor/Editor.h"
#include "editor/Fonts.h"
#include "presets/PresetPanel.h"
#include "presets/PresetWindow.h"
#include "processor/Processor.h"
#include "tests/editor_actions/GuiTestSupport.h"

#include <map>

// Text that users write or name (preset names, the search text) is drawn with
// real glyphs wherever it shows, and Latin text exactly as before: in the
// design face, whose pixels the tests draw themselves for comparison.
namespace
{
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                    return false;
        return true;
    }

    // How text looked before: drawn in the design face over the background.
    struct OldLook
    {
        juce::Font font;
        juce::Colour colour;
        juce::Rectangle<int> area;
        juce::Justification justification;
        float scale = 1.0f;

        juce::Image draw (const juce::Image& background, const juce::String& text) const
        {
            auto image = background.createCopy();
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.setColour (colour);
            g.setFont (font);
            g.drawText (text, area, justification, true);
            return image;
        }
    };

    juce::Image snapshot (juce::Component& c, juce::Rectangle<int> area)
    {
        return c.createComponentSnapshot (area, true, 1.0f);
    }


    // Two names of the same shape: drawn as boxes they would be the same image.
    const char* const vocals = "人声 压缩 2";
    const char* const drums = "鼓组 压缩 2";
    const char* const latin = "Vocal Bus 2";
}

class UserTextTest : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // A name that draws nothing: its row and name line are the background.
        writeFile (getUserPresetFolder().getChildFile ("blank.xml"),
                   "<QX5TPreset name=\" \" peak_reduct=\"0.5\" gain=\"0.5\" comp_limit=\"0\" meter=\"0\" power=\"1\" master_bypass=\"0\"/>");
        panel = std::make_unique<PresetUI::Panel> (processor);
        showInBorderlessWindow (window, *panel);
    }

    void TearDown() override
    {
        window.clearContentComponent();
        panel.reset();
        GuiTest::TearDown();
    }

    template <typename T>
    T& child (const juce::String& id) { return *dynamic_cast<T*> (panel->findChildWithID (id)); }

    juce::Button& saveButton()
    {
        for (auto* c : panel->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (c); button != nullptr && button->getButtonText() == "SAVE")
                return *button;
        return *dynamic_cast<juce::Button*> (panel->getChildComponent (0));
    }

    juce::Rectangle<int> selectedRow()
    {
        auto& list = child<juce::ListBox> ("preset-list");
        return list.getRowPosition (list.getSelectedRow(), true) + list.getPosition();
    }

    // The field's text area, without its outline and caret.
    static juce::Image fieldImage (juce::TextEditor& field)
    {
        field.setCaretVisible (false);
        return snapshot (field, field.getLocalBounds().reduced (2));
    }

    void showCurrent (const juce::String& name)
    {
        processor.setPresetName (name);
        panel->timerCallback();
    }

    Processor processor;
    std::unique_ptr<PresetUI::Panel> panel;
    PresetWindow window;
};

// A user saves presets under Chinese and Latin names, typing them into the
// SAVE dialog; the dialog's field, the list row and the name line show them.
TEST_F (UserTextTest, SavedNamesDrawTheirOwnGlyphsInTheBrowser)
{
    struct Drawn
    {
        juce::Image field, row, nameLine;
    };
    std::map<juce::String, Drawn> drawn;
    const juce::Rectangle<int> nameLine (16, 131, 288, 24);

    for (auto name : { utf8 (vocals), utf8 (drums), juce::String (latin) })
    {
        SCOPED_TRACE (name);
        clickOn (window, saveButton());
        auto* dialog = panel->getDialog();
        ASSERT_NE (dialog, nullptr);
        auto* field = dialog->getTextEditor ("name");
        ASSERT_TRUE (waitForFieldFocus (*dialog, *field));
        typeText (*dialog, name);
        ASSERT_EQ (field->getText(), name);
        drawn[name].field = fieldImage (*field);
        pressKey (*dialog, juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_EQ (processor.getPresetName(), name);

        drawn[name].row = snapshot (*panel, selectedRow());
        drawn[name].nameLine = snapshot (*panel, nameLine);
    }

    showCurrent (" ");
    const auto rowBackground = snapshot (*panel, selectedRow());
    const auto nameBackground = snapshot (*panel, nameLine);
    const OldLook oldRow { Fonts::make ("Arial", 10.5f, juce::Font::bold), juce::Colour (0xffe1e1e1),
                           rowBackground.getBounds().withTrimmedLeft (8).withTrimmedRight (8), juce::Justification::centredLeft };
    const OldLook oldNameLine { Fonts::make ("Arial", 11.0f, juce::Font::bold | juce::Font::italic), juce::Colour (0xffeeeeee),
                                nameBackground.getBounds(), juce::Justification::centred };

    const auto& a = drawn[utf8 (vocals)];
    const auto& b = drawn[utf8 (drums)];
    EXPECT_FALSE (samePixels (a.field, b.field)) << "dialog field";
    EXPECT_FALSE (samePixels (a.row, b.row)) << "list row";
    EXPECT_FALSE (samePixels (a.nameLine, b.nameLine)) << "name line";
    for (auto name : { utf8 (vocals), utf8 (drums) })
    {
        EXPECT_FALSE (samePixels (drawn[name].row, oldRow.draw (rowBackground, name))) << name << ": list row in boxes";
        EXPECT_FALSE (samePixels (drawn[name].nameLine, oldNameLine.draw (nameBackground, name))) << name << ": name line in boxes";
    }

    EXPECT_TRUE (samePixels (drawn[latin].row, oldRow.draw (rowBackground, latin))) << "a Latin row looks as before";
    EXPECT_TRUE (samePixels (drawn[latin].nameLine, oldNameLine.draw (nameBackground, latin))) << "a Latin name line looks as before";
}

// Typing into the search box: Chinese shows as Chinese from the first frame
// the typed text is drawn in; Latin in the search box's own Arial.
TEST_F (UserTextTest, SearchBoxDrawsWhatIsTyped)
{
    auto& search = child<juce::TextEditor> ("preset-search");
    clickOn (window, search);
    ASSERT_TRUE (waitUntil ([&search] { return search.hasKeyboardFocus (false); }));
    search.setCaretVisible (false);
    const auto drawn = [&search] { return snapshot (search, search.getLocalBounds().reduced (2)); };

    // The same box in its old face, for comparison.
    juce::TextEditor oldBox;
    oldBox.setLookAndFeel (&panel->getLookAndFeel());
    oldBox.setBounds (search.getBounds());
    oldBox.setFont (Fonts::make ("Arial", 12.0f, juce::Font::plain));
    const auto oldLook = [&oldBox] (const juce::String& text) {
        oldBox.setText (text, false);
        return snapshot (oldBox, oldBox.getLocalBounds().reduced (2));
    };

    const juce::KeyPress selectAll ('a', juce::ModifierKeys::commandModifier, 0);
    std::map<juce::String, juce::Image> typed;
    for (auto text : { utf8 ("人声"), utf8 ("鼓组"), juce::String ("vo") })
    {
        SCOPED_TRACE (text);
        pressKey (window, selectAll);
        // Keys in quick succession, drawn before the text-change message
        // (which filters the list) has run, and after it.
        for (auto c : text)
            window.getPeer()->handleKeyPress (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
        ASSERT_EQ (search.getText(), text);
        typed[text] = drawn();
        pumpMessages();
        EXPECT_TRUE (samePixels (typed[text], drawn()));
    }

    EXPECT_FALSE (samePixels (typed[utf8 ("人声")], typed[utf8 ("鼓组")]));
    EXPECT_FALSE (samePixels (typed[utf8 ("人声")], oldLook (utf8 ("人声")))) << "drawn in boxes";
    EXPECT_TRUE (samePixels (typed["vo"], oldLook ("vo"))) << "Latin looks as before";

    // Deleting the Chinese part of the text gives the rest its Arial back.
    pressKey (window, selectAll);
    typeText (window, "vo" + utf8 ("人声"));
    pressKey (window, juce::KeyPress (juce::KeyPress::backspaceKey));
    pressKey (window, juce::KeyPress (juce::KeyPress::backspaceKey));
    pumpMessages();
    ASSERT_EQ (search.getText(), "vo");
    EXPECT_TRUE (samePixels (drawn(), oldLook ("vo")));
    oldBox.setLookAndFeel (nullptr);
}

// The delete confirmation names the preset in its message.
TEST_F (UserTextTest, DeleteConfirmationShowsTheName)
{
    std::map<juce::String, juce::Image> dialogs;
    for (auto name : { utf8 (vocals), utf8 (drums) })
    {
        writeFile (getUserPresetFolder().getChildFile (juce::Uuid().toString() + ".xml"),
                   "<QX5TPreset name=\"" + name + "\" peak_reduct=\"0.5\" gain=\"0.5\" comp_limit=\"0\" meter=\"0\" power=\"1\" master_bypass=\"0\"/>");
        showCurrent (name);
        for (auto* c : panel->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (c); button != nullptr && button->getButtonText() == "DELETE")
                clickOn (window, *button);
        auto* dialog = panel->getDialog();
        ASSERT_NE (dialog, nullptr);
        dialogs[name] = snapshot (*dialog, dialog->getLocalBounds());
        pressKey (*dialog, juce::KeyPress (juce::KeyPress::escapeKey));
    }
    EXPECT_FALSE (samePixels (dialogs[utf8 (vocals)], dialogs[utf8 (drums)]));
}

// The toolbar's preset button at the smallest, the default and the largest
// editor width.
TEST_F (UserTextTest, PresetButtonDrawsTheNameAtEverySize)
{
    Editor editor (processor);
    juce::Component* button = editor.findChildWithID ("preset-browser");
    ASSERT_NE (button, nullptr);

    const auto drawn = [&] (const juce::String& name) {
        processor.setPresetName (name);
        editor.timerCallback();
        return snapshot (editor, button->getBounds());
    };

    for (int width : { 713, 950, 1900 })
    {
        SCOPED_TRACE (width);
        editor.setSize (width, juce::roundToInt (width * 299.0 / 950.0));
        const float s = (float) button->getHeight() / 22.0f;
        const int logicalWidth = (int) ((float) button->getWidth() / s);
        const OldLook old { Fonts::make ("Arial", 9.0f, juce::Font::italic), juce::Colour (0xffd9dfe0),
                            { 4, 0, logicalWidth - 12, 22 }, juce::Justification::centred, s };
        const auto background = drawn (" ");

        const auto a = drawn (utf8 (vocals)), b = drawn (utf8 (drums));
        EXPECT_FALSE (samePixels (a, b));
        EXPECT_FALSE (samePixels (a, old.draw (background, utf8 (vocals)))) << "drawn in boxes";
        EXPECT_TRUE (samePixels (drawn (latin), old.draw (background, latin))) << "Latin looks as before";
    }
}
