#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Setting parameters from restored settings (programs, presets, snapshots,
// state chunks) so that each then holds exactly the value restored and the
// host is told that value. A switch keeps whatever normalised value it is
// given (0.594 stays 0.594 though it reads "on"), and the parameter tree skips
// values it thinks unchanged, so without this a host could keep a value the
// plug-in no longer holds.
namespace ParameterRestore
{
    // The legal value nearest to `normalised`: switches and choices snap to
    // their steps, continuous parameters keep it as it is.
    float legalValue (const juce::AudioProcessorParameter& parameter, float normalised);

    // One change gesture that sets the legal value and tells the host.
    void setInGesture (juce::AudioProcessorParameter& parameter, float normalised);

    // After the parameter tree's state was replaced: every parameter is set to
    // the legal form of the value the tree now gives it, and the host is told
    // each one, changed or not (the plug-in cannot know what the host holds).
    void afterStateReplaced (juce::AudioProcessorValueTreeState& parameters);
}
