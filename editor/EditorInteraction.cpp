/*
 * Turns mouse input into parameter changes and keeps the window in step with the processor. Mouse
 * positions are converted to panel units and matched against the knob zones. A press on a knob
 * opens a gesture that lasts from mouseDown() to mouseUp(), while switches, double clicks and the
 * wheel go through setParameterValue(), which makes a complete gesture each time. timerCallback()
 * compares the processor's state with the last values seen and repaints what differs; selectSlot()
 * also calls it directly to show the new slot at once.
 */
#include "editor/Editor.h"

#include "editor/ParameterSnapshot.h"
#include "presets/NativeWindows.h"
#include "processor/Processor.h"

namespace
{
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// The circle test applies when radius is above 0, the rectangle test otherwise. The mix circle has
// radius 15 while the knob drawn there is 13 across, so a near miss still grabs it.
struct KnobZone
{
    const char* parameterId;
    juce::Rectangle<float> area; // used when radius is 0
    juce::Point<float> centre;
    float radius;

    bool contains (float x, float y) const
    {
        if (radius > 0.0f)
            return centre.getDistanceFrom ({ x, y }) < radius;
        return x >= area.getX() && x < area.getRight() && y >= area.getY() && y < area.getBottom();
    }
};

// Panel coordinates; lower bounds included, upper bounds excluded.
const KnobZone knobZones[] = {
    { "gain", { 230.0f, 112.0f, 84.0f, 84.0f }, {}, 0.0f },
    { "peak_reduct", { 636.0f, 112.0f, 84.0f, 84.0f }, {}, 0.0f },
    { "meter", { 759.0f, 47.0f, 84.0f, 84.0f }, {}, 0.0f },
    { "mix", {}, { 148.0f, 177.0f }, 15.0f },
};

bool inZone (float x, float y, float left, float top, float right, float bottom)
{
    return x >= left && x < right && y >= top && y < bottom;
}

constexpr double tooltipHoldMs = 1200.0;
} // namespace

juce::Point<float> Editor::toPanel (juce::Point<float> position) const
{
    // Undoes the scale and takes off the 36-unit toolbar: at width 1900 the pixel (544, 380)
    // becomes (272, 154), the middle of the gain knob.
    const float width = (float) getWidth();
    return { position.x * 950.0f / width, position.y * 950.0f / width - 36.0f };
}

std::optional<juce::String> Editor::findKnobAt (float x, float y)
{
    for (const auto& zone : knobZones)
        if (zone.contains (x, y))
            return juce::String (zone.parameterId);
    return std::nullopt;
}

void Editor::setParameterValue (const juce::String& parameterId, float plainValue)
{
    if (detached)
        return;
    if (parameterId == "mix")
    {
        showMixTooltip = true;
        mixTooltipUntilMs = nowMs() + tooltipHoldMs;
    }

    if (auto* parameter = audioProcessor.parameters.getParameter (parameterId))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        parameter->endChangeGesture();
    }

    repaint();
}

void Editor::selectSlot (int slot)
{
    switchToSlot (audioProcessor, slot);
    timerCallback();
}

void Editor::hidePresetWindowIfMoved()
{
    // Read from the window system: embedded in a host's window that moves, the
    // editor itself is not moved and the framework's position goes stale.
    if (presetWindow != nullptr && presetWindow->isVisible() && NativeWindows::screenBoundsOf (*this) != presetWindowAnchor)
        presetWindow->setVisible (false);
}

void Editor::mouseDown (const juce::MouseEvent& event)
{
    if (detached || event.mods.isRightButtonDown())
        return;

    const auto p = toPanel (event.position);

    if (const auto knob = findKnobAt (p.x, p.y))
    {
        dragParameter = audioProcessor.parameters.getParameter (*knob);
        if (dragParameter == nullptr)
            return;

        // The drag counts from this value. The gesture opened here stays open until mouseUp()
        // closes it.
        dragStartValue = safeNormalisedValue (*dragParameter);
        dragParameter->beginChangeGesture();

        if (*knob == "mix")
        {
            showMixTooltip = true;
            repaint();
        }
        // A knob wins over the areas below: (770, 50) lies in both the meter knob and the first
        // meter area, and starts a drag.
        return;
    }

    const float x = p.x, y = p.y;

    // The top part selects 1, the bottom part 0 and the middle flips the value: y 150 gives 1, 205
    // gives 0, and 180 turns 1 into 0.
    if (inZone (x, y, 70.0f, 141.0f, 126.0f, 214.0f))
        setParameterValue ("comp_limit", y < 158.0f ? 1.0f : y > 197.0f ? 0.0f : 1.0f - getPlainValue ("comp_limit"));
    if (inZone (x, y, 773.0f, 141.0f, 829.0f, 218.0f))
        setParameterValue ("power", y < 159.0f ? 1.0f : y > 198.0f ? 0.0f : 1.0f - getPlainValue ("power"));
    // The meter areas overlap slightly and are tested in turn, so the last match decides: at (770,
    // 43) the meter ends at 1.
    if (inZone (x, y, 713.0f, 42.0f, 785.0f, 61.0f))
        setParameterValue ("meter", 0.0f);
    if (inZone (x, y, 758.0f, 29.0f, 844.0f, 45.0f))
        setParameterValue ("meter", 1.0f);
    if (inZone (x, y, 817.0f, 42.0f, 884.0f, 61.0f))
        setParameterValue ("meter", 2.0f);
}

void Editor::mouseDrag (const juce::MouseEvent& event)
{
    if (dragParameter == nullptr)
        return;

    // Measured from the press, not from the last event, so rounding does not add up. Upwards
    // raises the value: 100 pixels from 0.25 give 0.75, or 0.3 with Shift.
    const int dy = juce::roundToInt (event.position.y - event.mouseDownPosition.y);
    const float k = event.mods.isShiftDown() ? 0.0005f : 0.005f;
    dragParameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, dragStartValue - (float) dy * k));
}

void Editor::mouseUp (const juce::MouseEvent&)
{
    if (dragParameter == nullptr)
        return;

    if (dragParameter == audioProcessor.parameters.getParameter ("mix"))
        mixTooltipUntilMs = nowMs() + tooltipHoldMs;

    dragParameter->endChangeGesture();
    dragParameter = nullptr;
}

void Editor::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (detached || event.mods.isRightButtonDown())
        return;

    const auto p = toPanel (event.position);
    if (const auto knob = findKnobAt (p.x, p.y))
        if (auto* parameter = audioProcessor.parameters.getParameter (*knob))
            setParameterValue (*knob, parameter->convertFrom0to1 (parameter->getDefaultValue()));
}

void Editor::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (detached)
        return;
    const auto p = toPanel (event.position);
    const auto knob = findKnobAt (p.x, p.y);
    if (! knob)
        return;

    if (auto* parameter = audioProcessor.parameters.getParameter (*knob))
    {
        // A deltaY of 0.25 moves the meter by half its range and the other knobs by 0.025.
        const float step = wheel.deltaY * (*knob == "meter" ? 2.0f : 0.1f);
        const float v = juce::jlimit (0.0f, 1.0f, safeNormalisedValue (*parameter) + step);
        setParameterValue (*knob, parameter->convertFrom0to1 (v));
    }
}

void Editor::timerCallback()
{
    if (detached)
        return;
    hidePresetWindowIfMoved();
    NativeWindows::keepPointerEventsComing (*this);
    const double now = nowMs();

    const auto counter = (juce::int64) audioProcessor.blockCounter.load();
    // A counter that has stood still for 120 ms counts as no audio running, and the glow target
    // below stays 0.
    if (counter != lastBlockCounter)
    {
        lastBlockChangeMs = now;
        lastBlockCounter = counter;
    }

    // Tube glow follows the output level while audio runs.
    float target = 0.0f;
    const float rms = audioProcessor.outputRms.load();
    if (now - lastBlockChangeMs < 120.0 && getPlainValue ("power") > 0.5f
        && getPlainValue ("master_bypass") < 0.5f && std::isfinite (rms) && rms > 0.001f)
    {
        // -60 dB is dark and -12 dB full: an rms of 0.1 is -20 dB and gives 40 / 48 = 0.83.
        const float level = juce::jmax (20.0f * std::log10 (rms), -100.0f);
        target = juce::jlimit (0.0f, 1.0f, (level + 60.0f) / 48.0f);
    }

    // Real elapsed time is used because this method also runs outside the timer. The cap of 0.1 s
    // limits the step after a stall.
    const double dt = lastTickMs > 0.0 ? juce::jlimit (0.0, 0.1, (now - lastTickMs) / 1000.0) : 1.0 / 60.0;
    lastTickMs = now;

    const float previous = tubeGlow;
    // Rises with a 35 ms time constant and fades with 160 ms; after one time constant about 37% of
    // the gap is left.
    const double tau = target > previous ? 0.035 : 0.16;
    tubeGlow = (float) std::exp (-dt / tau) * (previous - target) + target;
    if (tubeGlow < 0.001f)
        tubeGlow = 0.0f;

    if ((int) (previous * 255.0f) != (int) (tubeGlow * 255.0f))
        repaint (scaledArea ({ 416.0f, 216.0f, 118.0f, 67.0f }));

    bool changed = false;
    const bool tooltip = dragParameter == audioProcessor.parameters.getParameter ("mix") || now < mixTooltipUntilMs;
    if (tooltip != showMixTooltip)
    {
        showMixTooltip = tooltip;
        changed = true;
    }

    for (size_t i = 0; i < watchedParameterIds.size(); ++i)
    {
        const float value = getPlainValue (watchedParameterIds[i]);
        if (value != lastValues[i] || std::isnan (value) || std::isnan (lastValues[i]))
            changed = true;
        lastValues[i] = value;
    }

    const auto name = audioProcessor.getPresetName();
    if (name != presetNameCache)
    {
        presetNameCache = name;
        presetButton.setButtonText (name);
    }

    // dontSendNotification keeps these updates from firing the buttons' click handlers, which
    // would change the state again.
    inputButton.setToggleState (getPlainValue ("master_bypass") < 0.5f, juce::dontSendNotification);
    const int slot = getActiveSlot (audioProcessor);
    slotAButton.setToggleState (slot == 0, juce::dontSendNotification);
    slotBButton.setToggleState (slot == 1, juce::dontSendNotification);

    const int latency = audioProcessor.getLatencySamples();
    const double rate = audioProcessor.sampleRate.load();
    if (latency != lastLatency || rate != lastSampleRate || std::isnan (rate))
        changed = true;
    lastLatency = latency;
    lastSampleRate = rate;

    const float newPosition = audioProcessor.needlePosition.load();
    const auto newFrame = std::floor (newPosition * 104.0f + 0.5f);
    const auto oldFrame = std::floor (needlePosition * 104.0f + 0.5f);
    needlePosition = newPosition;

    // A full repaint includes the needle, so its own area matters when nothing else changed. 135
    // is the needle's panel y of 99 plus the toolbar's 36.
    if (changed)
        repaint();
    else if (newFrame != oldFrame)
        repaint (scaledArea ({ 404.0f, 135.0f, 142.0f, 51.0f }));
}
