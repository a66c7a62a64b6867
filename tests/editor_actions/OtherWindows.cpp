// Reads pixels back from the real screen, moves the pointer, and puts another process's red window
// over an area, so that tests can judge what a user would see. Screen reads go through
// screenshotOf(), which uses the X11 or the GDI grabScreen() chosen at compile time;
// shareOnScreen() compares such a picture with the component's own drawing, and isShowing() looks
// at a single pixel of it. On Windows the covering process is this same executable, so the program
// has to hand its arguments to runCoverWindowIfAsked(). The define stands before the include
// because it makes the JUCE header bring in the X11 declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "tests/editor_actions/OtherWindows.h"

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#endif

#include <cstring>

namespace
{
// Opaque, because isShowing() compares whole ARGB values and grabScreen() sets the alpha of each
// pixel it reads to 0xff.
const auto coverColour = juce::Colour (0xffff0000);

#if JUCE_LINUX || JUCE_BSD
juce::Image grabScreen (juce::Rectangle<int> area)
{
    // Cleared to black, so a grab that fails below returns a black picture and not an error.
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    // A connection of its own: a reply awaited on the framework's would leave
    // the events that came meanwhile queued where its event loop does not look.
    auto* x = juce::X11Symbols::getInstance();
    // Opened at the first call and kept for the life of the process; a failed opening is kept too
    // and not tried again.
    static auto* const display = x->xOpenDisplay (nullptr);
    if (display == nullptr)
        return image;
    auto* shot = x->xGetImage (display, x->xRootWindow (display, x->xDefaultScreen (display)),
                               area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(),
                               AllPlanes, ZPixmap);
    if (shot == nullptr)
        return image;
    // The low 24 bits are taken as red, green and blue and the top byte is replaced: 0x00ff0000
    // becomes 0xffff0000, which equals coverColour.
    for (int y = 0; y < area.getHeight(); ++y)
        for (int px = 0; px < area.getWidth(); ++px)
            image.setPixelAt (px, y, juce::Colour ((juce::uint32) (0xff000000u | (shot->f.get_pixel (shot, px, y) & 0xffffffu))));
    x->xDestroyImage (shot);
    return image;
}
#elif JUCE_WINDOWS
juce::Image grabScreen (juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    auto* screen = GetDC (nullptr);
    auto* memory = CreateCompatibleDC (screen);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = area.getWidth();
    // A negative height asks for rows from the top down, so that row y starts at y * width below;
    // at 32 bits a pixel the rows have no padding.
    info.bmiHeader.biHeight = -area.getHeight();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    auto* bitmap = CreateDIBSection (memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* old = SelectObject (memory, bitmap);
    BitBlt (memory, 0, 0, area.getWidth(), area.getHeight(), screen, area.getX(), area.getY(), SRCCOPY);
    // GDI may batch its calls; the copy has to be finished before the bitmap's memory is read
    // directly.
    GdiFlush();
    const auto* pixels = static_cast<const juce::uint32*> (bits);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int px = 0; px < area.getWidth(); ++px)
            image.setPixelAt (px, y, juce::Colour (0xff000000u | (pixels[y * area.getWidth() + px] & 0xffffffu)));
    // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
    // first.
    SelectObject (memory, old);
    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);
    return image;
}
#endif

// The cover of the --cover mode: a plain red window without decorations. A
// window manager may place a new window where it likes (evilwm under Wine: at
// the pointer); moved there again once shown, it stays.
struct CoverComponent : juce::Component, private juce::Timer
{
    explicit CoverComponent (juce::Rectangle<int> area) : wanted (area) { startTimer (50); }
    void paint (juce::Graphics& g) override { g.fillAll (coverColour); }
    void timerCallback() override
    {
        if (getBounds() != wanted)
            setBounds (wanted);
    }
    const juce::Rectangle<int> wanted;
};
} // namespace

juce::Image screenshotOf (juce::Rectangle<int> area)
{
    return grabScreen (area);
}

void movePointerTo (juce::Point<int> screenPosition)
{
    juce::Desktop::setMousePosition (screenPosition);
#if JUCE_LINUX || JUCE_BSD
    if (auto* system = juce::XWindowSystem::getInstanceWithoutCreating())
        juce::X11Symbols::getInstance()->xFlush (system->getDisplay());
#endif
}

float shareOnScreen (juce::Component& window, juce::Rectangle<int> area)
{
    // Only the part of the area inside the window is judged; if none is left the share is 0.
    area = area.getIntersection (window.getScreenBounds());
    if (area.isEmpty())
        return 0.0f;

    const auto drawn = window.createComponentSnapshot (window.getLocalBounds());
    const auto shown = screenshotOf (area);
    int same = 0, count = 0;
    constexpr int steps = 12;
    for (int i = 0; i < steps; ++i)
        for (int j = 0; j < steps; ++j)
        {
            // Spreads 12 x 12 points over the area with both edges included: at width 100, i = 0
            // gives 0, i = 5 gives 45 and i = 11 gives 99. Smaller areas sample some pixels more
            // than once.
            const int x = (area.getWidth() - 1) * i / (steps - 1), y = (area.getHeight() - 1) * j / (steps - 1);
            const auto local = window.getLocalPoint (nullptr, area.getPosition() + juce::Point<int> (x, y));
            same += drawn.getPixelAt (local.x, local.y).getARGB() == shown.getPixelAt (x, y).getARGB() ? 1 : 0;
            ++count;
        }
    return (float) same / (float) count;
}

OtherProgramWindow::OtherProgramWindow (juce::Rectangle<int> coverArea) : area (coverArea)
{
#if JUCE_WINDOWS
    const juce::StringArray command { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                      "--cover", juce::String (area.getX()), juce::String (area.getY()),
                                      juce::String (area.getWidth()), juce::String (area.getHeight()) };
#else
    // The window manager's one-pixel border goes around the window asked for.
    // Unshaped, so that it is the rectangle it covers; every part red.
    const auto geometry = juce::String (area.getWidth() - 2) + "x" + juce::String (area.getHeight() - 2)
                          + "+" + juce::String (area.getX()) + "+" + juce::String (area.getY());
    const juce::StringArray command { "xeyes", "+shape", "-fg", "red", "-outline", "red", "-center", "red", "-geometry", geometry };
#endif
    process.start (command, 0);
}

// Waits up to 5 s for the process, then up to 100 x 20 ms for the red to leave the screen, running
// the message loop so that this program's own windows can repaint.
OtherProgramWindow::~OtherProgramWindow()
{
    process.kill();
    process.waitForProcessToFinish (5000);
    // The window can outlive its process for a moment (under Wine).
    for (int wait = 0; wait < 100 && isShowing(); ++wait)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

bool OtherProgramWindow::isShowing() const
{
    return screenshotOf ({ readyPoint().x, readyPoint().y, 1, 1 }).getPixelAt (0, 0) == coverColour;
}

int runCoverWindowIfAsked (int argc, char** argv)
{
    if (argc != 6 || std::strcmp (argv[1], "--cover") != 0)
        return -1;

    // Created after the arguments have matched, so a return of -1 leaves JUCE uninitialised for
    // the caller.
    const juce::ScopedJuceInitialiser_GUI gui;
    CoverComponent cover ({ std::atoi (argv[2]), std::atoi (argv[3]), std::atoi (argv[4]), std::atoi (argv[5]) });
    cover.setBounds (cover.wanted);
    cover.addToDesktop (0);
    cover.setVisible (true);
    cover.toFront (false);
    juce::MessageManager::getInstance()->runDispatchLoop();
    return 0;
}
