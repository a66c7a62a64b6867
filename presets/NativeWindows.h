#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// What only the window system knows: where every program's top-level windows
// are stacked, and where a window embedded in another program's window really
// is on the screen. The framework knows only this process's windows, and keeps
// the screen position of an embedded window only from its last own move.
namespace NativeWindows
{
    // Whether a top-level window of any program lies above `window`'s own
    // top-level window and reaches more than `margin` logical pixels into its
    // area. Windows kept above all others (docks, always-on-top windows) do not
    // count: raising cannot bring `window` over them. Empty where the window
    // system cannot be asked (no native window, or no such platform layer).
    std::optional<bool> isCoveredByAnotherWindow (juce::Component& window, int margin);

    // Brings a desktop window up over every other ordinary window, restored
    // when minimised, and gives it the keyboard focus. Besides the framework's
    // activation it asks the window system to restack it: some window
    // managers only focus a window they are asked to activate.
    void bringToFront (juce::Component& window);

    // The component's bounds on the screen in logical pixels. Where its native
    // window is embedded in another program's window, the framework's
    // getScreenBounds can be stale, so the window's position is read from the
    // window system now; elsewhere it is the framework's.
    juce::Rectangle<int> screenBoundsOf (const juce::Component& component);

    // The platform layer under the two, in the native window's physical pixels
    // (one source file per window system).
    namespace Platform
    {
        // The top-left of the peer's native window on the screen when it is
        // embedded in another program's window; empty for a top-level window,
        // whose position the framework keeps up to date itself.
        std::optional<juce::Point<int>> embeddedOrigin (juce::ComponentPeer& peer);
        std::optional<bool> isCoveredByAnotherWindow (juce::ComponentPeer& peer, int margin);
        void raise (juce::ComponentPeer& peer);
    }
}
