#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// Shared drawing helpers of the skin renderer. Every image is drawn through a
// Graphics context whose transform maps the image's logical size onto its
// pixels, so the art code works in the units the editor draws in.
namespace skin
{
// Colours of the faceplate and its engraving.
namespace colours
{
    const juce::Colour plateLight { 0xffc9c6bd };
    const juce::Colour plateDark { 0xffa9a59b };
    const juce::Colour engraving { 0xff1d1c1a };
    const juce::Colour engravingHighlight { 0x80ffffff };
    const juce::Colour knobBlack { 0xff141414 };
    const juce::Colour meterFace { 0xfff1e2b4 };
    const juce::Colour meterRed { 0xffb3261e };
}

juce::Image makeImage (int width, int height);

// Runs draw with g scaled so that (0, 0, logicalWidth, ...) covers the image.
void drawScaled (juce::Image& image, float scale, const std::function<void (juce::Graphics&)>& draw);

// Stacks frameCount frames vertically; drawFrame gets the frame index and a
// context already moved and scaled into that frame.
juce::Image renderStrip (int frameWidth, int frameHeight, int frameCount, float scale,
                         const std::function<void (juce::Graphics&, int)>& drawFrame);

// The engraving typeface (a metric-compatible Arial); the tool refuses to run
// without it so that every build draws the same pixels.
juce::Font labelFont (float height, bool bold = true);
bool labelFontInstalled();

// Text cut into the plate: a light lower edge under dark letters.
void drawEngraved (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   float height, juce::Justification justification = juce::Justification::centred,
                   juce::Colour colour = colours::engraving, bool bold = true);
void drawEngravedAt (juce::Graphics& g, const juce::String& text, juce::Point<float> centre,
                     float height, juce::Colour colour = colours::engraving, bool bold = true);

// Brushed, lightly painted metal inside area; seed makes the grain repeatable.
void drawBrushedMetal (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour light,
                       juce::Colour dark, int seed);
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);

// A point at distance radius from centre, at angle radians clockwise from "up".
juce::Point<float> polar (juce::Point<float> centre, float radius, float angle);
} // namespace skin
