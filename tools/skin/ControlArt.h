#pragma once

#include <juce_graphics/juce_graphics.h>

// The moving parts, each drawn in the logical units of its frame.
namespace skin
{
void drawKnobFrame (juce::Graphics& g, float angle);               // 84 x 84
void drawMeterSwitchFrame (juce::Graphics& g, int position);       // 84 x 84, position 0..2
void drawToggleFrame (juce::Graphics& g, bool up);                 // 56 x 56
void drawNeedleFrame (juce::Graphics& g, float position, bool lit); // 142 x 51
void drawTube (juce::Graphics& g, float width, float height, bool lit);
} // namespace skin
