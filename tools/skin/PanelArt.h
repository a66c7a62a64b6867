#pragma once

#include <juce_graphics/juce_graphics.h>

namespace skin
{
// All in panel units; the callers scale the context to the image's pixels.
void drawPanel (juce::Graphics& g);                    // 950 x 263
void drawMeterFace (juce::Graphics& g, bool lit);      // in panel units, fills geometry::meterWindow
void drawLogo (juce::Graphics& g, float width, float height);
} // namespace skin
