/*
 * Draws single frames of the skin's controls: knob, meter switch, toggle, meter needle and tube.
 * Each public function takes a graphics context and the state to show, and paints in its own frame
 * coordinates, with later shapes covering earlier ones, so the order of the calls is part of the
 * picture. Nothing is remembered here from one frame to the next. Shading is laid out in frame
 * coordinates and not turned with the moving parts, which keeps the light in one place across the
 * frames.
 */
#include "ControlArt.h"

#include "SkinCommon.h"
#include "SkinGeometry.h"

namespace skin
{
using namespace geometry;

namespace
{
// A black bakelite knob with a knurled silver skirt; light comes from the
// upper left in every frame, only the pointer and the knurling turn.
void drawLargeKnob (juce::Graphics& g, P c, float angle, float skirtRadius, float capRadius)
{
    const auto skirt = juce::Rectangle<float> (skirtRadius * 2.0f, skirtRadius * 2.0f).withCentre (c);
    const auto cap = juce::Rectangle<float> (capRadius * 2.0f, capRadius * 2.0f).withCentre (c);

    // Colours are alpha first: 0x60 is black at about 38%. The shadow is shifted down and slightly
    // right, away from the light.
    g.setColour (juce::Colour (0x60000000));
    g.fillEllipse (skirt.translated (1.2f, 2.4f).expanded (0.8f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe6e4de), skirt.getX(), skirt.getY(),
                                             juce::Colour (0xff55534e), skirt.getRight(), skirt.getBottom(), false));
    g.fillEllipse (skirt);

    // 48 grooves, 7.5 degrees apart, from just outside the cap to just inside the skirt's edge:
    // radii of 39 and 29 give lines from 30.5 to 38.4. Adding angle turns them together with the
    // pointer.
    for (int i = 0; i < 48; ++i)
    {
        const float a = angle + juce::MathConstants<float>::twoPi * (float) i / 48.0f;
        g.setColour (juce::Colour (0x50000000));
        g.drawLine ({ polar (c, capRadius + 1.5f, a), polar (c, skirtRadius - 0.6f, a) }, 0.6f);
    }

    g.setColour (juce::Colour (0xff3c3a36));
    g.drawEllipse (skirt, 0.6f);

    // Drawn over the skirt and before the cap, so that only a rim of it shows and the cap seems to
    // stand above the skirt.
    g.setColour (juce::Colour (0x80000000));
    g.fillEllipse (cap.translated (0.0f, 1.2f).expanded (0.6f));
    // The final true makes this gradient radial. Its bright centre lies up and left of the cap's
    // middle: for a radius of 29 about (42, 42) it is at (30.4, 27.5).
    juce::ColourGradient body (juce::Colour (0xff3b3b3b), cap.getX() + capRadius * 0.6f, cap.getY() + capRadius * 0.5f,
                               colours::knobBlack, cap.getRight(), cap.getBottom(), true);
    g.setGradientFill (body);
    g.fillEllipse (cap);
    // Fades to fully transparent at the cap's centre, so the sheen leaves the lower right half as
    // it was.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x30ffffff), cap.getX(), cap.getY(),
                                             juce::Colour (0x00ffffff), cap.getCentreX(), cap.getCentreY(), false));
    g.fillEllipse (cap.reduced (1.0f));
    g.setColour (juce::Colour (0xff050505));
    g.drawEllipse (cap, 0.7f);

    // Pointer: a white filled line from near the centre to the skirt.
    g.setColour (juce::Colour (0xfff4f1e6));
    g.drawLine ({ polar (c, capRadius * 0.35f, angle), polar (c, skirtRadius - 1.0f, angle) }, 2.4f);
}
} // namespace

void drawKnobFrame (juce::Graphics& g, float angle)
{
    // The skirt spans 3 to 81 on both axes, and its shadow reaches a little further down and
    // right.
    drawLargeKnob (g, { 42.0f, 42.0f }, angle, 39.0f, 29.0f);
}

// Takes the angle from the panel geometry, as the direction from the switch's centre to the chosen
// label, so moving a label there also turns the pointer drawn here. A position outside 0..2 is
// clamped, which keeps the array index in range.
void drawMeterSwitchFrame (juce::Graphics& g, int position)
{
    const P labels[] = { meterLabelPlus10, meterLabelGR, meterLabelPlus4 };
    const auto direction = labels[juce::jlimit (0, 2, position)] - meterSwitchCentre;
    // Passing x first and negating y measures the angle clockwise from straight up: a label
    // directly above gives 0, one directly to the right gives pi/2.
    const float angle = std::atan2 (direction.x, -direction.y);
    const P c (42.0f, 42.0f);

    // A smaller selector: plain skirt and a pointed bar across the cap.
    const auto skirt = juce::Rectangle<float> (60.0f, 60.0f).withCentre (c);
    g.setColour (juce::Colour (0x60000000));
    g.fillEllipse (skirt.translated (1.0f, 2.0f).expanded (0.6f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffdad8d2), skirt.getX(), skirt.getY(),
                                             juce::Colour (0xff4e4c47), skirt.getRight(), skirt.getBottom(), false));
    g.fillEllipse (skirt);
    g.setColour (juce::Colour (0xff3c3a36));
    g.drawEllipse (skirt, 0.6f);

    // Built around the origin and pointing up, with its tip at y = -28 and a rounded tail, so that
    // it can be rotated about its own pivot.
    juce::Path bar;
    bar.startNewSubPath (0.0f, -28.0f);
    bar.lineTo (7.0f, -18.0f);
    bar.lineTo (7.5f, 22.0f);
    bar.quadraticTo (0.0f, 27.0f, -7.5f, 22.0f);
    bar.lineTo (-7.0f, -18.0f);
    bar.closeSubPath();
    // Rotation has to come before the move to c; the other way round the bar would swing about the
    // frame's corner.
    bar.applyTransform (juce::AffineTransform::rotation (angle).translated (c));

    g.setColour (juce::Colour (0x70000000));
    // Shifted after the bar has been rotated, so the shadow falls the same way in all three
    // positions.
    g.fillPath (bar, juce::AffineTransform::translation (0.8f, 1.8f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff444444), c.x - 20.0f, c.y - 20.0f,
                                             colours::knobBlack, c.x + 20.0f, c.y + 20.0f, false));
    g.fillPath (bar);
    g.setColour (juce::Colour (0xff000000));
    g.strokePath (bar, juce::PathStrokeType (0.6f));
    g.setColour (juce::Colour (0xfff4f1e6));
    g.drawLine ({ polar (c, 8.0f, angle), polar (c, 25.0f, angle) }, 1.8f);
}

// The flag affects the lever and its ball alone; the nut and bushing are the same in both frames.
void drawToggleFrame (juce::Graphics& g, bool up)
{
    const P c (28.0f, 28.0f);

    // Hex nut and its bushing.
    juce::Path nut;
    nut.addPolygon (c, 6, 11.0f, 0.0f);
    g.setColour (juce::Colour (0x60000000));
    g.fillPath (nut, juce::AffineTransform::translation (0.6f, 1.5f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff2f1ed), c.x - 10.0f, c.y - 10.0f,
                                             juce::Colour (0xff6c6a65), c.x + 10.0f, c.y + 10.0f, false));
    g.fillPath (nut);
    g.setColour (juce::Colour (0xff4a4844));
    g.strokePath (nut, juce::PathStrokeType (0.5f));
    const auto bushing = juce::Rectangle<float> (12.0f, 12.0f).withCentre (c);
    // Runs from dark to light, the reverse of the nut's gradient, so the bushing looks sunk into
    // it.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8e8c86), bushing.getX(), bushing.getY(),
                                             juce::Colour (0xffe9e8e4), bushing.getRight(), bushing.getBottom(), false));
    g.fillEllipse (bushing);

    // The bat lever, drawn in perspective: thin at the pivot, a ball at its end.
    const float direction = up ? -1.0f : 1.0f;
    // y grows downwards, so the tip is at y = 6 when up and y = 50 when down.
    const P tip (c.x, c.y + direction * 22.0f);
    juce::Path lever;
    lever.startNewSubPath (c.x - 3.0f, c.y);
    lever.lineTo (tip.x - 4.0f, tip.y);
    lever.lineTo (tip.x + 4.0f, tip.y);
    lever.lineTo (c.x + 3.0f, c.y);
    lever.closeSubPath();
    g.setColour (juce::Colour (0x50000000));
    // Offset further than the nut's shadow, as the lever stands out from the panel, and in the
    // same direction whether it is up or down.
    g.fillPath (lever, juce::AffineTransform::translation (2.0f, 3.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6a6864), c.x - 4.0f, c.y,
                                             juce::Colour (0xfffbfbf8), c.x + 1.0f, c.y, false));
    g.fillPath (lever);

    // Drawn after the lever: 11 wide, it covers the lever's square end, which is 8 wide.
    const auto ball = juce::Rectangle<float> (11.0f, 11.0f).withCentre (tip);
    g.setColour (juce::Colour (0x50000000));
    g.fillEllipse (ball.translated (2.0f, 3.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffffff), ball.getX() + 2.5f, ball.getY() + 2.5f,
                                             juce::Colour (0xff75736e), ball.getRight(), ball.getBottom(), true));
    g.fillEllipse (ball);
    g.setColour (juce::Colour (0xff5a5854));
    g.drawEllipse (ball, 0.5f);
}

// The position sets the angle through needleAngle; lit changes only the colours, not the shape.
void drawNeedleFrame (juce::Graphics& g, float position, bool lit)
{
    // Frame coordinates are panel coordinates moved to the needle rectangle.
    const auto pivot = needlePivot - needleArea.getPosition();
    const float angle = needleAngle (position);
    const auto tip = polar (pivot, needleLength, angle);
    // The needle starts 20 units out, so the stretch next to the pivot is not drawn.
    const auto base = polar (pivot, 20.0f, angle);

    // The shadow is stronger with the lamp on: about 22% black against 13%.
    g.setColour (juce::Colour (lit ? 0x38000000u : 0x20000000u));
    g.drawLine ({ base.translated (1.6f, 1.6f), tip.translated (1.6f, 1.6f) }, 1.2f);
    g.setColour (lit ? juce::Colour (0xff141210) : juce::Colour (0xff2b2822));
    g.drawLine ({ base, tip }, 1.0f);
    // A second, thicker stroke from 20 to 40 units out makes the needle heavier towards its base.
    g.drawLine ({ base, polar (pivot, 40.0f, angle) }, 1.8f);
}

// A target of 430 x 184 scales by 2 on both axes; other proportions distort the tube. The scale
// stays on the graphics context after the return, so a caller that draws more has to save and
// restore the state around this call.
void drawTube (juce::Graphics& g, float width, float height, bool lit)
{
    // Logical 215 x 92 (the image's half size), stretched to the given size.
    g.addTransform (juce::AffineTransform::scale (width / 215.0f, height / 92.0f));
    const juce::Rectangle<float> glass (8.0f, 10.0f, 190.0f, 72.0f);

    // Base cap on the right, glass envelope lying on its side.
    const juce::Rectangle<float> base (192.0f, 22.0f, 20.0f, 48.0f);
    // The base starts at x = 192 and the glass ends at 198, so the glass painted later overlaps it
    // by 6.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2622), 0.0f, base.getY(),
                                             juce::Colour (0xff090807), 0.0f, base.getBottom(), false));
    g.fillRoundedRectangle (base, 4.0f);

    // Painted before the glass, whose fill is mostly transparent, so the glow shows through it as
    // well as around its edge. The halo is radial, centred at x = 93, and fades out 85 units from
    // there.
    if (lit)
    {
        juce::ColourGradient halo (juce::Colour (0xc0ff9a3c), glass.getCentreX() - 10.0f, glass.getCentreY(),
                                   juce::Colour (0x00ff6a10), glass.getX(), glass.getCentreY(), true);
        g.setGradientFill (halo);
        g.fillRoundedRectangle (glass.expanded (6.0f), 36.0f);
    }

    g.setColour (lit ? juce::Colour (0x40ffc080) : juce::Colour (0x30d8e0e8));
    g.fillRoundedRectangle (glass, 34.0f);

    // Plates, mica spacers and the getter flash at the dome.
    const juce::Rectangle<float> plates (46.0f, 24.0f, 110.0f, 44.0f);
    g.setGradientFill (juce::ColourGradient (lit ? juce::Colour (0xff5b4a3a) : juce::Colour (0xff48484a), 0.0f, plates.getY(),
                                             juce::Colour (0xff1b1b1d), 0.0f, plates.getBottom(), false));
    g.fillRect (plates);
    g.setColour (juce::Colour (0xff101011));
    // Five lines divide the 110 wide plates into six parts about 18.3 apart; starting at 1 leaves
    // the left edge clear.
    for (int i = 1; i < 6; ++i)
        g.fillRect (plates.getX() + (float) i * plates.getWidth() / 6.0f, plates.getY(), 1.2f, plates.getHeight());
    g.setColour (juce::Colour (0xffcfc9bb));
    g.fillRect (40.0f, 18.0f, 4.0f, 56.0f);
    g.fillRect (158.0f, 18.0f, 4.0f, 56.0f);
    g.setColour (juce::Colour (0xa0303036));
    g.fillEllipse (12.0f, 20.0f, 22.0f, 52.0f);

    // Heater slot between the plates.
    const juce::Rectangle<float> slot (50.0f, 42.0f, 102.0f, 8.0f);
    if (lit)
    {
        // Radial, from pale yellow in the middle to orange at the slot's ends.
        juce::ColourGradient filament (juce::Colour (0xffffe1a0), slot.getCentreX(), slot.getCentreY(),
                                       juce::Colour (0xffff7a1a), slot.getX(), slot.getCentreY(), true);
        g.setGradientFill (filament);
        g.fillRoundedRectangle (slot, 3.0f);
        // A half-transparent wash over the filament, 4 wider on each side and 6 taller above and
        // below, so that the glow spills onto the plates.
        g.setColour (juce::Colour (0x80ffb050));
        g.fillRoundedRectangle (slot.expanded (4.0f, 6.0f), 6.0f);
    }
    else
    {
        g.setColour (juce::Colour (0xff0c0c0c));
        g.fillRoundedRectangle (slot, 3.0f);
    }

    // Glass highlights.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x70ffffff), 0.0f, glass.getY(),
                                             juce::Colour (0x00ffffff), 0.0f, glass.getY() + 22.0f, false));
    // The highlights come last, so that they lie over the plates and the glow like reflections on
    // the outer surface.
    g.fillRoundedRectangle (glass.reduced (10.0f, 3.0f).withHeight (22.0f), 11.0f);
    g.setColour (juce::Colour (0x60ffffff));
    g.drawRoundedRectangle (glass, 34.0f, 1.4f);
}
} // namespace skin
