#pragma once

#include "PluginSession.h"

struct LevelFigures
{
    double rms = 0.0, peak = 0.0;
};

LevelFigures measureLevels (const juce::AudioBuffer<float>& audio);

// A normalised value the host sends as it is (no clamping) before the block
// that starts at `sample`.
struct ParameterChange
{
    int sample = 0;
    juce::AudioProcessorParameter* parameter = nullptr;
    float value = 0.0f;
};

// Prepares the plug-in for the buffer's layout at the given rate and runs the
// whole buffer through it in blocks of blockSize, cut short where a change is
// due. Error text when the layout is refused.
bool renderThrough (PluginSession& session, const juce::AudioBuffer<float>& input, double sampleRate,
                    int blockSize, juce::AudioBuffer<float>& output, juce::String& error,
                    const std::vector<ParameterChange>& changes = {});

bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error);
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error);

juce::var levelsToVar (const LevelFigures& levels);
