/*
 * Opens a real About window and sends it key presses, clicks, drags and close requests, then reads
 * back its visibility, position and pixels. The fixture builds a new window for each test once the
 * base fixture is ready, and destroys it before the base is torn down. Closing is expected to hide
 * the window and keep its content, so that the same window can be shown again.
 */
#include "editor/AboutWindow.h"
#include "tests/editor_actions/GuiTestSupport.h"

class AboutWindowTest : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        window = std::make_unique<AboutWindow>();
        window->setTopLeftPosition (300, 200);
        window->setVisible (true);
        pumpMessages();
        panel = window->getContentComponent();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use panel
        // without checking it.
        ASSERT_NE (panel, nullptr);
    }

    void TearDown() override
    {
        window.reset();
        GuiTest::TearDown();
    }

    juce::Component* findChild (const juce::String& id) const { return panel->findChildWithID (id); }

    std::unique_ptr<AboutWindow> window;
    // Not owned here; it is the window's content component and must not be used after the window
    // is reset.
    juce::Component* panel = nullptr;
};

TEST_F (AboutWindowTest, BorderlessWindowFitsItsPanel)
{
    EXPECT_EQ (window->getName(), "QX Studio | QX-5T");
    EXPECT_EQ (window->getWidth(), 380);
    EXPECT_EQ (window->getHeight(), 266);
    EXPECT_EQ (panel->getComponentID(), "about-content");
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 380, 266));

    auto* close = findChild ("close-about");
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (345, 9, 26, 26));
    EXPECT_EQ (close->getTitle(), "Close");
}

TEST_F (AboutWindowTest, EscapeWithoutModifiersHidesTheWindow)
{
    struct Case { juce::KeyPress key; bool used; };
    const Case cases[] = {
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0), false },
        { juce::KeyPress ('a'), false },
        { juce::KeyPress (juce::KeyPress::escapeKey), true },
    };

    for (const auto& c : cases)
    {
        // Shown again for each case, so that one key's effect does not carry over to the next.
        window->setVisible (true);
        EXPECT_EQ (window->keyPressed (c.key), c.used) << c.key.getTextDescription();
        EXPECT_EQ (window->isVisible(), ! c.used) << c.key.getTextDescription();
    }
}

TEST_F (AboutWindowTest, CloseButtonAndCloseRequestOnlyHide)
{
    auto* close = dynamic_cast<juce::Button*> (findChild ("close-about"));
    ASSERT_NE (close, nullptr);
    // triggerClick only posts the click, so it takes effect while the messages are pumped.
    close->triggerClick();
    pumpMessages();
    EXPECT_FALSE (window->isVisible());

    window->setVisible (true);
    // Called directly, this path needs no pumping before the check.
    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());
    EXPECT_NE (window->getContentComponent(), nullptr) << "the content survives for the next show";
}

TEST_F (AboutWindowTest, DraggingThePanelMovesTheWindow)
{
    const auto start = window->getPosition();
    // A drag that starts at (100, 200) and covers (40, 25) must move the window by just that
    // distance.
    dragWindowContent (*window, { 100.0f, 200.0f }, { 40.0f, 25.0f });
    EXPECT_EQ (window->getPosition(), start + juce::Point<int> (40, 25));
}

TEST_F (AboutWindowTest, CloseButtonPaintsHoverAndPressStates)
{
    auto* close = dynamic_cast<AboutPanel::CloseButton*> (findChild ("close-about"));
    ASSERT_NE (close, nullptr);

    // Paints straight into a transparent image, so the flags stand in for the mouse and an
    // unpainted pixel keeps alpha 0.
    const auto render = [&] (bool highlighted, bool down) {
        juce::Image image (juce::Image::ARGB, 26, 26, true);
        juce::Graphics g (image);
        close->paintButton (g, highlighted, down);
        return image;
    };

    // The corner shows the background, the centre the X.
    EXPECT_EQ (render (false, false).getPixelAt (2, 13).getAlpha(), 0);
    EXPECT_EQ (render (true, false).getPixelAt (2, 13), juce::Colour (0xffc3c3c3u));
    EXPECT_EQ (render (true, true).getPixelAt (2, 13), juce::Colour (0xffacacacu));
    EXPECT_LT (render (true, false).getPixelAt (13, 13).getBrightness(), render (false, false).getPixelAt (13, 13).getBrightness())
        << "hovering darkens the X";
}
