// The X11 side of NativeWindows, through the Xlib functions the framework
// loaded, on a connection to the display of its own.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "presets/NativeWindows.h"

#if JUCE_LINUX || JUCE_BSD

#include <algorithm>
#include <vector>

namespace
{
using juce::X11Symbols;
using juce::XWindowSystemUtilities::GetXProperty;

// Other programs' windows can go at any moment between two requests. An error
// for one that went is expected and ignored here, whatever handler the host
// process installed (some end the program on any X error).
struct IgnoredXErrors
{
    explicit IgnoredXErrors (::Display* d) : display (d), previous (X11Symbols::getInstance()->xSetErrorHandler (ignore)) {}
    ~IgnoredXErrors()
    {
        X11Symbols::getInstance()->xSync (display, False);
        X11Symbols::getInstance()->xSetErrorHandler (previous);
    }
    static int ignore (::Display*, XErrorEvent*) { return 0; }

    ::Display* display;
    XErrorHandler previous;
};

// Every request here waits for its reply, and Xlib queues whatever events
// arrive meanwhile. On the framework's connection those would then wait,
// unseen by its event loop (which wakes on the socket), until more come: the
// queries go through a connection that receives no events.
struct QueryConnection : juce::DeletedAtShutdown
{
    QueryConnection() : display (X11Symbols::getInstance()->xOpenDisplay (nullptr)) {}
    ~QueryConnection() override
    {
        if (display != nullptr)
            X11Symbols::getInstance()->xCloseDisplay (display);
        clearSingletonInstance();
    }

    ::Display* const display;
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (QueryConnection)
};

JUCE_IMPLEMENT_SINGLETON (QueryConnection)

::Display* displayOf (juce::ComponentPeer& peer, ::Window& window)
{
    window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    if (window == 0 || juce::XWindowSystem::getInstanceWithoutCreating() == nullptr)
        return nullptr;
    return QueryConnection::getInstance()->display;
}

std::vector<::Window> childrenOf (::Display* display, ::Window window, ::Window* parent = nullptr)
{
    ::Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<::Window> result;
    if (X11Symbols::getInstance()->xQueryTree (display, window, &root, &up, &children, &count) == 0)
        return result;
    result.assign (children, children + count);
    if (children != nullptr)
        X11Symbols::getInstance()->xFree (children);
    if (parent != nullptr)
        *parent = up;
    return result;
}

// The child of the root that holds `window`: the window manager's frame
// around a top-level window, or the window itself when it has none.
::Window frameOf (::Display* display, ::Window window, ::Window root)
{
    for (;;)
    {
        ::Window parent = 0;
        childrenOf (display, window, &parent);
        if (parent == 0)
            return 0;
        if (parent == root)
            return window;
        window = parent;
    }
}

juce::Array<Atom> atomsOf (::Display* display, ::Window window, const char* property)
{
    juce::Array<Atom> atoms;
    const auto name = juce::XWindowSystemUtilities::Atoms::getIfExists (display, property);
    if (name == None)
        return atoms;
    GetXProperty prop (display, window, name, 0, 64, false, XA_ATOM);
    if (prop.success && prop.actualFormat == 32)
        atoms.addArray (reinterpret_cast<const Atom*> (prop.data), (int) prop.numItems);
    return atoms;
}

bool hasAtom (::Display* display, ::Window window, const char* property, const char* value)
{
    const auto atom = juce::XWindowSystemUtilities::Atoms::getIfExists (display, value);
    return atom != None && atomsOf (display, window, property).contains (atom);
}

bool hasWmState (::Display* display, ::Window window)
{
    const auto wmState = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "WM_STATE");
    if (wmState == None)
        return false;
    GetXProperty prop (display, window, wmState, 0, 2, false, wmState);
    return prop.success && prop.actualType == wmState;
}

// The application's own window in a frame: the one carrying WM_STATE, the
// frame itself or one of its children; the frame when none does (a window
// the manager does not manage, such as a menu).
::Window clientOf (::Display* display, ::Window frame)
{
    if (hasWmState (display, frame))
        return frame;
    for (auto child : childrenOf (display, frame))
        if (hasWmState (display, child))
            return child;
    return frame;
}

// A top-level window's area on the screen as a user sees it: without the
// invisible margins (shadows, resize borders) that a client drawing its own
// decorations announces.
juce::Rectangle<int> visibleArea (::Display* display, ::Window frame, ::Window client, const XWindowAttributes& a)
{
    juce::Rectangle<int> area (a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width);
    const auto extents = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "_GTK_FRAME_EXTENTS");
    if (extents == None || client != frame)
        return area;
    GetXProperty prop (display, client, extents, 0, 4, false, XA_CARDINAL);
    if (! prop.success || prop.actualFormat != 32 || prop.numItems != 4)
        return area;
    const auto* e = reinterpret_cast<const unsigned long*> (prop.data); // left, right, top, bottom
    return area.withTrimmedLeft ((int) e[0]).withTrimmedRight ((int) e[1]).withTrimmedTop ((int) e[2]).withTrimmedBottom ((int) e[3]);
}

// Windows the manager keeps over all ordinary ones: no raise gets above them.
bool staysAbove (::Display* display, ::Window client)
{
    return hasAtom (display, client, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE")
        || hasAtom (display, client, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK");
}
::Window rootOf (::Display* display)
{
    return X11Symbols::getInstance()->xDefaultRootWindow (display);
}

std::optional<juce::Point<int>> positionOnScreen (::Display* display, ::Window window)
{
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    if (! X11Symbols::getInstance()->xTranslateCoordinates (display, window, rootOf (display), 0, 0, &rootX, &rootY, &child))
        return std::nullopt;
    return juce::Point<int> (rootX, rootY);
}
} // namespace

std::optional<juce::Point<int>> NativeWindows::Platform::embeddedOrigin (juce::ComponentPeer& peer)
{
    ::Window window = 0;
    auto* display = displayOf (peer, window);
    if (display == nullptr)
        return std::nullopt;

    const IgnoredXErrors ignored (display);

    // A top-level window is the root's child or, managed, carries WM_STATE; the
    // framework follows its moves through the window manager's notices.
    ::Window parent = 0;
    childrenOf (display, window, &parent);
    if (parent == 0 || parent == rootOf (display) || hasWmState (display, window))
        return std::nullopt;
    return positionOnScreen (display, window);
}

std::optional<juce::Point<int>> NativeWindows::Platform::pointerOnScreen()
{
    if (juce::XWindowSystem::getInstanceWithoutCreating() == nullptr)
        return std::nullopt;
    auto* display = QueryConnection::getInstance()->display;
    if (display == nullptr)
        return std::nullopt;

    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    if (! X11Symbols::getInstance()->xQueryPointer (display, rootOf (display), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask))
        return std::nullopt;
    return juce::Point<int> (rootX, rootY);
}

void NativeWindows::Platform::raise (juce::ComponentPeer& peer)
{
    ::Window window = 0;
    if (auto* display = displayOf (peer, window))
    {
        // A stacking request the window manager sees (a mapped window stays
        // mapped; an iconified one is restored).
        const IgnoredXErrors ignored (display);
        X11Symbols::getInstance()->xMapRaised (display, window);
    }
}

std::optional<bool> NativeWindows::Platform::isCoveredByAnotherWindow (juce::ComponentPeer& peer, int margin)
{
    ::Window window = 0;
    auto* display = displayOf (peer, window);
    if (display == nullptr)
        return std::nullopt;

    const IgnoredXErrors ignored (display);
    auto* x = X11Symbols::getInstance();
    const auto root = rootOf (display);

    XWindowAttributes own;
    const auto origin = positionOnScreen (display, window);
    if (! x->xGetWindowAttributes (display, window, &own) || ! origin.has_value())
        return std::nullopt;
    const auto area = juce::Rectangle<int> (origin->x, origin->y, own.width, own.height).reduced (margin);

    // The root's children come bottom to top: everything after this window's
    // frame is stacked above it.
    const auto frame = frameOf (display, window, root);
    const auto stack = childrenOf (display, root);
    const auto self = std::find (stack.begin(), stack.end(), frame);
    if (frame == 0 || self == stack.end())
        return std::nullopt;

    for (auto above = std::next (self); above != stack.end(); ++above)
    {
        XWindowAttributes a;
        if (! x->xGetWindowAttributes (display, *above, &a) || a.map_state != IsViewable || a.c_class != InputOutput)
            continue;
        if (! juce::Rectangle<int> (a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width).intersects (area))
            continue;

        const auto client = clientOf (display, *above);
        if (! staysAbove (display, client) && visibleArea (display, *above, client, a).intersects (area))
            return true;
    }
    return false;
}

#endif
