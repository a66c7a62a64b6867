#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// Real mouse input, as a user gives it: through the window system, to
// whatever window is under the pointer (the plug-in's own windows included,
// which live in the plug-in's copy of the framework and which this host
// cannot reach as components). X11 through its test extension on Linux,
// SendInput on Windows.
namespace ScreenInput
{
    // A left click at a point on the screen, in pixels; false with an error
    // text when the window system takes no input.
    bool leftClick (juce::Point<int> screenPosition, juce::String& error);

    // The screen area inside the shown top-level window of this title.
    std::optional<juce::Rectangle<int>> findWindow (const juce::String& title);

    // How many levels of shown windows lie under a point below the native
    // window `ancestor` (0: the ancestor itself is the deepest there), or -1
    // when the point is not over it. A plug-in's view embedded in a host's
    // window is there once this reaches the view's own window.
    int windowLevelsAt (void* ancestor, juce::Point<int> screenPosition);
}
