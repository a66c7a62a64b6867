/*
 * Sends real clicks and looks up windows through the window system, with the implementation chosen
 * at build time: X11, Win32, or a fallback that reports failure. On X11 each public function opens
 * its own Connection and closes it on return, so no display handle outlives a call. Positions are
 * screen pixels. runSteps first waits on findWindow or windowLevelsAt, because leftClick hits
 * whatever lies at the point.
 */
#include "ScreenInput.h"

#include <chrono>
#include <thread>

#if JUCE_WINDOWS
 #include <windows.h>
#elif JUCE_LINUX
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
 #include <X11/extensions/XTest.h>
#endif

namespace
{
// Lets the window system deliver one input event before the next.
void settle()
{
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
}
} // namespace

#if JUCE_LINUX
namespace
{
// Other programs' windows come and go while this one looks at them; a window
// gone in between is an error to pass over, not one to end the host with.
int ignoreErrors (::Display*, XErrorEvent*) { return 0; }

// Xlib's error handler is one per process, not per display, so the previous one is kept and put
// back when the connection goes out of scope; until then errors on other displays are ignored too.
struct Connection
{
    Connection() : handle (XOpenDisplay (nullptr)), previousHandler (XSetErrorHandler (ignoreErrors)) {}
    ~Connection()
    {
        if (handle != nullptr)
        {
            // Brings in errors still on their way while ignoreErrors is installed; later they
            // would reach the previous handler, and Xlib's default one ends the process.
            XSync (handle, False);
            XCloseDisplay (handle);
        }
        XSetErrorHandler (previousHandler);
    }
    ::Display* handle;
    XErrorHandler previousHandler;
};

juce::String titleOf (::Display* display, Window window)
{
    XTextProperty property {};
    if (XGetWMName (display, window, &property) == 0 || property.value == nullptr)
        return {};
    juce::String title (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (property.value)));
    XFree (property.value);
    return title;
}

// Depth first, a window before its children. The recursion matters because a window manager often
// puts an application's window inside a frame of its own, so it need not be a direct child of the
// root.
std::optional<juce::Rectangle<int>> search (::Display* display, Window window, const juce::String& title)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable
        && titleOf (display, window) == title)
    {
        int x = 0, y = 0;
        Window child {};
        // The position in attributes is relative to the parent window, so the window's own origin
        // is translated to the root instead.
        XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
        return juce::Rectangle<int> (x, y, attributes.width, attributes.height);
    }

    Window root {}, parent {};
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<juce::Rectangle<int>> found;
    if (XQueryTree (display, window, &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count && ! found; ++i)
            found = search (display, children[i], title);
        if (children != nullptr)
            XFree (children);
    }
    return found;
}
} // namespace

bool ScreenInput::leftClick (juce::Point<int> position, juce::String& error)
{
    Connection display;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (display.handle == nullptr || ! XTestQueryExtension (display.handle, &eventBase, &errorBase, &major, &minor))
    {
        error = "the X display takes no test input";
        return false;
    }
    XTestFakeMotionEvent (display.handle, -1, position.x, position.y, CurrentTime);
    XSync (display.handle, False);
    settle();
    XTestFakeButtonEvent (display.handle, 1, True, CurrentTime);
    XSync (display.handle, False);
    settle();
    XTestFakeButtonEvent (display.handle, 1, False, CurrentTime);
    XSync (display.handle, False);
    return true;
}

std::optional<juce::Rectangle<int>> ScreenInput::findWindow (const juce::String& title)
{
    Connection display;
    if (display.handle == nullptr)
        return {};
    return search (display.handle, DefaultRootWindow (display.handle), title);
}

int ScreenInput::windowLevelsAt (void* ancestor, juce::Point<int> position)
{
    Connection display;
    if (display.handle == nullptr)
        return -1;
    const auto root = DefaultRootWindow (display.handle);
    const auto top = (Window) (juce::pointer_sized_uint) ancestor;
    int levels = -1;
    // Walks from the root to the deepest window at the point, counting only from the ancestor on.
    // For root, frame, ancestor, view and inner view the count goes -1, -1, 0, 1, 2. If another
    // window covers the ancestor there, the walk never meets it and the result stays -1.
    for (Window window = root, child = 0;; window = child)
    {
        if (window == top)
            levels = 0;
        int x = 0, y = 0;
        if (! XTranslateCoordinates (display.handle, root, window, position.x, position.y, &x, &y, &child) || child == 0)
            return levels;
        if (levels >= 0)
            ++levels;
    }
}

#elif JUCE_WINDOWS

bool ScreenInput::leftClick (juce::Point<int> position, juce::String& error)
{
    if (! SetCursorPos (position.x, position.y))
    {
        error = "the pointer cannot be moved";
        return false;
    }
    settle();
    INPUT input {};
    input.type = INPUT_MOUSE;
    // Without a move flag or coordinates the button acts where SetCursorPos left the pointer.
    input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    if (SendInput (1, &input, sizeof (input)) != 1)
    {
        error = "the window system takes no input";
        return false;
    }
    settle();
    input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput (1, &input, sizeof (input));
    return true;
}

std::optional<juce::Rectangle<int>> ScreenInput::findWindow (const juce::String& title)
{
    const auto window = FindWindowW (nullptr, title.toWideCharPointer());
    RECT client {};
    if (window == nullptr || ! IsWindowVisible (window) || ! GetClientRect (window, &client))
        return {};
    POINT origin { 0, 0 };
    ClientToScreen (window, &origin);
    return juce::Rectangle<int> (origin.x, origin.y, client.right - client.left, client.bottom - client.top);
}

int ScreenInput::windowLevelsAt (void* ancestor, juce::Point<int> position)
{
    auto window = static_cast<HWND> (ancestor);
    if (window == nullptr || WindowFromPoint ({ position.x, position.y }) == nullptr)
        return -1;
    int levels = 0;
    for (;;)
    {
        // ChildWindowFromPointEx wants the point relative to the window it searches and looks only
        // one level down, so both steps are repeated for each window.
        POINT point { position.x, position.y };
        ScreenToClient (window, &point);
        const auto child = ChildWindowFromPointEx (window, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (child == nullptr || child == window)
            return levels;
        window = child;
        ++levels;
    }
}

#else

bool ScreenInput::leftClick (juce::Point<int>, juce::String& error)
{
    error = "no mouse input on this platform";
    return false;
}

std::optional<juce::Rectangle<int>> ScreenInput::findWindow (const juce::String&)
{
    return {};
}

int ScreenInput::windowLevelsAt (void*, juce::Point<int>)
{
    // runSteps waits for at least 2, so here its wait for the embedded view ends in the timeout.
    return -1;
}

#endif
