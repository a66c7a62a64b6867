#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The borderless desktop window that shows the preset panel beside the editor.
// The editor configures and owns it; the panel is not owned by the window.
class PresetWindow : public juce::DocumentWindow
{
public:
    PresetWindow() : juce::DocumentWindow ("QX-5T Presets", juce::Colour (0xff505050u), 0, true) {}

    juce::BorderSize<int> getBorderThickness() override { return {}; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetWindow)
};

// Where the preset window goes for an editor at `anchor` (screen bounds): to
// its left with a 6-pixel gap, or to its right when only that side fits, then
// kept within the display's user area when there is one.
juce::Rectangle<int> placePresetWindow (juce::Rectangle<int> anchor, juce::Point<int> panelSize,
                                        std::optional<juce::Rectangle<int>> userArea);

// Whether a desktop window is showing, not minimised, and not covered by a
// window of any program (as the window system tells; where it cannot, as the
// framework sees this process's own windows).
bool isInFrontOnScreen (juce::Component& window);
