/*
 * Shared tools for the editor tests: access to private editor state, recorders for host events and
 * repaint requests, and helpers that set parameters, size the editor, render it and compare
 * images. Panel coordinates are 950 wide and start 36 units below the editor's top; resize and
 * fromPanel both rely on this. Environment redirects the settings folder before JUCE starts and
 * removes it after JUCE has shut down.
 */
#pragma once

#include "editor/Editor.h"
#include "processor/Processor.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

// Reaches the editor's private state, for tests that set up a meter reading or
// look at what the timer decided.
struct EditorTestAccess
{
    // The state accessors return references, so a test can set a value as well as read it.
    static float& needlePosition (Editor& e) { return e.needlePosition; }
    static float& tubeGlow (Editor& e) { return e.tubeGlow; }
    static bool& showMixTooltip (Editor& e) { return e.showMixTooltip; }
    static double& mixTooltipUntilMs (Editor& e) { return e.mixTooltipUntilMs; }
    // Moving this back sets the time step the next tick sees: the current time minus 16 makes it
    // about 16 ms.
    static double& lastTickMs (Editor& e) { return e.lastTickMs; }
    static double& lastBlockChangeMs (Editor& e) { return e.lastBlockChangeMs; }
    static juce::RangedAudioParameter* dragParameter (Editor& e) { return e.dragParameter; }
    static juce::TextButton& presetButton (Editor& e) { return e.presetButton; }
    static juce::TextButton& inputButton (Editor& e) { return e.inputButton; }
    // Any slot other than 0 gives the B button.
    static juce::TextButton& slotButton (Editor& e, int slot) { return slot == 0 ? e.slotAButton : e.slotBButton; }
    // Null as long as the editor holds no preset window, so check it before use.
    static juce::DocumentWindow* presetWindow (Editor& e) { return e.presetWindow.get(); }
    static std::array<juce::TextButton*, 9> buttons (Editor& e) { return e.toolbarButtons(); }
};

namespace editortest
{
// The cache may hand the same shared image to several callers, so treat the result as read-only.
inline juce::Image decode (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

// What a host records from the processor: gestures and value changes, in order.
struct HostRecorder : juce::AudioProcessorListener
{
    struct Event
    {
        char kind; // 'b'egin, 'e'nd, 's'et
        int index;
        float value;
    };

    // Listens for its whole lifetime and keeps only a reference, so it must be destroyed before
    // the processor. The event list has no lock; change parameters and read the list on one
    // thread.
    explicit HostRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    // The value arrives normalised to 0..1, not in the parameter's own units.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { events.push_back ({ 's', index, value }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ 'b', index, 0.0f }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ 'e', index, 0.0f }); }

    // "b s s e" style summary of the events of one parameter.
    std::string pattern (int index) const
    {
        // Events of other parameters are skipped, so interleaved gestures still read separately;
        // no events give an empty string.
        std::string out;
        for (const auto& e : events)
            if (e.index == index)
                out += out.empty() ? std::string (1, e.kind) : std::string (" ") + e.kind;
        return out;
    }

    juce::AudioProcessor& processor;
    std::vector<Event> events;
};

// Collects the areas the editor asks to repaint.
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    // Returning true lets JUCE carry on with the normal repaint; false would stop it here. The
    // component this is installed on takes ownership and deletes it.
    bool invalidateAll() override { ++fullRepaints; return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return true; }
    void releaseResources() override {}
    void clear() { fullRepaints = 0; areas.clear(); }

    int fullRepaints = 0;
    std::vector<juce::Rectangle<int>> areas;
};

inline int parameterIndex (Processor& p, const char* id)
{
    return p.parameters.getParameter (id)->getParameterIndex();
}

inline void setPlain (Processor& p, const char* id, float plainValue)
{
    // The id must exist, as the result is used unchecked. Going through the host notification also
    // reaches listeners such as HostRecorder.
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline float plain (Processor& p, const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

inline void resize (Editor& editor, int width)
{
    // 299 is the 36 above the panel plus its 263. Width 1200 gives 377.7, rounded to 378.
    editor.setSize (width, juce::roundToInt (width * 299.0 / 950.0));
}

// Editor pixels of a point given in panel coordinates.
inline juce::Point<float> fromPanel (const Editor& editor, float x, float y)
{
    const float s = (float) editor.getWidth() / 950.0f;
    // The offset is added before scaling: at width 1900, (148.5, 178) becomes (297, 428).
    return { x * s, (y + 36.0f) * s };
}

inline juce::MouseEvent mouseEvent (Editor& editor, juce::Point<float> position, juce::Point<float> downPosition,
                                    juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    // The press and the event share one time, so no hold duration is simulated. The event counts
    // as dragged as soon as the two positions differ.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &editor, &editor, now, downPosition, now, clicks, position != downPosition);
}

inline juce::Image render (Editor& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    // Paints synchronously and includes child components, so no window or message loop is needed.
    editor.paintEntireComponent (g, true);
    return image;
}

// Sum of absolute channel differences inside area (image pixels).
inline juce::int64 difference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Alpha is ignored: (10, 20, 30) against (12, 20, 27) gives 2 + 0 + 3 = 5. The area must lie
    // inside both images, and an empty one gives 0, which looks like a match.
    juce::int64 sum = 0;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pa = da.getPixelColour (x, y), pb = db.getPixelColour (x, y);
            sum += std::abs (pa.getRed() - pb.getRed()) + std::abs (pa.getGreen() - pb.getGreen())
                 + std::abs (pa.getBlue() - pb.getBlue());
        }
    return sum;
}

inline void setEnvironmentVariable (const char* name, const juce::String& value)
{
#if JUCE_WINDOWS
    _putenv_s (name, value.toRawUTF8());
#else
    setenv (name, value.toRawUTF8(), 1);
#endif
}

// A process-wide JUCE environment with the UI settings folder moved to a
// private temporary folder, so that no test reads or writes the user's own.
struct Environment : ::testing::Environment
{
    void SetUp() override
    {
        // This only picks an unused name; the next line creates the folder.
        configFolder = juce::File::createTempFile ("qx-editor-tests");
        configFolder.createDirectory();
        setEnvironmentVariable ("QX5T_FOLDER_ROOT", configFolder.getFullPathName());
        juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        // JUCE shuts down first, so nothing it still owns can use the folder while it is being
        // deleted.
        juceInit.reset();
        configFolder.deleteRecursively();
    }

    juce::File configFolder;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
};
} // namespace editortest
