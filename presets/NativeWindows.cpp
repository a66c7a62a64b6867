#include "presets/NativeWindows.h"

std::optional<bool> NativeWindows::isCoveredByAnotherWindow (juce::Component& window, int margin)
{
    auto* peer = window.getTopLevelComponent()->getPeer();
    if (peer == nullptr)
        return std::nullopt;
    return Platform::isCoveredByAnotherWindow (*peer, juce::roundToInt (margin * peer->getPlatformScaleFactor()));
}

void NativeWindows::bringToFront (juce::Component& window)
{
    window.setVisible (true);
    if (auto* peer = window.getPeer(); peer != nullptr && peer->isMinimised())
        peer->setMinimised (false);
    // Raised first without activation, which every platform allows; activating
    // it may be refused while another application holds the foreground.
    window.toFront (false);
    if (auto* peer = window.getPeer())
        Platform::raise (*peer);
    window.toFront (true);
}

juce::Rectangle<int> NativeWindows::screenBoundsOf (const juce::Component& component)
{
    const auto* top = component.getTopLevelComponent();
    auto* peer = top->getPeer();
    const auto origin = peer != nullptr ? Platform::embeddedOrigin (*peer) : std::nullopt;
    if (! origin.has_value())
        return component.getScreenBounds();

    const auto topLeft = juce::Desktop::getInstance().getDisplays().physicalToLogical (*origin);
    return top->getLocalArea (&component, component.getLocalBounds()) + topLeft;
}

void NativeWindows::keepPointerEventsComing (juce::Component& embedded)
{
    auto& desktop = juce::Desktop::getInstance();
    if (! embedded.isShowing())
        return;

    // First what costs nothing: another of the framework's windows above this
    // one where it takes this one to be.
    const auto area = embedded.getScreenBounds();
    juce::Array<juce::Component*> above;
    for (int i = desktop.getNumComponents(); --i >= 0 && desktop.getComponent (i) != &embedded;)
        if (auto* other = desktop.getComponent (i); other->isShowing() && other->getScreenBounds().intersects (area))
            above.add (other);
    if (above.isEmpty())
        return;

    auto* peer = embedded.getPeer();
    const auto physicalPointer = Platform::pointerOnScreen();
    if (peer == nullptr || ! physicalPointer.has_value() || ! Platform::embeddedOrigin (*peer).has_value())
        return;
    const auto pointer = desktop.getDisplays().physicalToLogical (*physicalPointer);
    if (! screenBoundsOf (embedded).contains (pointer))
        return;

    // Only one that the framework places under the pointer where it is not
    // (another embedded window) takes this one's events; one really there (a
    // dialog over the editor) keeps them.
    for (auto* other : above)
        if (other->getScreenBounds().contains (pointer))
        {
            // Only the framework's order changes: its toFront would also ask
            // the window manager to activate a window it does not manage.
            if (! screenBoundsOf (*other).contains (pointer))
                peer->handleBroughtToFront();
            return;
        }
}

#if ! (JUCE_LINUX || JUCE_BSD || JUCE_WINDOWS)
std::optional<juce::Point<int>> NativeWindows::Platform::embeddedOrigin (juce::ComponentPeer&) { return std::nullopt; }
std::optional<bool> NativeWindows::Platform::isCoveredByAnotherWindow (juce::ComponentPeer&, int) { return std::nullopt; }
void NativeWindows::Platform::raise (juce::ComponentPeer&) {}
std::optional<juce::Point<int>> NativeWindows::Platform::pointerOnScreen() { return std::nullopt; }
#endif
