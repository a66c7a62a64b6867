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

#if ! (JUCE_LINUX || JUCE_BSD || JUCE_WINDOWS)
std::optional<juce::Point<int>> NativeWindows::Platform::embeddedOrigin (juce::ComponentPeer&) { return std::nullopt; }
std::optional<bool> NativeWindows::Platform::isCoveredByAnotherWindow (juce::ComponentPeer&, int) { return std::nullopt; }
void NativeWindows::Platform::raise (juce::ComponentPeer&) {}
#endif
