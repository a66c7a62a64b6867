#pragma once

#include "PluginSession.h"

#include <vector>

struct LevelFigures
{
    double rms = 0.0, peak = 0.0;
};

LevelFigures measureLevels (const juce::AudioBuffer<float>& audio);

// A parameter change at a sample of the render.
struct ScheduledChange
{
    int sample = 0;
    juce::AudioProcessorParameter* parameter = nullptr;
    float normalised = 0.0f;
};

// Prepares the plug-in for the buffer's layout at the given rate and runs the
// whole buffer through it in blocks of blockSize. A scheduled change splits
// the block it falls in and takes effect from its sample on, as with a host's
// sample-accurate automation. Error text when the layout is refused.
bool renderThrough (PluginSession& session, const juce::AudioBuffer<float>& input, double sampleRate,
                    int blockSize, juce::AudioBuffer<float>& output, juce::String& error,
                    std::vector<ScheduledChange> changes = {});

bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error);
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error);

juce::var levelsToVar (const LevelFigures& levels);
