/*
 * Paints the faceplate, the meter face and the logo in code. drawPanel works in fixed 950 x 263
 * units from the back forward: metal, bevel, band and screws, then lettering and knob scales, and
 * last the meter and tube window, with later layers covering what lies beneath. Positions and
 * angles come from the shared geometry, so the printed knob scales follow the same angles as the
 * knob frames. The meter face can also be drawn alone and unlit, while the logo brings its own
 * coordinate system.
 */
#include "PanelArt.h"

#include "KnobScale.h"
#include "SkinCommon.h"
#include "SkinGeometry.h"

#include "processor/NeedleLaw.h"

namespace skin
{
using namespace geometry;

namespace
{
// Needle position 0 is the left stop, 1 the right stop; the printed figures sit
// where the meter law puts the needle for their dB, so 0 VU is the rest position.
float vuPosition (float db) { return (float) needle::markPosition (db); }

// Prints one large knob's surroundings: a shadow ring, a tick for each mark, then the title 63
// units below the centre. The marks are worked out anew by knobScaleMarks on each call, a full
// scan per knob.
void drawKnobScale (juce::Graphics& g, P centre, const juce::String& title)
{
    // A darker satin ring under the knob skirt.
    g.setColour (juce::Colour (0x28000000));
    g.fillEllipse (juce::Rectangle<float> (94.0f, 94.0f).withCentre (centre.translated (0.0f, 1.5f)));
    g.setColour (juce::Colour (0x18ffffff));
    g.drawEllipse (juce::Rectangle<float> (92.0f, 92.0f).withCentre (centre), 0.8f);

    for (const auto& mark : knobScaleMarks())
    {
        // The knob strip's frames also get their angle from knobAngle, so a tick at value 0.5 has
        // the same angle as frame 51 of 103.
        const float angle = knobAngle (mark.value);
        const float inner = 45.0f, outer = mark.major ? 50.5f : 48.5f;
        g.setColour (colours::engraving);
        g.drawLine ({ polar (centre, inner, angle), polar (centre, outer, angle) }, mark.major ? 1.1f : 0.7f);

        if (mark.major)
        {
            const bool word = mark.label == "Min" || mark.label == "Max";
            drawEngravedAt (g, mark.label, polar (centre, word ? 59.0f : 58.0f, angle), word ? 7.5f : 8.5f);
        }
    }

    drawEngravedAt (g, title, centre.translated (0.0f, 63.0f), 10.0f);
}

void drawToggleLabels (juce::Graphics& g, P centre, const char* up, const char* down, const char* title)
{
    // The lettering may come before the plate because they don't overlap: the lower edge of the
    // upper label is about 29 units above the centre, while the plate reaches only 25.
    drawEngravedAt (g, up, centre.translated (0.0f, -35.0f), 8.5f);
    drawEngravedAt (g, down, centre.translated (0.0f, 37.0f), 8.5f);

    // A null title leaves the third line out, as for the power switch, whose caption drawPanel
    // prints separately.
    if (title != nullptr)
        drawEngravedAt (g, title, centre.translated (0.0f, 49.0f), 8.5f);

    // Mounting plate behind the switch nut.
    const auto plate = juce::Rectangle<float> (30.0f, 50.0f).withCentre (centre);
    g.setColour (juce::Colour (0x22000000));
    g.fillRoundedRectangle (plate.translated (0.0f, 1.0f), 4.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd8d6d0), plate.getX(), plate.getY(),
                                             juce::Colour (0xff97948d), plate.getX(), plate.getBottom(), false));
    g.fillRoundedRectangle (plate, 4.0f);
    g.setColour (juce::Colour (0xff6e6b65));
    g.drawRoundedRectangle (plate, 4.0f, 0.6f);
}

void drawMixKnob (juce::Graphics& g)
{
    // Printed ticks outside the turning circle.
    for (int i = 0; i <= 10; ++i)
    {
        const float angle = mixSweepStart + mixSweep * (float) i / 10.0f;
        g.setColour (colours::engraving);
        g.drawLine ({ polar (mixCentre, 9.5f, angle), polar (mixCentre, i % 5 == 0 ? 12.5f : 11.0f, angle) },
                    i % 5 == 0 ? 0.9f : 0.6f);
    }

    drawEngravedAt (g, "DRY", polar (mixCentre, 20.0f, mixSweepStart).translated (-3.0f, 3.0f), 6.5f);
    drawEngravedAt (g, "WET", polar (mixCentre, 20.0f, mixSweepStart + mixSweep).translated (3.0f, 3.0f), 6.5f);
    drawEngravedAt (g, "MIX", mixCentre.translated (0.0f, 24.0f), 8.5f);

    const auto face = juce::Rectangle<float> (mixRadius * 2.0f, mixRadius * 2.0f).withCentre (mixCentre);
    g.setColour (juce::Colour (0x50000000));
    g.fillEllipse (face.expanded (1.2f).translated (0.0f, 0.8f));

    // Radially symmetric shading: the editor turns this face, so only the
    // pointer may show which way it faces.
    juce::ColourGradient shade (juce::Colour (0xff3a3a3a), mixCentre.x, mixCentre.y,
                                juce::Colour (0xff0b0b0b), mixCentre.x + mixRadius, mixCentre.y, true);
    g.setGradientFill (shade);
    g.fillEllipse (face);
    g.setColour (juce::Colour (0xff545454));
    g.drawEllipse (face.reduced (0.4f), 0.5f);
    g.setColour (juce::Colour (0xffeeeeee));
    // The pointer is painted at the end of the sweep, so the unturned face reads fully WET; a
    // rotation applied to it must be measured from there, not from the start or the middle.
    g.drawLine ({ polar (mixCentre, 1.5f, mixSweepStart + mixSweep), polar (mixCentre, 5.8f, mixSweepStart + mixSweep) }, 1.1f);
}

void drawMeterSelectorLabels (juce::Graphics& g)
{
    drawEngravedAt (g, "+10", meterLabelPlus10, 9.0f);
    drawEngravedAt (g, "GR", meterLabelGR, 9.0f);
    drawEngravedAt (g, "+4", meterLabelPlus4, 9.0f);

    for (auto label : { meterLabelPlus10, meterLabelGR, meterLabelPlus4 })
    {
        const auto direction = label - meterSwitchCentre;
        // Inverse of polar: x and minus y give the angle clockwise from up, as screen y grows
        // downward. A label straight to the right, direction (50, 0), yields pi / 2.
        const float angle = std::atan2 (direction.x, -direction.y);
        g.setColour (colours::engraving);
        g.drawLine ({ polar (meterSwitchCentre, 43.0f, angle), polar (meterSwitchCentre, 47.0f, angle) }, 1.1f);
    }

    drawEngraved (g, "METER", { 850.0f, 83.0f, 80.0f, 12.0f }, 9.5f);
}

void drawMeterBezel (juce::Graphics& g)
{
    // The bezel is a filled block 7 units larger on each side than the meter window, so it has to
    // be painted before the face, or it would hide it.
    const auto bezel = meterWindow.expanded (7.0f);
    g.setColour (juce::Colour (0x40000000));
    g.fillRoundedRectangle (bezel.translated (0.0f, 1.5f).expanded (1.0f), 6.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2926), bezel.getX(), bezel.getY(),
                                             juce::Colour (0xff0d0d0c), bezel.getX(), bezel.getBottom(), false));
    g.fillRoundedRectangle (bezel, 6.0f);
    g.setColour (juce::Colour (0x30ffffff));
    g.drawRoundedRectangle (bezel.reduced (0.5f), 6.0f, 0.7f);
}

void drawTubeWindow (juce::Graphics& g)
{
    // Grows from tubeArea by 6 units at the sides and 5 above and below, so moving that area moves
    // the window and its caption with it.
    const auto window = tubeArea.expanded (6.0f, 5.0f);
    g.setColour (juce::Colour (0x40000000));
    g.fillRoundedRectangle (window.translated (0.0f, 1.2f).expanded (1.0f), 8.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff060505), window.getX(), window.getY(),
                                             juce::Colour (0xff1d1a17), window.getX(), window.getBottom(), false));
    g.fillRoundedRectangle (window, 8.0f);
    g.setColour (juce::Colour (0xffb9b6af));
    g.drawRoundedRectangle (window, 8.0f, 1.2f);
    drawEngravedAt (g, "OPTICAL CELL", window.getCentre().translated (0.0f, 33.0f), 6.5f);
}
} // namespace

// Draws the face from its background up to the glass. Lighting changes colours only; both states
// share all geometry, so the unlit image can replace the lit face on the panel without shifting a
// mark.
void drawMeterFace (juce::Graphics& g, bool lit)
{
    const auto& face = meterWindow;
    juce::Graphics::ScopedSaveState state (g);
    // Confines arcs, text and glass to the window. The saved state lifts the clip on return;
    // otherwise the tube window that drawPanel paints next would be cut away.
    g.reduceClipRegion (face.toNearestInt());

    if (lit)
    {
        juce::ColourGradient glow (juce::Colour (0xfffff0c4), face.getCentreX(), face.getBottom(),
                                   juce::Colour (0xffd9b872), face.getX(), face.getY(), true);
        g.setGradientFill (glow);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff77715f), face.getCentreX(), face.getBottom(),
                                                 juce::Colour (0xff4a463b), face.getX(), face.getY(), true));
    }
    g.fillRect (face);

    const auto ink = lit ? juce::Colour (0xff1b1710) : juce::Colour (0xff2d2a22);
    const auto red = lit ? colours::meterRed : juce::Colour (0xff5e3a2c);

    // Scale arc, the red zone above 0 VU, ticks and figures.
    const float vuZero = vuPosition (0.0f), vuLow = vuPosition ((float) needle::faceMarks[0]),
                vuHigh = vuPosition ((float) std::end (needle::faceMarks)[-1]);
    juce::Path arc;
    // Starts at the first entry of faceMarks, which the code takes as the lowest; the red arc ends
    // at the last entry, taken as the highest. Angles in addCentredArc run clockwise from up, as
    // in polar, so arcs and ticks agree.
    arc.addCentredArc (needlePivot.x, needlePivot.y, 57.0f, 57.0f, 0.0f,
                       needleAngle (vuLow), needleAngle (vuZero), true);
    g.setColour (ink);
    g.strokePath (arc, juce::PathStrokeType (0.9f));
    juce::Path redArc;
    // A stroke of 2.6 at radius 58 covers 56.7 to 59.3, and the thin arc at 57 covers 56.55 to
    // 57.45, so the red band thickens outward from nearly the same inner edge.
    redArc.addCentredArc (needlePivot.x, needlePivot.y, 58.0f, 58.0f, 0.0f,
                          needleAngle (vuZero), needleAngle (vuHigh), true);
    g.setColour (red);
    g.strokePath (redArc, juce::PathStrokeType (2.6f));

    for (int db : needle::faceMarks)
    {
        const float angle = needleAngle (vuPosition ((float) db));
        // Zero belongs to the dark part: only figures above it turn red and get a plus, so 3
        // prints as "+3" and 0 as "0".
        g.setColour (db > 0 ? red : ink);
        g.drawLine ({ polar (needlePivot, 56.5f, angle), polar (needlePivot, 63.0f, angle) }, 0.9f);
        g.setFont (labelFont (7.0f, false));
        const auto at = polar (needlePivot, 71.0f, angle);
        const juce::String text = (db > 0 ? "+" : "") + juce::String (db);
        g.drawText (text, juce::Rectangle<float> (20.0f, 8.0f).withCentre (at), juce::Justification::centred, false);
    }

    for (float db : needle::faceMinorTicks)
    {
        const float angle = needleAngle (vuPosition (db));
        g.setColour ((db > 0.0f ? red : ink).withAlpha (0.8f));
        g.drawLine ({ polar (needlePivot, 56.5f, angle), polar (needlePivot, 59.5f, angle) }, 0.5f);
    }

    g.setColour (ink);
    g.setFont (labelFont (11.0f, true));
    g.drawText ("VU", juce::Rectangle<float> (40.0f, 14.0f).withCentre ({ face.getX() + 24.0f, face.getBottom() - 14.0f }),
                juce::Justification::centred, false);
    g.setFont (labelFont (5.0f, false));
    g.drawText ("QX STUDIO", juce::Rectangle<float> (60.0f, 8.0f).withCentre ({ face.getRight() - 28.0f, face.getBottom() - 12.0f }),
                juce::Justification::centred, false);

    // Glass: a soft reflection across the top and shade at the edges.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x30ffffff), face.getX(), face.getY(),
                                             juce::Colour (0x00ffffff), face.getX(), face.getY() + 30.0f, false));
    // Painted over the ink, so the reflection also veils the figures; it fades out 30 units below
    // the top edge.
    g.fillRect (face);
    g.setColour (juce::Colour (0x60000000));
    g.drawRect (face, 1.5f);
}

void drawPanel (juce::Graphics& g)
{
    const juce::Rectangle<float> plate (0.0f, 0.0f, 950.0f, 263.0f);
    // The fixed seed 5 gives the same grain on each run, which lets writePng recognise an
    // unchanged panel.
    drawBrushedMetal (g, plate, colours::plateLight, colours::plateDark, 5);

    // Bevel: light top edge, dark bottom, shadow cast by the toolbar.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x50000000), 0.0f, 0.0f,
                                             juce::Colour (0x00000000), 0.0f, 6.0f, false));
    g.fillRect (plate.withHeight (6.0f));
    g.setColour (juce::Colour (0x50ffffff));
    g.fillRect (0.0f, 6.0f, 950.0f, 0.6f);
    g.setColour (juce::Colour (0x60000000));
    g.fillRect (0.0f, 261.5f, 950.0f, 1.5f);

    // A darker painted band holding the meter section.
    const juce::Rectangle<float> band (372.0f, 12.0f, 206.0f, 240.0f);
    g.setColour (juce::Colour (0x14000000));
    g.fillRoundedRectangle (band, 6.0f);
    g.setColour (juce::Colour (0x30000000));
    g.drawRoundedRectangle (band, 6.0f, 0.8f);
    g.setColour (juce::Colour (0x40ffffff));
    g.drawRoundedRectangle (band.translated (0.0f, 0.8f), 6.0f, 0.5f);

    // The slot angle depends on x alone: about 0.51 radians at x 16 and 9.69 at x 934, so left and
    // right screws are turned differently.
    for (auto at : { P (16.0f, 18.0f), P (934.0f, 18.0f), P (16.0f, 245.0f), P (934.0f, 245.0f) })
        drawScrew (g, at, 5.0f, 0.35f + at.x * 0.01f);

    // Brand block.
    drawEngraved (g, "QX STUDIO", { 36.0f, 16.0f, 200.0f, 12.0f }, 9.0f, juce::Justification::centredLeft);
    drawEngraved (g, "QX-5T", { 34.0f, 26.0f, 220.0f, 34.0f }, 32.0f, juce::Justification::centredLeft);
    drawEngraved (g, "LEVELING AMPLIFIER", { 36.0f, 59.0f, 220.0f, 12.0f }, 9.5f, juce::Justification::centredLeft);
    g.setColour (colours::engraving);
    g.fillRect (36.0f, 73.0f, 160.0f, 0.9f);

    drawKnobScale (g, gainCentre, "GAIN");
    drawKnobScale (g, peakCentre, "PEAK REDUCTION");
    drawToggleLabels (g, modeCentre, "LIMIT", "COMP", nullptr);
    drawToggleLabels (g, powerCentre, "ON", "OFF", nullptr);
    drawEngraved (g, "POWER", { 836.0f, 172.0f, 80.0f, 12.0f }, 9.5f, juce::Justification::centredLeft);
    drawMixKnob (g);
    drawMeterSelectorLabels (g);

    drawMeterBezel (g);
    drawMeterFace (g, true);
    drawTubeWindow (g);

    drawEngraved (g, "MODEL QX-5T  OPTICAL TUBE LEVELER", { 600.0f, 238.0f, 300.0f, 10.0f }, 6.5f,
                  juce::Justification::centredRight);
}

void drawLogo (juce::Graphics& g, float width, float height)
{
    // Logical 300 x 100, scaled to fill the given size.
    g.addTransform (juce::AffineTransform::scale (width / 300.0f, height / 100.0f));
    const juce::Colour ink (0xff1f1f1f), accent (0xffb3261e);

    g.setColour (ink);
    g.setFont (labelFont (58.0f, true));
    g.drawText ("QX-5T", juce::Rectangle<float> (0.0f, 4.0f, 300.0f, 62.0f), juce::Justification::centred, false);
    g.setColour (accent);
    g.fillRect (40.0f, 68.0f, 220.0f, 2.0f);
    g.setColour (ink);
    g.setFont (labelFont (13.0f, true));
    // fromUTF8 is required because the two escaped bytes encode one middle dot; the plain char
    // constructor expects ASCII.
    g.drawText (juce::String::fromUTF8 ("QX STUDIO  \xc2\xb7  LEVELING AMPLIFIER"), juce::Rectangle<float> (0.0f, 74.0f, 300.0f, 20.0f),
                juce::Justification::centred, false);
}
} // namespace skin
