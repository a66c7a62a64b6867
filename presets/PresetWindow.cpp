#include "presets/PresetWindow.h"
#include "presets/NativeWindows.h"

namespace
{
    constexpr int presetWindowGap = 6;
    // A neighbour's frame border or shadow reaching a few pixels over the
    // window's edge leaves it in view: only a cover further in counts.
    constexpr int coverMargin = 8;
}

juce::Rectangle<int> placePresetWindow (juce::Rectangle<int> anchor, juce::Point<int> panelSize,
                                        std::optional<juce::Rectangle<int>> userArea)
{
    // To the left of the editor with a gap, top edges aligned, kept on screen.
    const int pw = panelSize.x, ph = panelSize.y;
    juce::Rectangle<int> bounds (anchor.getX() - pw - presetWindowGap, anchor.getY(), pw, ph);

    if (! userArea.has_value())
        return bounds;

    const auto& u = *userArea;
    int x = bounds.getX(), y = bounds.getY();

    // No room on the left: go to the right of the editor when it fits there.
    if (x < u.getX() && anchor.getRight() + presetWindowGap + pw <= u.getRight())
        x = anchor.getRight() + presetWindowGap;

    x = x < u.getX() ? u.getX() : juce::jmin (x, u.getX() + juce::jmax (0, u.getWidth() - pw));
    y = y < u.getY() ? u.getY() : juce::jmin (y, u.getY() + juce::jmax (0, u.getHeight() - ph));
    return { x, y, juce::jmin (pw, u.getWidth()), juce::jmin (ph, u.getHeight()) };
}

bool isInFrontOnScreen (juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr || ! window.isShowing() || peer->isMinimised())
        return false;

    // The window system knows every program's windows, the framework only
    // this process's.
    if (const auto covered = NativeWindows::isCoveredByAnotherWindow (window, coverMargin))
        return ! *covered;

    // The foremost of the process's desktop windows at its centre and near each
    // corner, each point also showing on screen as far as the platform tells.
    const auto area = window.getScreenBounds().reduced (coverMargin);
    for (auto point : { area.getCentre(), area.getTopLeft(), area.getTopRight(), area.getBottomLeft(), area.getBottomRight() })
    {
        auto* top = juce::Desktop::getInstance().findComponentAt (point);
        if (top != &window && ! window.isParentOf (top))
            return false;
    }
    return true;
}
