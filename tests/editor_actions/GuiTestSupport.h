#pragma once

#include "tests/presets/ScratchFolders.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
    inline void PrintTo (const String& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
    inline void PrintTo (Point<int> p, std::ostream* os) { *os << p.toString(); }
    inline void PrintTo (const StringArray& texts, std::ostream* os) { *os << "[" << texts.joinIntoString (" | ").toStdString() << "]"; }
}

// Lets queued messages (asynchronous alerts, repaints) run.
inline void pumpMessages (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Lets messages run until the condition holds or about two seconds have passed:
// the window manager maps, stacks and focuses windows a moment after the call.
template <typename Condition>
bool waitUntil (Condition&& condition)
{
    for (int wait = 0; wait < 100 && ! condition(); ++wait)
        pumpMessages (20);
    return condition();
}

// The warning boxes on screen, each as "title: message".
inline juce::StringArray openAlerts()
{
    pumpMessages();
    juce::StringArray alerts;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            if (alert->isVisible())
                alerts.add (alert->getName() + ": " + alert->getDescription().fromFirstOccurrenceOf (". ", false, false));

    return alerts;
}

inline void dismissAlerts()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            alert->exitModalState (0);

    pumpMessages();
}

class GuiTest : public ScratchFolders
{
protected:
    void TearDown() override
    {
        dismissAlerts();
        ScratchFolders::TearDown();
    }
};

// Feeds one mouse event to a desktop window through its peer, as the window
// system would, so drags, hovers and clicks take the framework's real paths.
inline void sendMouse (juce::Component& window, juce::Point<float> positionInWindow, bool buttonDown)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    // Window drags read the pointer's real position, so move it there too.
    juce::Desktop::setMousePosition (window.localPointToGlobal (positionInWindow).roundToInt());
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, positionInWindow,
                            buttonDown ? juce::ModifierKeys().withFlags (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
}

// Presses at `from`, drags by `by` and releases, all in window coordinates.
inline void dragWindowContent (juce::Component& window, juce::Point<float> from, juce::Point<float> by)
{
    sendMouse (window, from, false);
    sendMouse (window, from, true);
    sendMouse (window, from + by, true);
    sendMouse (window, from + by, false);
}

// Feeds key presses to a desktop window through its peer, as the window system
// does: each goes to whatever holds the keyboard focus, so typing only lands in
// a text field that really has it.
inline void pressKey (juce::Component& window, const juce::KeyPress& key)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (key);
    pumpMessages (10);
}

inline void typeText (juce::Component& window, const juce::String& text)
{
    for (auto c : text)
        pressKey (window, juce::KeyPress ((int) c, juce::ModifierKeys(), c));
}

// Waits until a dialog's first field has the keyboard focus. A window of
// another program (a test running beside this one) may take the focus first;
// the user then brings the dialog back to the front, and its window hands the
// focus to that field again.
inline bool waitForFieldFocus (juce::Component& dialog, juce::Component& field)
{
    const auto focused = [&field] { return juce::Component::getCurrentlyFocusedComponent() == &field; };
    if (waitUntil (focused))
        return true;
    dialog.toFront (true);
    return waitUntil (focused);
}

// A click in the middle of a component of a desktop window. Buttons check that
// the pointer itself is over them, so the click waits until the window system
// has moved it there.
inline void clickOn (juce::Component& window, juce::Component& target)
{
    const auto centre = window.getLocalPoint (&target, target.getLocalBounds().getCentre());
    sendMouse (window, centre.toFloat(), false);
    const auto onScreen = window.localPointToGlobal (centre);
    waitUntil ([onScreen] { return juce::Desktop::getMousePosition() == onScreen; });
    sendMouse (window, centre.toFloat(), true);
    sendMouse (window, centre.toFloat(), false);
    pumpMessages();
}

// Brings a desktop window to the front with the pointer over it, as the user's
// would be, and waits until the window manager has focused it: its focus
// events then arrive before the test clicks or types.
inline void bringToFront (juce::Component& window)
{
    window.toFront (true);
    juce::Desktop::setMousePosition (window.getScreenBounds().getCentre());
    waitUntil ([&window] { return window.getPeer() != nullptr && window.getPeer()->isFocused(); });
    pumpMessages (100);
}

// A preset panel in its borderless window on the desktop, as the editor shows it.
inline void showInBorderlessWindow (juce::DocumentWindow& window, juce::Component& content)
{
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (0);
    window.setContentNonOwned (&content, true);
    window.setTopLeftPosition (400, 300);
    window.setVisible (true);
    bringToFront (window);
}
