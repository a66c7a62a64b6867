#pragma once

#include <juce_core/juce_core.h>

// Value/text conversions of the two large knobs (the printed "Min", "0" ... "100",
// "Max" scale) and of the mix percentage. Values are normalised 0..1.
juce::String knobTextFromValue (float value, int maximumLength);
float knobValueFromText (const juce::String& text);
juce::String mixTextFromValue (float value, int maximumLength);
float mixValueFromText (const juce::String& text);

// Knob-scale rows: a label applies from its threshold (in 1/32768 knob steps)
// up to the next row's threshold. The 103 labels match the knob filmstrip frames.
struct KnobScaleRow
{
    int threshold;
    const char* label;
};
inline constexpr int knobScaleRowCount = 103;
extern const KnobScaleRow knobScaleTable[knobScaleRowCount];

// Entry k is the exclusive upper limit of typed numbers mapping to knob position k.
inline constexpr int knobPositionCount = 32768;
const double* knobPositionTable();
