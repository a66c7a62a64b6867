/*
 * Sets up, tears down, lays out and paints the plug-in window. The constructor loads the images,
 * wires the toolbar, restores the saved size and then starts the 60 Hz timer. The timer callback
 * updates needle position, tube glow and tooltip state, and paint draws from those fields and from
 * parameter values read at that moment. Painting and button layout share one scale, width / 950,
 * so picture and buttons stay aligned. Once detached is set, paint returns before it reads the
 * processor.
 */
#include "editor/Editor.h"

#include "editor/Fonts.h"
#include "editor/ParameterSnapshot.h"
#include "editor/NamedResources.h"
#include "processor/Processor.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>

// Raw pointers without ownership: the constructor adds each editor and the destructor removes it,
// so Apply To All can resize every entry.
std::vector<Editor*> Editor::openEditors;

namespace
{
juce::Image decode (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// Entry i describes button i of toolbarButtons(). The constructor and resized() pair the two lists
// by index, so a button added to one must be added at the same place in the other.
struct ToolbarLayout
{
    const char* componentId;
    juce::Rectangle<float> logicalBounds;
};

// In the member order of the buttons.
const ToolbarLayout toolbarLayout[] = {
    { "previous-preset", { 7.0f, 7.0f, 21.0f, 22.0f } },
    { "next-preset", { 29.0f, 7.0f, 21.0f, 22.0f } },
    { "preset-browser", { 51.0f, 7.0f, 221.0f, 22.0f } },
    { "input-enable", { 277.0f, 7.0f, 21.0f, 22.0f } },
    { "slot-a", { 303.0f, 7.0f, 21.0f, 22.0f } },
    { "slot-b", { 325.0f, 7.0f, 21.0f, 22.0f } },
    { "copy", { 351.0f, 7.0f, 39.0f, 22.0f } },
    { "paste", { 391.0f, 7.0f, 39.0f, 22.0f } },
    { "more", { 928.0f, 7.0f, 21.0f, 22.0f } },
};

constexpr double aspectRatio = 950.0 / 299.0;

// Rounds a frame position held as float to a frame index 0..frameCount - 1. A
// position that is not finite (a damaged meter reading or host value) shows
// the first frame; the float is limited before it becomes an int.
int frameIndex (float position, int frameCount, bool halvesUp)
{
    if (! std::isfinite (position))
        return 0;
    const float limited = juce::jlimit (-1.0f, (float) frameCount, position);
    // The two roundings differ at exact halves: floor (x + 0.5) takes 2.5 to 3, roundToInt takes
    // it to the even 2. The final clamp brings the loose limits of -1 and frameCount back into
    // range.
    const int frame = halvesUp ? (int) std::floor (limited + 0.5f) : juce::roundToInt (limited);
    return juce::jlimit (0, frameCount - 1, frame);
}
} // namespace

// EditorAnchor is the first base, so standIn already exists when AudioProcessorEditor receives it
// here, and it outlives that base on destruction.
Editor::Editor (Processor& processorToEdit)
    : juce::AudioProcessorEditor (standIn), audioProcessor (processorToEdit)
{
    Fonts::installDefaultTypeface();

    panelImage = decode (BinaryData::panel_custom_png, BinaryData::panel_custom_pngSize);
    knobImage = decode (BinaryData::knob_png, BinaryData::knob_pngSize);
    meterImage = decode (BinaryData::meter_png, BinaryData::meter_pngSize);
    needleOnImage = decode (BinaryData::needle_on_png, BinaryData::needle_on_pngSize);
    needleOffImage = decode (BinaryData::needle_off_png, BinaryData::needle_off_pngSize);
    needleOn1xImage = decode (BinaryData::needle_on_1x_png, BinaryData::needle_on_1x_pngSize);
    needleOff1xImage = decode (BinaryData::needle_off_1x_png, BinaryData::needle_off_1x_pngSize);
    meterOffImage = decode (BinaryData::meter_off_png, BinaryData::meter_off_pngSize);
    modeImage = decode (BinaryData::mode_png, BinaryData::mode_pngSize);
    powerImage = decode (BinaryData::power_png, BinaryData::power_pngSize);
    needlePosition = audioProcessor.needlePosition.load();

    setLookAndFeel (&style);

    for (auto* button : toolbarButtons())
    {
        addAndMakeVisible (*button);
        button->getProperties().set ("toolbar", true);
    }

    const auto buttons = toolbarButtons();
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setComponentID (toolbarLayout[i].componentId);
    connectToolbarActions();

    // Opening the editor adds the A/B slots to the saved state.
    getComparisonTree (audioProcessor);

    const int width = loadSavedEditorWidth();
    // The height follows the width: 950 gives 299 and 713 gives 224. This already calls resized(),
    // so the buttons must be ready by now.
    setSize (width, juce::roundToInt (width * 299.0 / 950.0));
    setResizable (true, false);
    openEditors.push_back (this);

    if (auto* boundsConstrainer = getConstrainer())
        boundsConstrainer->setFixedAspectRatio (aspectRatio);
    setResizeLimits (minimumWidth, 224, maximumWidth, 598);

    // One direct pass sets the preset name, toggle states and compared values now instead of at
    // the first tick.
    timerCallback();
    setWantsKeyboardFocus (true);
    startTimerHz (60);
}

Editor::~Editor()
{
    openEditors.erase (std::remove (openEditors.begin(), openEditors.end(), this), openEditors.end());
    stopTimer();
    aboutWindow.reset();
    // The window shows the panel without owning it, so it has to go before the panel does.
    presetWindow.reset();
    presetPanel.reset();
    // style is a member and dies before the Component base, so the base must stop referring to it
    // first.
    setLookAndFeel (nullptr);
    // The framework told only the stand-in that this editor goes.
    if (! detached)
        audioProcessor.editorBeingDeleted (this);
}

void Editor::detachFromProcessor()
{
    // The processor may go on a thread of the host's; the windows and the
    // timer belong to the message thread.
    std::optional<juce::MessageManagerLock> lock;
    // From another thread the lock waits for the message thread and is held until this method
    // returns, so no paint, timer or mouse callback runs halfway through the detachment.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        lock.emplace();

    detached = true;
    stopTimer();
    // Both hold the processor; the preset panel polls it at 15 Hz.
    aboutWindow.reset();
    presetWindow.reset();
    presetPanel.reset();
    for (auto* button : toolbarButtons())
    {
        button->onClick = nullptr;
        button->setEnabled (false);
    }
    // This points into the processor. With null, mouseDrag() and mouseUp() return at once, so a
    // drag still under way ends without another call on the parameter.
    dragParameter = nullptr;
    audioProcessor.editorBeingDeleted (this);
    repaint();
}

std::array<juce::TextButton*, 9> Editor::toolbarButtons() noexcept
{
    return { &previousButton, &nextButton, &presetButton, &inputButton, &slotAButton,
             &slotBButton, &copyButton, &pasteButton, &moreButton };
}

// Turns the parameter's normalised 0..1 value into its own range, or gives 0 for an unknown id. It
// does not test detached, so it must not be called after detachment.
float Editor::getPlainValue (const char* parameterId) const
{
    if (auto* parameter = audioProcessor.parameters.getParameter (parameterId))
        return parameter->convertFrom0to1 (safeNormalisedValue (*parameter));
    return 0.0f;
}

void Editor::drawFilmstripFrame (juce::Graphics& g, const juce::Image& strip, int x, int y, int w, int h,
                                 int frameCount, float value)
{
    // value is a 0..1 fraction of the strip: 0.5 with 103 frames gives frame 51, which for h = 84
    // starts at source row 2 * 84 * 51 = 8568.
    const int frame = frameIndex ((float) (frameCount - 1) * value, frameCount, false);
    g.drawImage (strip, x, y, w, h, 0, 2 * h * frame, 2 * w, 2 * h);
}

void Editor::drawToolbarBackdrop (juce::Graphics& g) const
{
    // Behind the first three buttons, which draw no background of their own.
    PresetUI::Style::drawThreeSlice (g, PresetUI::Style::getToolbarImage ("btn_header_bg_png"), { 7, 7, 265, 22 }, 2);
}

void Editor::paint (juce::Graphics& g)
{
    static const juce::Image tubeDarkImage = decode (BinaryData::tube_dark_png, BinaryData::tube_dark_pngSize);
    static const juce::Image tubeLitImage = decode (BinaryData::tube_lit_png, BinaryData::tube_lit_pngSize);

    g.fillAll (juce::Colour (0xff545454));
    if (detached)
        return;
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / 950.0f));

    drawToolbarBackdrop (g);
    g.setColour (juce::Colour (0xff171717));
    g.fillRect (0, 34, 950, 2);

    // Panel coordinates from here on.
    g.addTransform (juce::AffineTransform::translation (0.0f, 36.0f));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (panelImage, 0, 0, 950, 263, 0, 0, 1900, 526);

    drawFilmstripFrame (g, knobImage, 230, 112, 84, 84, 103, getPlainValue ("gain"));
    drawFilmstripFrame (g, knobImage, 636, 112, 84, 84, 103, getPlainValue ("peak_reduct"));

    drawFilmstripFrame (g, meterImage, 759, 47, 84, 84, 3, getPlainValue ("meter") / 2.0f);
    drawFilmstripFrame (g, modeImage, 70, 150, 56, 56, 2, getPlainValue ("comp_limit"));
    const bool powerOn = getPlainValue ("power") > 0.5f;
    g.drawImage (powerImage, 773, 150, 56, 56, 0, powerOn ? 112 : 0, 112, 112);

    if (! powerOn)
        g.drawImage (meterOffImage, 394, 72, 162, 78, 0, 0, 324, 156);

    // 0..1 spans 105 frames. The strip for low scales has 51 rows a frame, the other 102, so
    // position 0.5 gives frame 52 at source row 2652 or 5304.
    const float v = needlePosition * 104.0f;
    if (g.getInternalContext().getPhysicalPixelScaleFactor() <= 1.01f)
    {
        const int frame = frameIndex (v, 105, true);
        g.drawImage (powerOn ? needleOn1xImage : needleOff1xImage, 404, 99, 142, 51, 0, 51 * frame, 142, 51);
    }
    else
    {
        const int frame = frameIndex (v, 105, false);
        g.drawImage (powerOn ? needleOnImage : needleOffImage, 404, 99, 142, 51, 0, 102 * frame, 284, 102);
    }

    {
        juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        const juce::Rectangle<float> tubeArea (425.8f, 185.0f, 98.4f, 42.0f);
        g.setOpacity (1.0f);
        g.drawImage (tubeDarkImage, tubeArea, juce::RectanglePlacement::stretchToFit);

        if (tubeGlow > 0.001f)
        {
            g.setOpacity (juce::jlimit (0.0f, 1.0f, tubeGlow));
            g.drawImage (tubeLitImage, tubeArea, juce::RectanglePlacement::stretchToFit);
        }
    }

    const float mix = getPlainValue ("mix");
    {
        // The mix knob is the panel's own content inside a small circle, turned.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path knob;
        knob.addEllipse (142.0f, 171.5f, 13.0f, 13.0f);
        // The clip is set before the rotation, so the circle stays put and the picture inside it
        // turns about the circle's centre (148.5, 178). A mix of 1 leaves the picture as it is,
        // 0.5 turns it by -135 degrees and 0 by -270.
        g.reduceClipRegion (knob);
        g.addTransform (juce::AffineTransform::rotation ((mix - 1.0f) * 3.1415927f * 1.5f, 148.5f, 178.0f));
        g.drawImage (panelImage, 0, 0, 950, 263, 0, 0, 1900, 526);
    }

    if (showMixTooltip)
    {
        const juce::Rectangle<float> tip (112.0f, 143.0f, 78.0f, 20.0f);
        g.setColour (juce::Colour (0xee252525));
        g.fillRoundedRectangle (tip, 3.0f);
        g.setColour (juce::Colour (0xffeeeeee));
        g.setFont (juce::Font (11.0f));
        g.drawText ("MIX " + juce::String (mix * 100.0f, 1) + "%", tip, juce::Justification::centred, true);
    }
}

// Takes window units with the toolbar included, so callers add 36 to a panel y. Rounding outwards
// keeps partly covered edge pixels inside the repainted area.
juce::Rectangle<int> Editor::scaledArea (juce::Rectangle<float> logicalArea) const
{
    const float s = (float) getWidth() / 950.0f;
    return logicalArea.transformedBy (juce::AffineTransform::scale (s)).getSmallestIntegerContainer();
}

void Editor::resized()
{
    hidePresetWindowIfMoved();

    const float s = (float) getWidth() / 950.0f;
    const auto buttons = toolbarButtons();

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        const auto r = toolbarLayout[i].logicalBounds;
        const float x0 = r.getX() * s, x1 = r.getRight() * s, y0 = r.getY() * s, y1 = r.getBottom() * s;
        buttons[i]->setBounds (juce::roundToInt (x0), juce::roundToInt (y0),
                               juce::roundToInt (x1 - x0), juce::roundToInt (y1 - y0));
    }
}

void Editor::moved()
{
    hidePresetWindowIfMoved();
}
