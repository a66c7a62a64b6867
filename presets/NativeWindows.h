#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// What only the window system knows: where every program's top-level windows
// are stacked, and where a window embedded in another program's window really
// is on the screen. The framework knows only this process's windows, and takes
// an embedded window's screen position only from its own events (a move of
// it, the pointer coming in, a click), not from its host window's moves.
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

    // The framework (JUCE 7 on X11) keeps one screen position for all of a
    // process's embedded windows: their parents' position as last read for any
    // of them. Two editors embedded at once then seem to lie at one place, and
    // the one lower in the framework's order of its windows gets no mouse
    // events there. Called on each timer tick: while the pointer is over this
    // embedded window and the framework takes another embedded window above it
    // to be there too, this one goes to the front of that order.
    void keepPointerEventsComing (juce::Component& embedded);

    // The platform layer under these, in the native window's physical pixels
    // (one source file per window system).
    namespace Platform
    {
        // The top-left of the peer's native window on the screen when it is
        // embedded in another program's window; empty for a top-level window,
        // whose position the framework keeps up to date itself.
        std::optional<juce::Point<int>> embeddedOrigin (juce::ComponentPeer& peer);
        std::optional<bool> isCoveredByAnotherWindow (juce::ComponentPeer& peer, int margin);
        void raise (juce::ComponentPeer& peer);
        // Where the pointer is, asked without touching the framework's own
        // connection to the window system; empty where that is no concern.
        std::optional<juce::Point<int>> pointerOnScreen();
    }
}
