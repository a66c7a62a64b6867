#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// One loaded instance of a VST3 bundle, as a DAW holds it.
class PluginSession
{
public:
    // Loads the first plug-in class of the bundle; error text on failure.
    static std::unique_ptr<PluginSession> load (const juce::File& bundle, juce::String& error);

    juce::AudioPluginInstance& plugin() { return *instance; }
    const juce::PluginDescription& description() const { return descriptionOfPlugin; }

    // A parameter by its identifier as the plug-in declares it (the VST3 id of a
    // JUCE plug-in is the string id's hash), by the VST3 id itself, or by name.
    juce::AudioProcessorParameter* findParameter (const juce::String& key);

    // Sets a parameter from "value": a number is a normalised value, anything
    // else goes through the plug-in's own text-to-value conversion.
    bool setParameter (const juce::String& key, const juce::String& value, juce::String& error);
    // The parameter and the normalised value setParameter would set; nullptr
    // with an error text when there is no such parameter.
    juce::AudioProcessorParameter* parseSetting (const juce::String& key, const juce::String& value, float& normalised,
                                                 juce::String& error);

    // Lets parameter changes and component restarts travel between the
    // host's and the plug-in's halves.
    static void pumpMessages (int milliseconds = 60);
    // Pumps messages until the condition holds, then a little longer for what
    // it shows to settle; false when it did not within timeoutMs.
    static bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000);
    // Pumps messages until the host's copy of the latency agrees with what the
    // plug-in's processor reports (a latency change reaches the host through
    // the message loops, later on a loaded machine), for at most timeoutMs.
    void settleLatency (int timeoutMs = 5000);

    // The latency the plug-in's VST3 processor reports right now (-1 if unknown).
    int latencyReportedByComponent();

    static juce::String vst3IdFor (const juce::String& stringId);

    // The plug-in's editor in a desktop window of its own at a screen
    // position, as a DAW shows it; nullptr with an error text when it has none.
    std::unique_ptr<juce::AudioProcessorEditor> openEditor (juce::String& error, juce::Point<int> position = { 100, 100 });

    // Releases the plug-in while its editor is still open, as a host closing a
    // project in the wrong order does: the plug-in's component and controller
    // are terminated and released, messages run for pumpMs, and only then is
    // the editor closed. The session holds no instance afterwards.
    void releaseBeforeEditor (std::unique_ptr<juce::AudioProcessorEditor> editor, int pumpMs);

private:
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription descriptionOfPlugin;
    juce::File bundleFile;
};
