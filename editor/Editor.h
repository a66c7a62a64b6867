#pragma once

#include "editor/EditorAnchor.h"
#include "presets/PresetStyle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class Processor;

// The plug-in window: a toolbar band over a skinned panel with two filmstrip
// knobs, three switches, a VU needle, a glowing tube and a small mix knob.
// Everything is laid out in a 950 x 299 logical space (a 36-unit toolbar over a
// 263-unit panel) scaled uniformly by width / 950.
class Editor : private EditorAnchor,
               public juce::AudioProcessorEditor,
               private juce::Timer
{
public:
    explicit Editor (Processor& processor);
    ~Editor() override;

    // The processor is going while this window stays open (a host that
    // releases the plug-in before it closes the editor): from here on nothing
    // here touches the processor. Its timer stops, the preset and About
    // windows close, the toolbar goes dead and the panel paints blank.
    void detachFromProcessor();

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void moved() override;

    // Follows the processor: values, meters, preset name, latency; repaints what
    // changed. Runs at 60 Hz and whenever something else changed the state.
    void timerCallback() override;

    // Draws frame clamp(round((frameCount - 1) * value)) of a strip whose frames
    // are stored at twice the destination size.
    static void drawFilmstripFrame (juce::Graphics& g, const juce::Image& strip, int x, int y, int w, int h,
                                    int frameCount, float value);

    // The knob under a point in panel coordinates (first match of the zone table).
    static std::optional<juce::String> findKnobAt (float x, float y);

    // Changes one parameter by its plain value with a full begin/set/end gesture.
    void setParameterValue (const juce::String& parameterId, float plainValue);

    void selectSlot (int slot);
    void hidePresetWindowIfMoved();

    // Toolbar, menu and scaling.
    void stepPreset (int step);
    void togglePresetWindow();
    void showMoreMenu();
    juce::PopupMenu createMoreMenu();
    void handleMoreMenuResult (int itemId);
    void showAboutWindow();
    void importPresetFiles (const juce::FileChooser& chooser);
    void copyToClipboard();
    // Gives the nine toolbar buttons their click handlers; called once by the constructor.
    void connectToolbarActions();

    // "QX Audio/QX-5T/UI.xml" in the user's application-data folder and the
    // saved default width read from it (950 when missing, clamped to 713..1900).
    static juce::File getUiSettingsFile();
    static int loadSavedEditorWidth();

    // The parameters the timer compares, in the order of lastValues.
    static constexpr std::array<const char*, 8> watchedParameterIds {
        "gain", "peak_reduct", "comp_limit", "meter", "power", "latency_mode", "master_bypass", "mix"
    };

    static constexpr int logicalWidth = 950;
    static constexpr int logicalHeight = 299;
    static constexpr int minimumWidth = 713;
    static constexpr int maximumWidth = 1900;

    // Every open editor of this module, in construction order.
    static std::vector<Editor*> openEditors;

private:
    friend struct EditorTestAccess;

    std::array<juce::TextButton*, 9> toolbarButtons() noexcept;
    float getPlainValue (const char* parameterId) const;
    juce::Rectangle<int> scaledArea (juce::Rectangle<float> logicalArea) const;
    juce::Point<float> toPanel (juce::Point<float> position) const;
    void drawToolbarBackdrop (juce::Graphics& g) const;

    Processor& audioProcessor;
    bool detached = false;
    PresetUI::Style style;

    juce::TextButton previousButton { "<" }, nextButton { ">" }, presetButton { "Default" },
                     inputButton { "IN" }, slotAButton { "A" }, slotBButton { "B" },
                     copyButton { "COPY" }, pasteButton { "PASTE" }, moreButton { "..." };

    std::unique_ptr<juce::FileChooser> fileChooser;
    // The About window (an AboutWindow), the preset panel (a PresetUI::Panel)
    // and the PresetWindow showing it, held by their framework bases so that
    // this window can show, hide and delete them without their definitions.
    std::unique_ptr<juce::DocumentWindow> aboutWindow;
    std::unique_ptr<juce::Component> presetPanel;
    std::unique_ptr<juce::DocumentWindow> presetWindow;
    juce::Rectangle<int> presetWindowAnchor;

    int lastLatency = -1;
    juce::String presetNameCache;
    double lastSampleRate = 0.0;
    double mixTooltipUntilMs = 0.0;
    bool showMixTooltip = false;

    juce::Image panelImage, knobImage, meterImage, needleOnImage, needleOffImage,
                needleOn1xImage, needleOff1xImage, meterOffImage, modeImage, powerImage;

    std::array<float, 8> lastValues { -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f };
    juce::RangedAudioParameter* dragParameter = nullptr;
    float dragStartValue = 0.0f;
    float needlePosition = 0.6f;
    float tubeGlow = 0.0f;
    juce::int64 lastBlockCounter = 0;
    double lastBlockChangeMs = 0.0;
    double lastTickMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
