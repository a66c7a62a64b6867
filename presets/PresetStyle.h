#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace PresetUI
{
// Look-and-feel of the editor's toolbar and of the preset panel: a dark scheme
// for menus, text editors, lists and scroll bars, and buttons drawn from the
// embedded toolbar images. Buttons are told apart by component ID and by the
// component property "toolbar".
class Style : public juce::LookAndFeel_V4
{
public:
    Style();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;
    juce::Font getPopupMenuFont() override;

    // Draws image three-slice into area: 4-pixel source caps stretched to cap
    // units at each end, the rest stretched over the middle.
    static void drawThreeSlice (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, int cap);

    // The end-cap width of a toolbar button this many pixels high.
    static int toolbarCapWidth (int buttonHeight);

    // The toolbar image of that resource name, decoded once through the image cache.
    static juce::Image getToolbarImage (const char* resourceName);
};
} // namespace PresetUI
