/*
 * Draws the toolbar's button backgrounds and small glyphs, each into a fresh image from makeImage
 * that is returned to the caller. The functions share no state, so they can be called in any
 * order. Coordinates are plain pixels of the image at hand, so the sizes and the drawn shapes have
 * to change together.
 */
#include "ToolbarArt.h"

#include "SkinCommon.h"

namespace skin
{
juce::Image renderButtonPiece (ButtonPiece piece, bool highlighted)
{
    const int width = piece == ButtonPiece::middle ? 128 : (piece == ButtonPiece::left ? 44 : 42);
    constexpr int height = 44;
    constexpr float corner = 4.0f;
    auto image = makeImage (width, height);
    juce::Graphics g (image);

    const juce::Rectangle<float> box (0.0f, 0.0f, (float) width, (float) height);
    juce::Path shape;
    // The middle piece meets both conditions and so is rounded on both sides; left and right keep
    // square corners where they join a neighbour.
    const bool roundLeft = piece != ButtonPiece::right;
    const bool roundRight = piece != ButtonPiece::left;
    shape.addRoundedRectangle (box.getX(), box.getY(), box.getWidth(), box.getHeight(), corner, corner,
                               roundLeft, roundRight, roundLeft, roundRight);

    const auto top = highlighted ? juce::Colour (0xff4d4c49) : juce::Colour (0xff33322f);
    const auto bottom = highlighted ? juce::Colour (0xff383734) : juce::Colour (0xff232220);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, (float) height, false));
    g.fillPath (shape);

    // Inner top highlight and a dark rim; the left/right pieces keep a seam
    // line on their joined edge.
    g.setColour (juce::Colour (highlighted ? 0x40ffffffu : 0x24ffffffu));
    // Inset by the corner radius so the line stays clear of the curves, and set at y 2 to 4, below
    // the rim stroked next. That stroke is centred on the image's edge, so only its inner pixel
    // shows.
    g.fillRect (box.reduced (corner, 0.0f).withY (2.0f).withHeight (2.0f));
    g.setColour (juce::Colour (0xff121211));
    g.strokePath (shape, juce::PathStrokeType (2.0f));

    if (piece == ButtonPiece::left)
    {
        g.setColour (juce::Colour (0xff121211));
        g.fillRect ((float) width - 2.0f, 0.0f, 2.0f, (float) height);
    }

    return image;
}

juce::Image renderChevron (bool pointsLeft)
{
    auto image = makeImage (16, 24);
    juce::Graphics g (image);
    juce::Path chevron;
    // near is the x of the tip, far that of both ends: pointing left, the line runs (12, 4), (4,
    // 12), (12, 20).
    const float near = pointsLeft ? 4.0f : 12.0f, far = pointsLeft ? 12.0f : 4.0f;
    chevron.startNewSubPath (far, 4.0f);
    chevron.lineTo (near, 12.0f);
    chevron.lineTo (far, 20.0f);
    g.setColour (juce::Colour (0xffd9dfe0));
    g.strokePath (chevron, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return image;
}

juce::Image renderMoreIcon()
{
    auto image = makeImage (28, 8);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xffd9dfe0));
    // Dots start at x 2, 12 and 22; the last ends at 28, the image's full width, so a wider step
    // would cut it off.
    for (int i = 0; i < 3; ++i)
        g.fillEllipse (2.0f + 10.0f * (float) i, 1.0f, 6.0f, 6.0f);
    return image;
}

juce::Image renderDropdownArrow()
{
    auto image = makeImage (14, 14);
    juce::Graphics g (image);
    juce::Path arrow;
    arrow.addTriangle (2.0f, 4.0f, 12.0f, 4.0f, 7.0f, 10.5f);
    g.setColour (juce::Colour (0xffd2ad4e));
    g.fillPath (arrow);
    return image;
}
} // namespace skin
