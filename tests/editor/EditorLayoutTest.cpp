/*
 * Checks how the editor opens, scales and paints its toolbar, and how it keeps its list of open
 * instances. Each test builds real Processor and Editor objects and reads sizes, buttons or
 * rendered pixels back from them. The saved width lives in one settings file shared by all tests,
 * so it has to be written before an Editor is constructed, and the tests that write it delete it
 * at the end. The others count on opening at the default 950 by 299.
 */
#include "EditorTestSupport.h"
#include "processor/XmlInput.h"
#include "tests/processor/HostileText.h"

using namespace editortest;
using Access = EditorTestAccess;

namespace
{
// Returns void because ASSERT_TRUE needs that; a failed write ends only this helper, not the test
// that called it. The folder is created first, as it may not exist yet.
void writeSettings (const juce::String& content)
{
    auto file = Editor::getUiSettingsFile();
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (content));
}
} // namespace

TEST (EditorLayout, OpensAtTheSavedWidthClampedAndWithTheFixedAspect)
{
    struct Case { const char* settings; int width, height; };
    // Heights follow from the width times 299 / 950: 1234 gives 388.4 and so 388, 1000 gives 314.7
    // and so 315. Widths outside 713 to 1900 are clamped before that, and a missing or unreadable
    // width means 950.
    const Case cases[] = {
        { nullptr, 950, 299 },
        { "<QX5TUI width=\"950\"/>", 950, 299 },
        { "<QX5TUI width=\"713\"/>", 713, 224 },
        { "<QX5TUI width=\"1900\"/>", 1900, 598 },
        { "<QX5TUI width=\"5000\"/>", 1900, 598 },
        { "<QX5TUI width=\"100\"/>", 713, 224 },
        { "<QX5TUI width=\"1234\"/>", 1234, 388 },
        { "<OtherRoot width=\"1000\"/>", 1000, 315 }, // the root's name is not checked
        { "<QX5TUI/>", 950, 299 },
        { "not xml at all", 950, 299 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.settings != nullptr ? c.settings : "(no file)");
        if (c.settings == nullptr)
            Editor::getUiSettingsFile().deleteFile();
        else
            writeSettings (c.settings);

        // A new pair for each case, since the width under test is the one the editor opens at. The
        // processor is declared first so that it outlives the editor referring to it.
        Processor processor;
        Editor editor (processor);
        EXPECT_EQ (editor.getWidth(), c.width);
        EXPECT_EQ (editor.getHeight(), c.height);
    }

    Editor::getUiSettingsFile().deleteFile();
}

TEST (EditorLayout, IsResizableWithinLimitsWithoutACornerResizer)
{
    Processor processor;
    Editor editor (processor);
    EXPECT_TRUE (editor.isResizable());
    EXPECT_EQ (editor.resizableCorner, nullptr);

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 950.0 / 299.0);
    // The limits are 0.75 and 2 times 950 by 299, rounded: 712.5 gives 713 and 224.25 gives 224.
    EXPECT_EQ (constrainer->getMinimumWidth(), 713);
    EXPECT_EQ (constrainer->getMinimumHeight(), 224);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1900);
    EXPECT_EQ (constrainer->getMaximumHeight(), 598);

    // A host asking for too large a window gets the largest allowed one.
    juce::Rectangle<int> bounds (0, 0, 4000, 1300);
    // The bounds are stretched from the bottom and right edges. The 10000 square area is far
    // larger than the request, so it is the constrainer's own maximum that cuts the size down.
    constrainer->checkBounds (bounds, editor.getBounds(), { 0, 0, 10000, 10000 }, false, false, true, true);
    EXPECT_EQ (bounds.getWidth(), 1900);
    EXPECT_EQ (bounds.getHeight(), 598);
}

TEST (EditorLayout, ToolbarButtonsScaleWithTheWindow)
{
    Processor processor;
    Editor editor (processor);
    // The arrays below run in step with this list, so a button added or moved in the toolbar needs
    // its entry at the same index in all three.
    const auto buttons = Access::buttons (editor);

    const char* ids[] = { "previous-preset", "next-preset", "preset-browser", "input-enable", "slot-a",
                          "slot-b", "copy", "paste", "more" };
    // No fixed text is expected for the preset button, because it shows the name of the current
    // preset.
    const char* texts[] = { "<", ">", nullptr, "IN", "A", "B", "COPY", "PASTE", "..." };
    const juce::Rectangle<int> at950[] = { { 7, 7, 21, 22 }, { 29, 7, 21, 22 }, { 51, 7, 221, 22 },
                                           { 277, 7, 21, 22 }, { 303, 7, 21, 22 }, { 325, 7, 21, 22 },
                                           { 351, 7, 39, 22 }, { 391, 7, 39, 22 }, { 928, 7, 21, 22 } };

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        SCOPED_TRACE (ids[i]);
        EXPECT_EQ (buttons[i]->getComponentID(), ids[i]);
        EXPECT_TRUE ((bool) buttons[i]->getProperties()["toolbar"]);
        EXPECT_TRUE (buttons[i]->isVisible());
        // Compares addresses: the buttons must share the editor's own look-and-feel object, not
        // merely one of the same type.
        EXPECT_EQ (&buttons[i]->getLookAndFeel(), &editor.getLookAndFeel());
        if (texts[i] != nullptr)
        {
            EXPECT_EQ (buttons[i]->getButtonText(), texts[i]);
        }
        EXPECT_EQ (buttons[i]->getBounds(), at950[i]);
    }

    // 1900 is exactly twice 950, so every rectangle doubles without rounding.
    resize (editor, 1900);
    for (size_t i = 0; i < buttons.size(); ++i)
        EXPECT_EQ (buttons[i]->getBounds(), at950[i] * 2);

    // At 713 each edge is rounded on its own: (7, 7, 21, 22) spans 5.25..21.02
    // by 5.25..21.77, giving x 5, width round(15.76) = 16, height round(16.51) = 17.
    resize (editor, 713);
    EXPECT_EQ (buttons[0]->getBounds(), juce::Rectangle<int> (5, 5, 16, 17));
    // The preset button's 51 to 272 becomes 38.28 to 204.14, which gives x 38 and a width of
    // 165.87, rounded to 166.
    EXPECT_EQ (buttons[2]->getBounds(), juce::Rectangle<int> (38, 5, 166, 17));
    EXPECT_EQ (buttons[8]->getBounds(), juce::Rectangle<int> (696, 5, 16, 17));
}

// The whole list is compared, so this also fails if an editor from elsewhere is still alive.
TEST (EditorLayout, OpenEditorsListsEveryEditorInConstructionOrder)
{
    Processor first, second, third;
    auto a = std::make_unique<Editor> (first);
    auto b = std::make_unique<Editor> (second);
    auto c = std::make_unique<Editor> (third);
    EXPECT_EQ (Editor::openEditors, (std::vector<Editor*> { a.get(), b.get(), c.get() }));

    // Removing the middle one first shows that the remaining editors keep their order.
    b.reset();
    EXPECT_EQ (Editor::openEditors, (std::vector<Editor*> { a.get(), c.get() }));
    a.reset();
    c.reset();
    EXPECT_TRUE (Editor::openEditors.empty());
}

TEST (EditorLayout, ToolbarBandAndSeparator)
{
    Processor processor;
    Editor editor (processor);
    const auto image = render (editor);
    // x 600 lies in the gap between the paste button, which ends at 430, and the last button at
    // 928, so these pixels show the bare band. The separator is two pixels high, rows 34 and 35.
    EXPECT_EQ (image.getPixelAt (600, 20), juce::Colour (0xff545454));
    EXPECT_EQ (image.getPixelAt (600, 34), juce::Colour (0xff171717));
    EXPECT_EQ (image.getPixelAt (600, 35), juce::Colour (0xff171717));
    EXPECT_NE (image.getPixelAt (600, 36), juce::Colour (0xff171717));
    // The backdrop behind the preset name is darker than the band.
    EXPECT_LT (image.getPixelAt (150, 18).getBrightness(), juce::Colour (0xff545454).getBrightness());
}

// A well-formed file with width 1234 opens at 1234, as the first test shows. Here that width is
// wrapped in input the reader must refuse, so 950 means the whole file was turned down and not
// just partly read.
TEST (EditorLayout, HostileSettingsFileOpensAtTheDefaultWidth)
{
    // In turn: nesting too deep, tags never closed, a broken UTF-8 sequence in an unfinished
    // attribute, a valid document padded past the size limit, a width hidden in an entity, and a
    // DOCTYPE with no entities at all, which is refused on its own account.
    const std::string cases[] = {
        hostile::nested ("<QX5TUI width=\"1234\">", hostile::stackBreakingDepth, "</QX5TUI>"),
        hostile::unclosed ("<QX5TUI width=\"1234\">", 21000),
        "<QX5TUI width=\"1234\" x=\"\xED\x69",
        "<QX5TUI width=\"1234\"/>" + std::string ((size_t) XmlInput::fileSizeLimit, ' '),
        "<!DOCTYPE QX5TUI [<!ENTITY w \"1234\">]><QX5TUI width=\"&w;\"/>",
        "<!DOCTYPE QX5TUI><QX5TUI width=\"1234\"/>",
    };

    auto file = Editor::getUiSettingsFile();
    file.getParentDirectory().createDirectory();
    for (const auto& bytes : cases)
    {
        // Written as raw bytes rather than through writeSettings, so that the malformed UTF-8
        // reaches the disk unchanged.
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        Processor processor;
        Editor editor (processor);
        // Some of these inputs are huge, so a failure prints only their first 40 bytes.
        EXPECT_EQ (editor.getWidth(), 950) << bytes.substr (0, 40);
    }

    Editor::getUiSettingsFile().deleteFile();
}
