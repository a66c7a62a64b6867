/*
 * Shows a small borderless window with a logo, credit and version text that the user can drag by
 * its background. The panel paints everything and owns the cross button; a click there travels
 * through onClose to the window, which hides itself instead of being deleted, so the same window
 * can be shown again later. Escape and a close request from the system end in the same setVisible
 * (false).
 */
#include "editor/AboutWindow.h"
#include "editor/Fonts.h"

#if QX_HAS_ASSETS
 #include "BinaryData.h"
#endif

const char* const aboutCreditText = "QX Studio Audio Team";

namespace
{
    const juce::String typeface { "Microsoft YaHei UI" };

    juce::Image loadLogo()
    {
       #if QX_HAS_ASSETS
        int size = 0;
        // getNamedResource returns null for a name it does not know; the empty image returned
        // below then makes paint() leave the logo out. ImageCache lets repeated paints reuse the
        // decoded picture while it stays cached.
        if (const auto* data = BinaryData::getNamedResource ("logo_png", size))
            return juce::ImageCache::getFromMemory (data, size);
       #endif
        return {};
    }

    juce::Font plainFont (float height) { return Fonts::make (typeface, height, juce::Font::plain); }
}

AboutPanel::CloseButton::CloseButton() : juce::Button ("Close")
{
    setTitle ("Close");
}

void AboutPanel::CloseButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    if (highlighted || down)
    {
        g.setColour (juce::Colour (down ? 0xffacacacu : 0xffc3c3c3u));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    }

    g.setColour (juce::Colour (highlighted ? 0xff222222u : 0xff676767u));
    // The cross is centred on 13, 13, the middle of the 26 x 26 bounds that resized() gives the
    // button.
    g.drawLine (9.0f, 9.0f, 17.0f, 17.0f, 1.3f);
    g.drawLine (17.0f, 9.0f, 9.0f, 17.0f, 1.3f);
}

AboutPanel::AboutPanel()
{
    setSize (380, 266);
    setComponentID ("about-content");

    closeButton.setComponentID ("close-about");
    closeButton.onClick = [this] {
        // Calling an empty std::function throws, so a panel without a handler must ignore the
        // click.
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);
}

AboutPanel::~AboutPanel() = default;

void AboutPanel::mouseDown (const juce::MouseEvent& event)
{
    // Positions are taken relative to the window because the window, not the panel, is what moves.
    if (auto* window = getTopLevelComponent())
        dragger.startDraggingComponent (window, event.getEventRelativeTo (window));
}

void AboutPanel::mouseDrag (const juce::MouseEvent& event)
{
    if (auto* window = getTopLevelComponent())
        dragger.dragComponent (window, event.getEventRelativeTo (window), nullptr);
}

void AboutPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffdededeu), 0.0f, 0.0f,
                                             juce::Colour (0xffc1c1c1u), 0.0f, (float) getHeight(), false));
    g.fillAll();

    g.setColour (juce::Colour (0xff858585u));
    g.drawRect (bounds, 1);
    g.setColour (juce::Colour (0xffeeeeeeu));
    g.drawRect (bounds.reduced (1), 1);

    const auto logo = loadLogo();
    if (logo.isValid())
        g.drawImageWithin (logo, 55, 36, 270, 94, juce::RectanglePlacement::centred);

    // A dark line directly above a light one reads as an engraved groove.
    g.setColour (juce::Colour (0xffababab));
    g.fillRect (70, 149, 240, 1);
    g.setColour (juce::Colour (0xffe3e3e3));
    g.fillRect (70, 150, 240, 1);

    g.setColour (juce::Colour (0xff292929u));
    g.setFont (plainFont (15.0f));
    // juce::String expects ASCII in a plain char literal, so the Chinese label has to go through
    // CharPointer_UTF8.
    g.drawText (juce::String (juce::CharPointer_UTF8 ("制作人：")) + aboutCreditText,
                juce::Rectangle<int> (15, 165, 350, 26), juce::Justification::centred, true);

    g.setColour (juce::Colour (0xff595959u));
    g.setFont (plainFont (12.0f));
    g.drawText (juce::String (juce::CharPointer_UTF8 ("版本号：")) + QX_VERSION_STRING,
                juce::Rectangle<int> (15, 202, 350, 20), juce::Justification::centred, true);
    g.drawText (juce::String (juce::CharPointer_UTF8 ("制作日期：")) + "2026-11-22",
                juce::Rectangle<int> (15, 226, 350, 20), juce::Justification::centred, true);
}

void AboutPanel::resized()
{
    closeButton.setBounds (getWidth() - 35, 9, 26, 26);
}

AboutWindow::AboutWindow()
    : juce::DocumentWindow ("QX Studio | QX-5T", juce::Colour (0xffcececeu), 0, true)
{
    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);
    setResizable (false, false);

    auto panel = std::make_unique<AboutPanel>();
    panel->onClose = [this] { setVisible (false); };
    // With no title bar and no border, fitting the window to its content gives exactly the panel's
    // 380 x 266. The window owns the panel from here on.
    setContentOwned (panel.release(), true);

    setWantsKeyboardFocus (true);
}

bool AboutWindow::keyPressed (const juce::KeyPress& key)
{
    // Escape combined with a modifier is not handled; returning false lets the key travel on.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().isAnyModifierKeyDown())
    {
        setVisible (false);
        return true;
    }

    return false;
}

juce::BorderSize<int> AboutWindow::getBorderThickness()
{
    return {};
}

// DocumentWindow calls this on a close request from the system.
void AboutWindow::closeButtonPressed()
{
    setVisible (false);
}
