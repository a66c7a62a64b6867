#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the screen shows in an area (logical pixels), read from the window
// system: every program's windows as stacked there.
juce::Image screenshotOf (juce::Rectangle<int> area);

// The share of a grid of points in `area` (screen coordinates, within the
// window) where the screen shows what `window` draws itself.
float shareOnScreen (juce::Component& window, juce::Rectangle<int> area);

// Moves the pointer there through the window system at once (the framework
// leaves the request in its output buffer), as a user's pointer comes in.
void movePointerTo (juce::Point<int> screenPosition);

// A window of another program over an area of the screen while this lives:
// xeyes on X11; on Windows this test program started again with --cover.
// Either is red at readyPoint() once it shows.
class OtherProgramWindow
{
public:
    explicit OtherProgramWindow (juce::Rectangle<int> area);
    ~OtherProgramWindow();

    juce::Point<int> readyPoint() const { return { area.getX() + area.getWidth() / 4, area.getCentreY() }; }
    bool isShowing() const;

private:
    juce::Rectangle<int> area;
    juce::ChildProcess process;
};

// The --cover mode of this test program: a red window over the area given
// (x y width height) until the process is ended. Returns the exit code, or
// -1 when the arguments ask for no cover.
int runCoverWindowIfAsked (int argc, char** argv);
