/*
 * Calls the editor's mouse handlers directly with made-up events, then reads the parameters back
 * from the processor and checks the gestures the host was told about. Points are given in panel
 * coordinates and converted to editor pixels, so the same point hits the same control at any
 * window size. HostRecorder logs 'b', 's' and 'e' for the begin, value change and end of a
 * gesture. Tests create it after setting their start values, which keeps the setup out of the log.
 */
#include "EditorTestSupport.h"

using namespace editortest;
using Access = EditorTestAccess;

namespace
{
class EditorMouse : public ::testing::Test
{
protected:
    void SetUp() override { editor = std::make_unique<Editor> (processor); }

    // The current and the pressed position are the same, so the event carries no drag distance.
    juce::MouseEvent at (float panelX, float panelY, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto p = fromPanel (*editor, panelX, panelY);
        return mouseEvent (*editor, p, p, mods);
    }

    void click (float panelX, float panelY)
    {
        editor->mouseDown (at (panelX, panelY));
        editor->mouseUp (at (panelX, panelY));
    }

    // Presses at a panel point and drags by dy editor pixels (positive down).
    void drag (float panelX, float panelY, float dy, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // dy is in editor pixels and is not scaled with the window, unlike the start point. Every
        // event keeps the original press position, as real drag events do.
        const auto down = fromPanel (*editor, panelX, panelY);
        editor->mouseDown (mouseEvent (*editor, down, down, mods));
        // Moves in quarters, so a dy of -100 arrives as -25, -50, -75 and -100. Several moves are
        // needed to show that they share one gesture.
        for (int step = 1; step <= 4; ++step)
            editor->mouseDrag (mouseEvent (*editor, down.translated (0.0f, dy * (float) step / 4.0f), down, mods));
        editor->mouseUp (mouseEvent (*editor, down.translated (0.0f, dy), down, mods));
    }

    void wheel (float panelX, float panelY, float deltaY)
    {
        // The braces clear the remaining fields, leaving a plain vertical wheel move.
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        editor->mouseWheelMove (at (panelX, panelY), details);
    }

    int index (const char* id) { return parameterIndex (processor, id); }

    // Declared before the editor so that it is destroyed after it; the editor is built on this
    // processor.
    Processor processor;
    std::unique_ptr<Editor> editor;
};
} // namespace

TEST_F (EditorMouse, FindKnobAtFollowsTheZonesAndTheirBounds)
{
    struct Case { float x, y; const char* knob; };
    // Square zones include their left and top edges but not their right and bottom ones: 313.9
    // hits gain, 314.0 misses. The mix points fit a circle of radius 14 around (148.5, 178): (158,
    // 187) is 13.1 away and hits, while (159, 188) is 14.5 away and misses.
    const Case cases[] = {
        { 230.0f, 112.0f, "gain" }, { 313.9f, 195.9f, "gain" }, { 314.0f, 150.0f, nullptr }, { 250.0f, 196.0f, nullptr },
        { 636.0f, 112.0f, "peak_reduct" }, { 719.9f, 150.0f, "peak_reduct" }, { 720.0f, 150.0f, nullptr },
        { 759.0f, 47.0f, "meter" }, { 842.9f, 130.9f, "meter" }, { 843.0f, 100.0f, nullptr },
        { 148.0f, 177.0f, "mix" }, { 148.0f, 191.9f, "mix" }, { 148.0f, 192.0f, nullptr }, { 158.0f, 187.0f, "mix" },
        { 159.0f, 188.0f, nullptr }, { 98.0f, 178.0f, nullptr }, { 475.0f, 120.0f, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        const auto knob = Editor::findKnobAt (c.x, c.y);
        if (c.knob == nullptr)
            EXPECT_FALSE (knob.has_value());
        else
            EXPECT_EQ (knob.value_or ("none"), c.knob);
    }
}

TEST_F (EditorMouse, DraggingCovers200PixelsAtAnySizeWithOneGesture)
{
    struct Case { int width; float start, dy; bool shift; float expected; };
    // The value changes by -dy / 200, or a tenth of that with shift, then is clamped to 0..1. From
    // 0.5, -100 pixels would give 1.0, with shift 0.55; 300 pixels down would give -1.0 and stops
    // at 0. The width makes no difference.
    const Case cases[] = {
        { 950, 0.5f, -100.0f, false, 1.0f },
        { 950, 0.5f, -100.0f, true, 0.55f },
        { 950, 0.5f, 300.0f, false, 0.0f },
        { 950, 0.5f, 20.0f, false, 0.4f },
        { 1900, 0.5f, -100.0f, false, 1.0f },
        { 713, 0.2f, -50.0f, false, 0.45f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " dy " + juce::String (c.dy) + (c.shift ? " shift" : ""));
        resize (*editor, c.width);
        setPlain (processor, "gain", c.start);
        HostRecorder host (processor);

        const auto mods = c.shift ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier)
                                  : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        drag (272.0f, 154.0f, c.dy, mods);

        EXPECT_NEAR (plain (processor, "gain"), c.expected, 1e-6f);
        // The number of value changes in between is left open; what matters is one begin, one end,
        // and nothing outside them.
        const auto pattern = host.pattern (index ("gain"));
        EXPECT_EQ (pattern.front(), 'b');
        EXPECT_EQ (pattern.back(), 'e');
        EXPECT_EQ (std::count (pattern.begin(), pattern.end(), 'b'), 1);
        EXPECT_EQ (std::count (pattern.begin(), pattern.end(), 'e'), 1);
        // Release must clear the dragged parameter, or a later move could still change it.
        EXPECT_EQ (Access::dragParameter (*editor), nullptr);
    }
}

TEST_F (EditorMouse, RightButtonStartsNoDrag)
{
    HostRecorder host (processor);
    const float before = plain (processor, "gain");
    // With the left button this drag would raise gain by 0.4.
    drag (272.0f, 154.0f, -80.0f, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (plain (processor, "gain"), before);
    // Not even an empty gesture may reach the host.
    EXPECT_TRUE (host.events.empty());

    editor->mouseDoubleClick (at (272.0f, 154.0f, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (plain (processor, "gain"), before);
}

TEST_F (EditorMouse, WheelStepsByATenthOrTwoForTheMeter)
{
    setPlain (processor, "meter", 1.0f); // "GR", normalised 0.5
    setPlain (processor, "gain", 0.5f);
    HostRecorder host (processor);

    // The meter moves by twice the wheel delta: 0.5 + 0.25 * 2 reaches 1.0, its last position.
    wheel (801.0f, 89.0f, 0.25f);
    EXPECT_EQ (plain (processor, "meter"), 2.0f); // "+4"
    // Other knobs move by a tenth of the delta: 0.5 + 0.025 = 0.525. The next move, -10, asks for
    // a full step of -1 and is clamped at 0.
    wheel (272.0f, 154.0f, 0.25f);
    EXPECT_NEAR (plain (processor, "gain"), 0.525f, 1e-6f);
    wheel (272.0f, 154.0f, -10.0f);
    EXPECT_EQ (plain (processor, "gain"), 0.0f);
    wheel (801.0f, 89.0f, -0.1f); // 1.0 - 0.2 snaps back to "+4"
    EXPECT_EQ (plain (processor, "meter"), 2.0f);
    wheel (98.0f, 178.0f, 1.0f); // no knob there
    // The point lies on the comp_limit switch, which must not respond to the wheel.
    EXPECT_EQ (plain (processor, "comp_limit"), 0.0f);

    EXPECT_EQ (host.pattern (index ("gain")), "b s e b s e");
    // Only the first gesture is compared, because the second meter move snaps back to the value
    // already held and the test leaves open what that reports.
    EXPECT_EQ (host.pattern (index ("meter")).substr (0, 5), "b s e");
}

TEST_F (EditorMouse, DoubleClickRestoresTheDefault)
{
    setPlain (processor, "gain", 0.9f);
    setPlain (processor, "mix", 0.2f);
    setPlain (processor, "meter", 0.0f);
    HostRecorder host (processor);

    editor->mouseDoubleClick (at (272.0f, 154.0f));
    EXPECT_FLOAT_EQ (plain (processor, "gain"), 0.321868896484375f);
    EXPECT_EQ (host.pattern (index ("gain")), "b s e");

    editor->mouseDoubleClick (at (801.0f, 89.0f));
    EXPECT_EQ (plain (processor, "meter"), 1.0f);

    // Taken before the call, so the expiry can only be a little later than this time plus 1200 ms;
    // the tolerance of 100 covers the delay.
    const double before = juce::Time::getMillisecondCounterHiRes();
    editor->mouseDoubleClick (at (148.5f, 178.0f));
    EXPECT_EQ (plain (processor, "mix"), 1.0f);
    EXPECT_TRUE (Access::showMixTooltip (*editor));
    EXPECT_NEAR (Access::mixTooltipUntilMs (*editor), before + 1200.0, 100.0);
}

TEST_F (EditorMouse, SwitchZonesSetOrToggle)
{
    struct Case { const char* id; float x, y, start, expected; };
    // The outer parts set a fixed value whatever the start, while the middle flips it. Where a
    // point lies outside the zone the start value stays: (126, 180) would otherwise flip
    // comp_limit to 1, and (801, 218) lies below the power switch.
    const Case cases[] = {
        { "comp_limit", 98.0f, 150.0f, 0.0f, 1.0f }, // upper part: "Limit"
        { "comp_limit", 98.0f, 150.0f, 1.0f, 1.0f },
        { "comp_limit", 98.0f, 205.0f, 1.0f, 0.0f }, // lower part: "Comp"
        { "comp_limit", 98.0f, 158.0f, 0.0f, 1.0f }, // middle toggles
        { "comp_limit", 98.0f, 197.0f, 1.0f, 0.0f },
        { "comp_limit", 70.0f, 141.0f, 0.0f, 1.0f }, // zone corners
        { "comp_limit", 126.0f, 180.0f, 0.0f, 0.0f },
        { "power", 801.0f, 145.0f, 0.0f, 1.0f },
        { "power", 801.0f, 210.0f, 1.0f, 0.0f },
        { "power", 801.0f, 159.0f, 1.0f, 0.0f },
        { "power", 801.0f, 198.0f, 0.0f, 1.0f },
        { "power", 801.0f, 218.0f, 1.0f, 1.0f },
        { "meter", 720.0f, 50.0f, 1.0f, 0.0f }, // "+10"
        { "meter", 800.0f, 30.0f, 0.0f, 1.0f }, // "GR"
        { "meter", 870.0f, 50.0f, 1.0f, 2.0f }, // "+4"
        { "meter", 770.0f, 43.0f, 2.0f, 1.0f }, // "+10" then "GR": "GR" stays
        { "meter", 830.0f, 43.0f, 0.0f, 2.0f }, // "GR" then "+4"
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (c.x) + ", " + juce::String (c.y));
        // All cases share one processor, so each sets its own start value and does not depend on
        // the one before.
        setPlain (processor, c.id, c.start);
        click (c.x, c.y);
        EXPECT_EQ (plain (processor, c.id), c.expected);
    }
}

TEST_F (EditorMouse, OverlappingLabelsActInOrderEachWithItsGesture)
{
    // Starting at "+4" makes both writes real changes, first to "+10" and then to "GR".
    setPlain (processor, "meter", 2.0f);
    HostRecorder host (processor);
    click (770.0f, 43.0f);

    const int meter = index ("meter");
    std::vector<float> values;
    for (const auto& e : host.events)
        if (e.index == meter && e.kind == 's')
            values.push_back (e.value);
    // Recorded values are normalised: plain 0 and 1 on the meter's 0..2 range become 0.0 and 0.5.
    EXPECT_EQ (values, (std::vector<float> { 0.0f, 0.5f }));
    // The first gesture ends before the second begins, so they are not nested.
    EXPECT_EQ (host.pattern (meter), "b s e b s e");
}

TEST_F (EditorMouse, MixTooltipShowsFromPressUntilAfterRelease)
{
    const auto centre = fromPanel (*editor, 148.5f, 178.0f);
    editor->mouseDown (mouseEvent (*editor, centre, centre));
    EXPECT_TRUE (Access::showMixTooltip (*editor));

    // Held during the drag, whatever the time.
    Access::mixTooltipUntilMs (*editor) = 0.0;
    editor->mouseDrag (mouseEvent (*editor, centre.translated (0.0f, 40.0f), centre));
    // Called by hand, so the test needs no message loop to make the timer fire.
    editor->timerCallback();
    EXPECT_TRUE (Access::showMixTooltip (*editor));
    // 40 pixels down take 40 / 200 = 0.2 off the default mix of 1.0.
    EXPECT_NEAR (plain (processor, "mix"), 0.8f, 1e-6f);

    // The countdown starts at release, so the expiry forced to zero during the drag must be
    // replaced by a new one.
    const double released = juce::Time::getMillisecondCounterHiRes();
    editor->mouseUp (mouseEvent (*editor, centre.translated (0.0f, 40.0f), centre));
    editor->timerCallback();
    EXPECT_TRUE (Access::showMixTooltip (*editor));
    EXPECT_NEAR (Access::mixTooltipUntilMs (*editor), released + 1200.0, 100.0);

    // Once the 1.2 s have passed the timer hides it.
    Access::mixTooltipUntilMs (*editor) = juce::Time::getMillisecondCounterHiRes() - 1.0;
    // Moving the expiry into the past stands in for waiting the full time.
    editor->timerCallback();
    EXPECT_FALSE (Access::showMixTooltip (*editor));
}
