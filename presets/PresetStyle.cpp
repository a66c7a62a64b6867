#include "presets/PresetStyle.h"

#include "editor/Fonts.h"
#include "editor/NamedResources.h"

namespace PresetUI
{
namespace
{
bool isToolbarButton (const juce::Component& c)
{
    // A component without the property counts as a panel button.
    return (bool) c.getProperties().getWithDefault ("toolbar", false);
}

const char* backgroundImageName (const juce::String& id, bool lit)
{
    // Slot A with slot B, and copy with paste, form pairs that take the left and right images;
    // every other ID takes the plain one.
    if (id == "slot-a" || id == "copy")
        return lit ? "btn_header_bg_l_highlight_png" : "btn_header_bg_l_png";
    if (id == "slot-b" || id == "paste")
        return lit ? "btn_header_bg_r_highlight_png" : "btn_header_bg_r_png";
    return lit ? "btn_header_bg_highlight_png" : "btn_header_bg_png";
}

void drawIcon (juce::Graphics& g, const char* resourceName, juce::Rectangle<float> area)
{
    // The final false keeps the image's own colours, so the text colour set beforehand does not
    // tint an icon.
    g.drawImage (Style::getToolbarImage (resourceName), area, juce::RectanglePlacement::stretchToFit, false);
}
} // namespace

Style::Style()
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff1c1c19));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffeeeeee));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xffcccccc));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff4c4c47));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff222222));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xffeeeeee));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff181818));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff969fa2));
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff222222));
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff646464));
    setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xff292929));

    Fonts::setDefaultTypeface (*this);
}

juce::Image Style::getToolbarImage (const char* resourceName)
{
    int size = 0;
    const char* data = getNamedResource (resourceName, size);
    // The null image returned here makes drawThreeSlice draw nothing.
    if (data == nullptr || size <= 0)
        return {};
    // The cache recognises an image by its data address, so a resource must stay at one address to
    // be decoded once.
    return juce::ImageCache::getFromMemory (data, size);
}

// A height of 22 gives 2 and 44 gives 4; a height of 5 would round to 0, so the minimum keeps a
// cap of 1.
int Style::toolbarCapWidth (int buttonHeight)
{
    // buttonHeight / 11 is never exactly halfway between two integers.
    return juce::jmax (1, juce::roundToInt ((double) buttonHeight / 11.0));
}

void Style::drawThreeSlice (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, int cap)
{
    if (! image.isValid())
        return;

    const int w = image.getWidth(), h = image.getHeight();
    const int x = area.getX(), y = area.getY(), aw = area.getWidth(), ah = area.getHeight();
    // With an area 60 wide and cap 2, the slices are 2, 56 and 2 wide and meet without a gap.
    g.drawImage (image, x, y, cap, ah, 0, 0, 4, h, false);
    g.drawImage (image, x + cap, y, aw - 2 * cap, ah, 4, 0, w - 8, h, false);
    g.drawImage (image, x + aw - cap, y, cap, ah, w - 4, 0, 4, h, false);
}

// The colour argument is ignored, so a button's own colour settings do not change its background.
void Style::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                  bool highlighted, bool down)
{
    const auto id = button.getComponentID();

    if (id == "close-presets")
        return;

    if (isToolbarButton (button))
    {
        // These four show only the icon or text from drawButtonText.
        if (id == "previous-preset" || id == "next-preset" || id == "more" || id == "preset-browser")
            return;

        drawThreeSlice (g, getToolbarImage (backgroundImageName (id, highlighted || down)),
                        button.getLocalBounds(), toolbarCapWidth (button.getHeight()));
        return;
    }

    // Pressed wins over hovered, as a pressed button is usually both.
    g.setColour (down ? juce::Colour (0xff282828) : highlighted ? juce::Colour (0xff5a5a5a) : juce::Colour (0xff484848));
    g.fillRect (button.getLocalBounds());
    g.setColour (juce::Colour (0xff656565));
    g.drawRect (button.getLocalBounds(), 1);
}

void Style::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto id = button.getComponentID();

    if (id == "close-presets")
    {
        g.setColour (juce::Colour (0xffb4c4cb));
        g.drawLine (6.0f, 5.0f, 15.0f, 14.0f, 1.4f);
        g.drawLine (15.0f, 5.0f, 6.0f, 14.0f, 1.4f);
        return;
    }

    if (isToolbarButton (button))
    {
        // Laid out in units of a 22-unit-high frame.
        const float s = (float) button.getHeight() / 22.0f;
        if (s <= 0.0f)
            return;

        g.addTransform (juce::AffineTransform::scale (s));
        const float lw = (float) button.getWidth() / s;

        g.setColour (! button.isEnabled() ? juce::Colour (0xff777777)
                     : button.getToggleState() ? juce::Colour (0xffd2ad4e)
                                               : juce::Colour (0xffd9dfe0));

        if (id == "previous-preset" || id == "next-preset")
            drawIcon (g, id == "previous-preset" ? "icon_prev_png" : "icon_next_png", { (lw - 8.0f) * 0.5f, 5.0f, 8.0f, 12.0f });
        else if (id == "more")
            drawIcon (g, "icon_more_png", { (lw - 14.0f) * 0.5f, 9.0f, 14.0f, 4.0f });
        else if (id == "preset-browser")
        {
            g.setFont (Fonts::forText (button.getButtonText(), "Arial", 9.0f, juce::Font::italic));
            g.drawText (button.getButtonText(), juce::Rectangle<int> (4, 0, (int) lw - 12, 22),
                        juce::Justification::centred, true);
            drawIcon (g, "dropdown_arrow_png", { lw - 9.0f, 13.0f, 7.0f, 7.0f });
        }
        else
        {
            g.setFont (Fonts::make ("Arial", 9.0f, juce::Font::bold));
            g.drawText (button.getButtonText(), juce::Rectangle<int> (0, 0, (int) lw, 22),
                        juce::Justification::centred, true);
        }
        return;
    }

    g.setFont (Fonts::make ("Arial", 10.0f, juce::Font::bold));
    g.setColour (! button.isEnabled() ? juce::Colour (0xff777777)
                 : button.getToggleState() ? juce::Colour (0xffd4b259)
                                           : juce::Colour (0xffededed));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

void Style::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    // The box is centred at y = 15, level with the label when the button is 30 high.
    const juce::Rectangle<float> box (3.0f, 8.0f, 14.0f, 14.0f);
    g.setColour (juce::Colour (0xff252525));
    g.fillRect (box);

    const auto lineColour = highlighted ? juce::Colour (0xffd4dddd) : juce::Colour (0xff9aa3a5);
    g.setColour (lineColour);
    g.drawRect (box, 1.0f);

    if (button.getToggleState())
    {
        juce::Path tick;
        tick.startNewSubPath (6.0f, 15.0f);
        tick.lineTo (9.0f, 18.0f);
        tick.lineTo (15.0f, 11.0f);
        g.strokePath (tick, juce::PathStrokeType (1.8f));
    }

    g.setFont (Fonts::make ("Microsoft YaHei UI", 12.0f, juce::Font::plain));
    g.setColour (juce::Colour (0xffeeeeee));
    // The label starts 8 pixels right of the box, whose edge is at 17.
    g.drawText (button.getButtonText(), juce::Rectangle<int> (25, 0, button.getWidth() - 25, button.getHeight()),
                juce::Justification::centredLeft, true);
}

juce::Font Style::getPopupMenuFont()
{
    // The base class also measures menu items with this font.
    return Fonts::make ("Arial", 9.0f, juce::Font::bold);
}
} // namespace PresetUI
