#include "EditorTestSupport.h"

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
