#include "EditorTestSupport.h"

#include "processor/NeedleLaw.h"
#include "tools/skin/SkinGeometry.h"

// The editor draws fixed source rectangles out of these strips; a wrong size
// or frame count shifts every frame.
TEST (SkinImages, HaveTheSizesTheEditorDrawsFrom)
{
    struct Expected
    {
        const char* name;
        const char* data;
        int size;
        int width, height;
    };

    const Expected images[] = {
        { "panel_custom", BinaryData::panel_custom_png, BinaryData::panel_custom_pngSize, 1900, 526 },
        { "logo", BinaryData::logo_png, BinaryData::logo_pngSize, 2063, 688 },
        { "knob", BinaryData::knob_png, BinaryData::knob_pngSize, 168, 168 * 103 },
        { "meter", BinaryData::meter_png, BinaryData::meter_pngSize, 168, 168 * 3 },
        { "needle_on", BinaryData::needle_on_png, BinaryData::needle_on_pngSize, 284, 102 * 105 },
        { "needle_off", BinaryData::needle_off_png, BinaryData::needle_off_pngSize, 284, 102 * 105 },
        { "needle_on_1x", BinaryData::needle_on_1x_png, BinaryData::needle_on_1x_pngSize, 142, 51 * 105 },
        { "needle_off_1x", BinaryData::needle_off_1x_png, BinaryData::needle_off_1x_pngSize, 142, 51 * 105 },
        { "meter_off", BinaryData::meter_off_png, BinaryData::meter_off_pngSize, 324, 156 },
        { "mode", BinaryData::mode_png, BinaryData::mode_pngSize, 112, 224 },
        { "power", BinaryData::power_png, BinaryData::power_pngSize, 112, 224 },
        { "tube_dark", BinaryData::tube_dark_png, BinaryData::tube_dark_pngSize, 430, 184 },
        { "tube_lit", BinaryData::tube_lit_png, BinaryData::tube_lit_pngSize, 430, 184 },
    };

    for (const auto& expected : images)
    {
        SCOPED_TRACE (expected.name);
        const auto image = juce::ImageFileFormat::loadFrom (expected.data, (size_t) expected.size);
        EXPECT_EQ (image.getWidth(), expected.width);
        EXPECT_EQ (image.getHeight(), expected.height);
    }
}

namespace
{
// The angle, clockwise from up, of the white pointer of one knob frame: the
// mean direction of its near-white pixels seen from the frame's centre.
float pointerAngle (const juce::Image& strip, int frame)
{
    const juce::Image::BitmapData data (strip, juce::Image::BitmapData::readOnly);
    double sx = 0.0, sy = 0.0;
    for (int y = 0; y < 168; ++y)
        for (int x = 0; x < 168; ++x)
        {
            const auto c = data.getPixelColour (x, 168 * frame + y);
            const double dx = x + 0.5 - 84.0, dy = y + 0.5 - 84.0;
            if (c.getBrightness() > 0.93f && c.getSaturation() < 0.1f && dx * dx + dy * dy > 20.0 * 20.0
                && dx * dx + dy * dy < 70.0 * 70.0)
            {
                sx += dx;
                sy += dy;
            }
        }
    return (float) std::atan2 (sx, -sy);
}
} // namespace

// Frame f of the knob strip shows the value f / 102; its pointer must sweep
// evenly from the "Min" end to the "Max" end, so that each frame points at the
// label the knob's text gives for that value.
TEST (SkinImages, KnobFramesSweepEvenlyFromMinToMax)
{
    const auto strip = juce::ImageFileFormat::loadFrom (BinaryData::knob_png, (size_t) BinaryData::knob_pngSize);
    const float degree = juce::MathConstants<float>::pi / 180.0f;

    for (int frame : { 0, 26, 51, 76, 102 })
    {
        SCOPED_TRACE (frame);
        const float expected = (-150.0f + 300.0f * (float) frame / 102.0f) * degree;
        EXPECT_NEAR (pointerAngle (strip, frame), expected, 3.0f * degree);
    }
}

namespace
{
constexpr float degree = juce::MathConstants<float>::pi / 180.0f;

// The angle, clockwise from up about `pivot`, of what stands out in the annulus
// between two radii within a window of angles: the darker half of the pixels
// for printed ink, or the opaque ones for a needle on a transparent frame. The
// second member is the weight found, about a pixel's worth per pixel of mark.
std::pair<float, double> angleOfMark (const juce::Image& image, juce::Rectangle<int> area, juce::Point<float> pivot,
                                      float innerRadius, float outerRadius, float fromAngle, float toAngle, bool opaque)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    std::vector<std::pair<float, float>> samples; // angle, darkness or opacity
    float lightest = 0.0f, darkest = 1.0f;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const float dx = (float) x + 0.5f - pivot.x, dy = (float) y + 0.5f - pivot.y;
            const float r = std::hypot (dx, dy), angle = std::atan2 (dx, -dy);
            if (r < innerRadius || r > outerRadius || angle < fromAngle || angle > toAngle)
                continue;
            const auto c = data.getPixelColour (x, y);
            const float value = opaque ? c.getFloatAlpha() : 0.299f * c.getFloatRed() + 0.587f * c.getFloatGreen() + 0.114f * c.getFloatBlue();
            samples.emplace_back (angle, value);
            lightest = std::max (lightest, value);
            darkest = std::min (darkest, value);
        }

    double sum = 0.0, weights = 0.0;
    for (const auto& [angle, value] : samples)
    {
        const float weight = opaque ? (value > 0.8f ? value : 0.0f)
                                    : std::max (0.0f, 0.5f - (value - darkest) / (lightest - darkest));
        sum += (double) weight * angle;
        weights += weight;
    }
    return { weights > 0.0 ? (float) (sum / weights) : 0.0f, weights };
}
} // namespace

// Each figure printed on the VU face sits where the meter law puts the needle
// for its dB, and the needle frame the editor draws for that position points
// at it, on the panel (lit) and on the power-off cover, at both resolutions.
TEST (SkinImages, NeedleFramesPointAtThePrintedMarks)
{
    using namespace skin::geometry;
    const auto panel = editortest::decode (BinaryData::panel_custom_png, BinaryData::panel_custom_pngSize);
    const auto cover = editortest::decode (BinaryData::meter_off_png, BinaryData::meter_off_pngSize);
    const auto needles = editortest::decode (BinaryData::needle_on_png, BinaryData::needle_on_pngSize);
    const auto needles1x = editortest::decode (BinaryData::needle_on_1x_png, BinaryData::needle_on_1x_pngSize);

    for (int db : needle::faceMarks)
    {
        SCOPED_TRACE (juce::String (db) + " dB");
        const float position = (float) needle::markPosition (db);
        const float expected = needleAngle (position);

        // Printed ticks: only the figures' ticks reach 59.5 .. 62.5 units from the pivot.
        const auto onPanel = angleOfMark (panel, panel.getBounds(), needlePivot * 2.0f, 119.0f, 125.0f,
                                          expected - 3.0f * degree, expected + 3.0f * degree, false);
        const auto onCover = angleOfMark (cover, cover.getBounds(), (needlePivot - meterWindow.getPosition()) * 2.0f,
                                          119.0f, 125.0f, expected - 3.0f * degree, expected + 3.0f * degree, false);
        ASSERT_GT (onPanel.second, 1.0) << "no tick printed near the mark";
        ASSERT_GT (onCover.second, 1.0) << "no tick printed near the mark on the cover";
        EXPECT_NEAR (onPanel.first, expected, 0.1f * degree);
        EXPECT_NEAR (onCover.first, expected, 0.1f * degree);

        // The frames the editor picks for this position (Editor::paint).
        const int frame = juce::roundToInt (position * 104.0f);
        const int frame1x = (int) std::floor (position * 104.0f + 0.5f);
        const auto pivot = needlePivot - needleArea.getPosition();
        const auto needle2x = angleOfMark (needles, { 0, 102 * frame, 284, 102 }, pivot * 2.0f + juce::Point<float> (0.0f, 102.0f * (float) frame),
                                           84.0f, 116.0f, -juce::MathConstants<float>::pi, juce::MathConstants<float>::pi, true);
        const auto needle1x = angleOfMark (needles1x, { 0, 51 * frame1x, 142, 51 }, pivot + juce::Point<float> (0.0f, 51.0f * (float) frame1x),
                                           42.0f, 58.0f, -juce::MathConstants<float>::pi, juce::MathConstants<float>::pi, true);
        ASSERT_GT (needle2x.second, 1.0);
        ASSERT_GT (needle1x.second, 1.0);
        EXPECT_NEAR (needle2x.first, onPanel.first, 0.6f * degree);
        EXPECT_NEAR (needle1x.first, onPanel.first, 0.6f * degree);
    }
}
