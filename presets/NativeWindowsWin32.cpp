// The Windows side of NativeWindows: the z-order of the desktop's top-level
// windows, which holds every program's.
#include "presets/NativeWindows.h"

#if JUCE_WINDOWS

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

namespace
{
// DwmGetWindowAttribute, looked up once at run time as the framework does;
// without it no window counts as cloaked and frames have no invisible borders.
using DwmGetWindowAttributeFunction = HRESULT (WINAPI*) (HWND, DWORD, PVOID, DWORD);

DwmGetWindowAttributeFunction dwmGetWindowAttribute()
{
    static const auto function = [] () -> DwmGetWindowAttributeFunction {
        if (auto* dwm = LoadLibraryW (L"dwmapi.dll"))
            return reinterpret_cast<DwmGetWindowAttributeFunction> (reinterpret_cast<void*> (GetProcAddress (dwm, "DwmGetWindowAttribute")));
        return nullptr;
    }();
    return function;
}

constexpr DWORD dwmExtendedFrameBounds = 9, dwmCloaked = 14;

// Windows of another virtual desktop, or suspended apps, are "visible" but
// cloaked: not on the screen.
bool isCloaked (HWND window)
{
    DWORD cloaked = 0;
    auto* get = dwmGetWindowAttribute();
    return get != nullptr && SUCCEEDED (get (window, dwmCloaked, &cloaked, sizeof (cloaked))) && cloaked != 0;
}

// The frame as drawn, without the invisible resize borders of GetWindowRect.
RECT visibleFrame (HWND window)
{
    RECT r {};
    auto* get = dwmGetWindowAttribute();
    if (get == nullptr || FAILED (get (window, dwmExtendedFrameBounds, &r, sizeof (r))) || r.right <= r.left)
        GetWindowRect (window, &r);
    return r;
}

bool isTopmost (HWND window) { return (GetWindowLongPtrW (window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

HWND windowOf (juce::ComponentPeer& peer) { return static_cast<HWND> (peer.getNativeHandle()); }
} // namespace

// The framework reads a window's screen position from the system (GetWindowRect)
// whenever it is asked, embedded or not: nothing is stale to correct.
std::optional<juce::Point<int>> NativeWindows::Platform::embeddedOrigin (juce::ComponentPeer&)
{
    return std::nullopt;
}

// The framework's activation already raises the window on Windows.
void NativeWindows::Platform::raise (juce::ComponentPeer&) {}

// Nothing embedded is ever stale here (above), so nobody asks.
std::optional<juce::Point<int>> NativeWindows::Platform::pointerOnScreen()
{
    return std::nullopt;
}

std::optional<bool> NativeWindows::Platform::isCoveredByAnotherWindow (juce::ComponentPeer& peer, int margin)
{
    auto* window = windowOf (peer);
    auto* top = window != nullptr ? GetAncestor (window, GA_ROOT) : nullptr;
    RECT client {};
    POINT origin { 0, 0 };
    if (top == nullptr || ! GetClientRect (window, &client) || ! ClientToScreen (window, &origin))
        return std::nullopt;
    const auto area = juce::Rectangle<int> ((int) origin.x, (int) origin.y, (int) client.right, (int) client.bottom).reduced (margin);

    // Topmost windows come first in the z-order; an ordinary window cannot be
    // raised over them, so they count only for a topmost window.
    const bool topmost = isTopmost (top);
    for (auto* above = GetWindow (top, GW_HWNDPREV); above != nullptr; above = GetWindow (above, GW_HWNDPREV))
    {
        if (! IsWindowVisible (above) || IsIconic (above) || (isTopmost (above) && ! topmost) || isCloaked (above))
            continue;
        const auto r = visibleFrame (above);
        if (juce::Rectangle<int>::leftTopRightBottom ((int) r.left, (int) r.top, (int) r.right, (int) r.bottom).intersects (area))
            return true;
    }
    return false;
}

#endif
