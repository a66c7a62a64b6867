/*
 * Compares the editor's rendered pixels with reference pictures built from the same embedded
 * images. Each test first sets parameters, the needle position or a private editor field, then
 * hands expectDrawn a panel rectangle, the drawing it expects and some near misses. That method
 * renders the editor once, builds one reference per drawing over a fresh panel, and compares only
 * the pixels well inside the rectangle. The match must be exact, so a reference has to repeat the
 * editor's transform, resampling and drawing order. The fixture's parameter is the editor width,
 * and it also decides which needle images a reference uses.
 */
#include "EditorTestSupport.h"

using namespace editortest;
using Access = EditorTestAccess;

namespace
{
struct Skin
{
    juce::Image panel = decode (BinaryData::panel_custom_png, BinaryData::panel_custom_pngSize);
    juce::Image knob = decode (BinaryData::knob_png, BinaryData::knob_pngSize);
    juce::Image meter = decode (BinaryData::meter_png, BinaryData::meter_pngSize);
    juce::Image mode = decode (BinaryData::mode_png, BinaryData::mode_pngSize);
    juce::Image power = decode (BinaryData::power_png, BinaryData::power_pngSize);
    juce::Image meterOff = decode (BinaryData::meter_off_png, BinaryData::meter_off_pngSize);
    juce::Image needleOn = decode (BinaryData::needle_on_png, BinaryData::needle_on_pngSize);
    juce::Image needleOff = decode (BinaryData::needle_off_png, BinaryData::needle_off_pngSize);
    juce::Image needleOn1x = decode (BinaryData::needle_on_1x_png, BinaryData::needle_on_1x_pngSize);
    juce::Image needleOff1x = decode (BinaryData::needle_off_1x_png, BinaryData::needle_off_1x_pngSize);
    juce::Image tubeDark = decode (BinaryData::tube_dark_png, BinaryData::tube_dark_pngSize);
    juce::Image tubeLit = decode (BinaryData::tube_lit_png, BinaryData::tube_lit_pngSize);
};

using PanelDrawing = std::function<void (juce::Graphics&, const Skin&)>;

class EditorPaint : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        editor = std::make_unique<Editor> (processor);
        resize (*editor, GetParam());
    }

    int width() const { return editor->getWidth(); }

    // The panel image with one element drawn over it in panel coordinates,
    // under the same transform the editor uses.
    juce::Image reference (const PanelDrawing& draw) const
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff545454));
        // The transform added last acts on a point first, so panel points move down 36 and are
        // then scaled. At width 1900 panel y 112 lands on (112 + 36) * 2 = 296; swapping the two
        // lines would leave the 36 unscaled.
        g.addTransform (juce::AffineTransform::scale ((float) width() / 950.0f));
        g.addTransform (juce::AffineTransform::translation (0.0f, 36.0f));
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (skin.panel, 0, 0, 950, 263, 0, 0, 1900, 526);
        draw (g, skin);
        return image;
    }

    // Image pixels well inside a panel rectangle.
    juce::Rectangle<int> inside (juce::Rectangle<float> panelArea) const
    {
        // The shrinking keeps out edge pixels, which blend with what lies around the element. For
        // gainArea at width 950, the rectangle (230, 112, 84, 84) moves to y 148, loses 2 on each
        // side, then 1 more, and ends as (233, 151, 78, 78).
        const float s = (float) width() / 950.0f;
        return panelArea.translated (0.0f, 36.0f).transformedBy (juce::AffineTransform::scale (s))
            .reduced (2.0f * s).getSmallestIntegerContainer().reduced (1);
    }

    // Checks that the editor's pixels inside area equal the reference drawing of
    // `expected` exactly and differ from every drawing in `others`.
    void expectDrawn (juce::Rectangle<float> panelArea, const PanelDrawing& expected,
                      std::initializer_list<PanelDrawing> others)
    {
        const auto shown = render (*editor);
        const auto area = inside (panelArea);
        EXPECT_EQ (difference (shown, reference (expected), area), 0);
        int n = 0;
        // A near miss that also matched would mean the element is hidden or the area shows nothing
        // of it, which the exact match alone could not tell.
        for (const auto& other : others)
            EXPECT_GT (difference (shown, reference (other), area), 0) << "alternative " << n++;
    }

    static PanelDrawing knobFrame (int x, int frame)
    {
        // Frames are stacked downwards, each 168 pixels high and drawn at half size, so frame 26
        // starts at source row 4368. Capturing by value matters because the drawing runs after
        // this function has returned.
        return [=] (juce::Graphics& g, const Skin& s) { g.drawImage (s.knob, x, 112, 84, 84, 0, 168 * frame, 168, 168); };
    }

    PanelDrawing needleFrame (int frame, bool on) const
    {
        // The limit is 959.5, so widths 713 and 950 take the 1x strips and 1900 the full-size
        // ones.
        const bool full = width() > 950 * 1.01;
        return [=] (juce::Graphics& g, const Skin& s) {
            // The unlit cover goes down before the needle, because its rectangle contains the
            // needle's and would hide it if drawn later.
            if (! on)
                g.drawImage (s.meterOff, 394, 72, 162, 78, 0, 0, 324, 156);
            if (full)
                g.drawImage (on ? s.needleOn : s.needleOff, 404, 99, 142, 51, 0, 102 * frame, 284, 102);
            else
                g.drawImage (on ? s.needleOn1x : s.needleOff1x, 404, 99, 142, 51, 0, 51 * frame, 142, 51);
        };
    }

    static PanelDrawing tube (float glow)
    {
        return [=] (juce::Graphics& g, const Skin& s) {
            const juce::Rectangle<float> area (425.8f, 185.0f, 98.4f, 42.0f);
            g.drawImage (s.tubeDark, area, juce::RectanglePlacement::stretchToFit);
            if (glow > 0.0f)
            {
                // Set only after the dark tube is drawn, since the opacity applies to every later
                // image and would fade that one too.
                g.setOpacity (glow);
                g.drawImage (s.tubeLit, area, juce::RectanglePlacement::stretchToFit);
            }
        };
    }

    void showNeedle (float position)
    {
        // The editor picks up the stored position in its timer callback, so one tick is run by
        // hand before rendering.
        processor.needlePosition.store (position);
        editor->timerCallback();
    }

    // Declared before the editor, which is built on it, so that the editor is destroyed first.
    Processor processor;
    std::unique_ptr<Editor> editor;
    Skin skin;
};

const juce::Rectangle<float> gainArea { 230.0f, 112.0f, 84.0f, 84.0f };
const juce::Rectangle<float> peakArea { 636.0f, 112.0f, 84.0f, 84.0f };
const juce::Rectangle<float> needleArea { 404.0f, 99.0f, 142.0f, 51.0f };
const juce::Rectangle<float> tubeArea { 425.8f, 185.0f, 98.4f, 42.0f };
// Centred on (148.5, 178), the point the mix knob turns about.
const juce::Rectangle<float> mixArea { 143.0f, 172.5f, 11.0f, 11.0f };
} // namespace

TEST_P (EditorPaint, KnobsShowTheFrameOfTheirValueWithHalvesToEven)
{
    struct Case { float value; int frame; };
    // The two middle cases are exact ties: 0.25 * 102 = 25.5 goes up to 26, while 0.75 * 102 =
    // 76.5 goes down to 76. Rounding halves up would give 77 for the second.
    for (const auto c : { Case { 1.0f, 102 }, Case { 0.25f, 26 }, Case { 0.75f, 76 }, Case { 0.0f, 0 } })
    {
        SCOPED_TRACE (c.value);
        setPlain (processor, "gain", c.value);
        // The second knob gets the complement, so the two show different frames and a mix-up of
        // their parameters would be noticed.
        setPlain (processor, "peak_reduct", 1.0f - c.value);
        // The near miss is a neighbouring frame; 102 is the last one, so there it steps back
        // instead.
        const int other = c.frame == 102 ? 101 : c.frame + 1;
        expectDrawn (gainArea, knobFrame (230, c.frame), { knobFrame (230, other) });

        const int peakFrame = juce::roundToInt ((1.0f - c.value) * 102.0f);
        expectDrawn (peakArea, knobFrame (636, peakFrame), { knobFrame (636, peakFrame == 102 ? 101 : peakFrame + 1) });
    }
}

TEST_P (EditorPaint, SwitchesShowTheirPosition)
{
    const auto meterFrame = [] (int f) {
        return [=] (juce::Graphics& g, const Skin& s) { g.drawImage (s.meter, 759, 47, 84, 84, 0, 168 * f, 168, 168); };
    };
    for (int index : { 0, 1, 2 })
    {
        SCOPED_TRACE (index);
        setPlain (processor, "meter", (float) index);
        // The near miss is the next position, wrapping from 2 to 0.
        expectDrawn ({ 759.0f, 47.0f, 84.0f, 84.0f }, meterFrame (index), { meterFrame ((index + 1) % 3) });
    }

    // The member pointer picks the strip, so one drawing serves both two-position switches.
    const auto toggle = [] (const juce::Image Skin::* strip, int x, int f) {
        return [=] (juce::Graphics& g, const Skin& s) { g.drawImage (s.*strip, x, 150, 56, 56, 0, 112 * f, 112, 112); };
    };
    for (int on : { 0, 1 })
    {
        SCOPED_TRACE (on);
        setPlain (processor, "comp_limit", (float) on);
        setPlain (processor, "power", (float) on);
        expectDrawn ({ 70.0f, 150.0f, 56.0f, 56.0f }, toggle (&Skin::mode, 70, on), { toggle (&Skin::mode, 70, 1 - on) });
        expectDrawn ({ 773.0f, 150.0f, 56.0f, 56.0f }, toggle (&Skin::power, 773, on), { toggle (&Skin::power, 773, 1 - on) });
    }
}

TEST_P (EditorPaint, NeedleShowsThePositionsFrameOnBothPaths)
{
    // Positions map to frames 0 to 104, so 0.5 gives 0.5 * 104 = 52.
    struct Case { float position; int frame; };
    for (const auto c : { Case { 0.5f, 52 }, Case { 1.0f, 104 }, Case { 0.0f, 0 } })
    {
        SCOPED_TRACE (c.position);
        showNeedle (c.position);
        expectDrawn (needleArea, needleFrame (c.frame, true), { needleFrame (c.frame == 104 ? 103 : c.frame + 1, true) });
    }

    // Exactly halfway between two frames (an even one and the next) the 1x path
    // rounds up (floor(v + 0.5)) and the full-size path rounds halves to even.
    for (int k = 2; k < 104; k += 2)
    {
        const float position = (float) ((k + 0.5) / 104.0);
        // Storing the position as a float can shift the product slightly off the half, and then it
        // would not test a tie. Such a k is skipped, and the first exact one ends the test.
        if (position * 104.0f != (float) k + 0.5f)
            continue;

        SCOPED_TRACE (k);
        showNeedle (position);
        const bool full = width() > 950 * 1.01;
        // With k = 2 the value is 2.5: the full-size path shows frame 2 and the 1x path frame 3,
        // each having the other's answer as its near miss.
        expectDrawn (needleArea, needleFrame (full ? k : k + 1, true), { needleFrame (full ? k + 1 : k, true) });
        return;
    }
    FAIL() << "no position lands exactly halfway between two frames";
}

TEST_P (EditorPaint, PowerOffCoversTheMeterAndDrawsTheUnlitNeedle)
{
    setPlain (processor, "power", 0.0f);
    for (float position : { 0.3f, 0.9f })
    {
        SCOPED_TRACE (position);
        showNeedle (position);
        // Neither position is a tie: 0.3 gives 31.2 and frame 31, 0.9 gives 93.6 and frame 94.
        const int frame = juce::roundToInt (position * 104.0f);
        expectDrawn (needleArea, needleFrame (frame, false), { needleFrame (frame, true) });
        // This strip ends at y 99, where the needle's rectangle begins, so it checks the cover by
        // itself.
        expectDrawn ({ 394.0f, 72.0f, 162.0f, 27.0f }, needleFrame (frame, false), { needleFrame (frame, true) });
    }
}

TEST_P (EditorPaint, TubeGlowsWithItsOpacity)
{
    // Written straight into the editor with no tick afterwards, because a tick would move the glow
    // towards its own target. At 0.001 the tube must still look fully dark.
    Access::tubeGlow (*editor) = 0.001f;
    expectDrawn (tubeArea, tube (0.0f), { tube (0.5f) });
    Access::tubeGlow (*editor) = 0.5f;
    expectDrawn (tubeArea, tube (0.5f), { tube (0.0f), tube (1.0f) });
    Access::tubeGlow (*editor) = 1.0f;
    expectDrawn (tubeArea, tube (1.0f), { tube (0.5f) });
}

TEST_P (EditorPaint, MixKnobTurnsThePanelInsideItsCircle)
{
    const auto turned = [] (float mix) {
        return [=] (juce::Graphics& g, const Skin& s) {
            // Full mix means no turn, 0.5 gives -135 degrees and 0 gives -270 degrees, about the
            // knob's centre in panel coordinates.
            g.addTransform (juce::AffineTransform::rotation ((mix - 1.0f) * 3.1415927f * 1.5f, 148.5f, 178.0f));
            g.drawImage (s.panel, 0, 0, 950, 263, 0, 0, 1900, 526);
        };
    };
    const PanelDrawing unturned = [] (juce::Graphics&, const Skin&) {};

    setPlain (processor, "mix", 1.0f);
    expectDrawn (mixArea, unturned, { turned (0.0f), turned (0.5f) });
    setPlain (processor, "mix", 0.0f);
    expectDrawn (mixArea, turned (0.0f), { unturned, turned (0.5f) });

    // Outside the circle the panel is untouched.
    expectDrawn ({ 120.0f, 100.0f, 20.0f, 20.0f }, unturned, {});
}

TEST_P (EditorPaint, MixTooltipShowsTheValueWithOneDecimal)
{
    const auto tooltip = [] (const char* text) {
        return [=] (juce::Graphics& g, const Skin&) {
            // The fill's alpha is 0xee, so the panel shows through slightly and has to be drawn
            // beneath it, as reference does.
            const juce::Rectangle<float> tip (112.0f, 143.0f, 78.0f, 20.0f);
            g.setColour (juce::Colour (0xee252525));
            g.fillRoundedRectangle (tip, 3.0f);
            g.setColour (juce::Colour (0xffeeeeee));
            g.setFont (juce::Font (11.0f));
            g.drawText (text, tip, juce::Justification::centred, true);
        };
    };
    const juce::Rectangle<float> tipArea (112.0f, 143.0f, 78.0f, 20.0f);

    setPlain (processor, "mix", 0.0f);
    Access::showMixTooltip (*editor) = true;
    expectDrawn (tipArea, tooltip ("MIX 0.0%"), { tooltip ("MIX 0%"), tooltip ("MIX 100.0%") });
    // 0.375 is exact in binary, so 37.5 is reached without rounding.
    setPlain (processor, "mix", 0.375f);
    expectDrawn (tipArea, tooltip ("MIX 37.5%"), { tooltip ("MIX 37.4%") });

    Access::showMixTooltip (*editor) = false;
    expectDrawn (tipArea, [] (juce::Graphics&, const Skin&) {}, { tooltip ("MIX 37.5%") });
}

// The heights that follow are 224, 299 and 598. Both needle paths are covered, so keep at least
// one width on each side of 959.5.
INSTANTIATE_TEST_SUITE_P (Widths, EditorPaint, ::testing::Values (713, 950, 1900));
