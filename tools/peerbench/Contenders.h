#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// A parameter a contender is set to before it is measured: found by its
// identifier or its name; the value is normalised (0..1), or a text that goes
// through the parameter's own text conversion (a plain value for an LV2 port).
struct ContenderSetting
{
    const char* key;
    const char* value;
    bool normalised;
};

// One plug-in of the comparison, with the identifier of its stereo and of its
// mono variant (a VST3 bundle path or an LV2 URI).
struct Contender
{
    juce::String name;
    juce::String label;     // column heading
    juce::String format;    // "VST3" or "LV2"
    juce::String stereoId, monoId;
    std::vector<ContenderSetting> settings;
    bool isQx5t = false;
};

// QX-5T in both processing modes, from the given bundle, then the peers.
std::vector<Contender> makeContenders (const juce::String& qx5tBundle);

// An instance of the contender's variant for the channel count, prepared for
// the rate and block size with its settings applied; nullptr and the reason
// when it cannot be had.
std::unique_ptr<juce::AudioPluginInstance> loadContender (juce::AudioPluginFormatManager& formats,
                                                          const Contender& contender, int channels, double rate,
                                                          int blockSize, juce::String& error);
