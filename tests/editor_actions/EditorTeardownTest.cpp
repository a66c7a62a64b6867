// A host may release the plug-in before it closes the editor: the editor then
// outlives its processor and must touch nothing of it (the address-sanitizer
// pass sees any such read), whatever was open at the time.
#include "editor/AboutWindow.h"
#include "editor/Editor.h"
#include "processor/Processor.h"
#include "tests/editor_actions/GuiTestSupport.h"

namespace
{
int shownWindows (const juce::String& name)
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c->isVisible() && c->getName() == name)
            ++count;
    return count;
}

int shownAboutWindows()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* about = dynamic_cast<AboutWindow*> (desktop.getComponent (i)); about != nullptr && about->isVisible())
            ++count;
    return count;
}
} // namespace

class EditorTeardownTest : public GuiTest
{
};

TEST_F (EditorTeardownTest, AnEditorThatOutlivesItsProcessorTouchesNothingOfIt)
{
    auto processor = std::make_unique<Processor>();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    auto* window = dynamic_cast<Editor*> (editor.get());
    ASSERT_NE (window, nullptr);
    window->setTopLeftPosition (900, 300);
    window->addToDesktop (0);
    window->setVisible (true);
    pumpMessages();

    // Open what holds the processor: the preset window (its panel polls it at
    // 15 Hz) with its save dialog, the About window and the "..." menu.
    window->togglePresetWindow();
    window->showAboutWindow();
    window->showMoreMenu();
    pumpMessages (100);
    ASSERT_EQ (shownWindows ("QX-5T Presets"), 1);
    ASSERT_EQ (shownAboutWindows(), 1);
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* panelWindow = dynamic_cast<juce::DocumentWindow*> (desktop.getComponent (i));
            panelWindow != nullptr && panelWindow->getName() == "QX-5T Presets")
            for (auto* child : panelWindow->getContentComponent()->getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "SAVE")
                    button->triggerClick();
    pumpMessages (100);
    ASSERT_EQ (shownWindows (juce::String (juce::CharPointer_UTF8 ("保存预设"))), 1);

    processor.reset();
    EXPECT_EQ (shownWindows ("QX-5T Presets"), 0);
    EXPECT_EQ (shownAboutWindows(), 0);
    EXPECT_EQ (shownWindows (juce::String (juce::CharPointer_UTF8 ("保存预设"))), 0);

    // A second of the editor's and the panel's timers, had they stayed.
    pumpMessages (1000);

    // What the user can still do to the window: click the toolbar and the
    // panel, turn the wheel; and the menu that was open picks an item.
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            EXPECT_FALSE (button->isEnabled()) << button->getComponentID();
            button->triggerClick();
        }
    const float scale = (float) window->getWidth() / 950.0f;
    for (const juce::Point<float> logical : { juce::Point<float> (800.0f, 36.0f + 160.0f), { 678.0f, 36.0f + 154.0f } })
    {
        sendMouse (*window, logical * scale, true);
        sendMouse (*window, logical * scale, false);
    }
    window->getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, juce::Point<float> (678.0f, 190.0f) * scale,
                                         juce::Time::currentTimeMillis(), juce::MouseWheelDetails { 0.0f, 0.25f, false, false, false });
    window->handleMoreMenuResult (4);
    window->repaint();
    pumpMessages (100);
    (void) window->createComponentSnapshot (window->getLocalBounds());

    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (100);
    editor.reset();
    pumpMessages();
}
