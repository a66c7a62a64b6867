/*
 * Sets up the pixel images and the drawing helpers shared by the artwork. An image starts
 * transparent; drawScaled or renderStrip then gives the artwork a context whose units are mapped
 * to pixels, so the callback can ignore pixel offsets. Within it, lettering is drawn twice to look
 * cut in, and polar turns an angle into a point for ticks, pointers and screw slots.
 */
#include "SkinCommon.h"

namespace skin
{
juce::Image makeImage (int width, int height)
{
    // Cleared on creation, so untouched pixels stay transparent; the software type keeps drawing
    // off the platform's native renderer.
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

void drawScaled (juce::Image& image, float scale, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.addTransform (juce::AffineTransform::scale (scale));
    draw (g);
}

juce::Image renderStrip (int frameWidth, int frameHeight, int frameCount, float scale,
                         const std::function<void (juce::Graphics&, int)>& drawFrame)
{
    auto strip = makeImage (frameWidth, frameHeight * frameCount);
    juce::Graphics g (strip);

    for (int frame = 0; frame < frameCount; ++frame)
    {
        // Restores clip and transform after each frame; without it the offsets would add up.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, frameHeight * frame, frameWidth, frameHeight);
        // The clip above is still in pixels; from here units are scaled first and shifted second.
        // With frames 168 high at scale 2, y 10 in frame 2 lands at 336 + 20 = 356.
        g.addTransform (juce::AffineTransform::scale (scale).translated (0.0f, (float) (frameHeight * frame)));
        drawFrame (g, frame);
    }

    return strip;
}

static const char* const labelTypeface = "Liberation Sans";

bool labelFontInstalled()
{
    return juce::Font::findAllTypefaceNames().contains (labelTypeface);
}

juce::Font labelFont (float height, bool bold)
{
    return juce::Font (labelTypeface, height, bold ? juce::Font::bold : juce::Font::plain);
}

void drawEngraved (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   float height, juce::Justification justification, juce::Colour colour, bool bold)
{
    g.setFont (labelFont (height, bold));
    // The light copy goes first, half a unit lower, so the dark copy leaves only its lower edge
    // showing.
    g.setColour (colours::engravingHighlight);
    g.drawText (text, area.translated (0.0f, 0.5f), justification, false);
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

void drawEngravedAt (juce::Graphics& g, const juce::String& text, juce::Point<float> centre,
                     float height, juce::Colour colour, bool bold)
{
    const float width = labelFont (height, bold).getStringWidthFloat (text) + height;
    const auto area = juce::Rectangle<float> (width, height * 1.4f).withCentre (centre);
    drawEngraved (g, text, area, height, juce::Justification::centred, colour, bold);
}

void drawBrushedMetal (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour light,
                       juce::Colour dark, int seed)
{
    g.setGradientFill (juce::ColourGradient (light, area.getX(), area.getY(),
                                             dark, area.getX(), area.getBottom(), false));
    g.fillRect (area);

    // Fine horizontal grain: short streaks of slightly lighter or darker paint.
    juce::Random random (seed);
    // About one streak per 12 square units: the 950 x 263 plate gets 20820.
    const int streaks = (int) (area.getWidth() * area.getHeight() / 12.0f);

    for (int i = 0; i < streaks; ++i)
    {
        // The order of the random calls is part of the result: moving or adding one changes the
        // whole grain for the same seed.
        const float x = area.getX() + random.nextFloat() * area.getWidth();
        const float y = area.getY() + random.nextFloat() * area.getHeight();
        const float length = 8.0f + random.nextFloat() * 40.0f;
        const bool lighter = random.nextBool();
        g.setColour ((lighter ? juce::Colours::white : juce::Colours::black)
                         .withAlpha (0.015f + 0.03f * random.nextFloat()));
        g.fillRect (x, y, length, 0.5f);
    }
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
{
    const auto outer = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setColour (juce::Colour (0x50000000));
    g.fillEllipse (outer.expanded (1.0f).translated (0.0f, 0.6f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffeeeeea), outer.getX(), outer.getY(),
                                             juce::Colour (0xff7b7872), outer.getRight(), outer.getBottom(), false));
    g.fillEllipse (outer);
    g.setColour (juce::Colour (0xff5b5852));
    g.drawEllipse (outer, 0.5f);

    const auto a = polar (centre, radius * 0.8f, slotAngle);
    const auto b = polar (centre, radius * 0.8f, slotAngle + juce::MathConstants<float>::pi);
    g.setColour (juce::Colour (0xff3a3835));
    g.drawLine ({ a, b }, radius * 0.32f);
    g.setColour (juce::Colour (0x60ffffff));
    g.drawLine ({ a.translated (0.0f, radius * 0.2f), b.translated (0.0f, radius * 0.2f) }, radius * 0.12f);
}

juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    // Sine goes to x and minus cosine to y as screen y grows downward: angle 0 gives the point
    // above the centre, pi / 2 the point to its right.
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}
} // namespace skin
