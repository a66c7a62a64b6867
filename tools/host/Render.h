#pragma once

#include "PluginSession.h"

struct LevelFigures
{
    double rms = 0.0, peak = 0.0;
};

LevelFigures measureLevels (const juce::AudioBuffer<float>& audio);

// Prepares the plug-in for the buffer's layout at the given rate and runs the
// whole buffer through it in blocks of blockSize. Error text when the layout is refused.
bool renderThrough (PluginSession& session, const juce::AudioBuffer<float>& input, double sampleRate,
                    int blockSize, juce::AudioBuffer<float>& output, juce::String& error);

bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error);
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error);

juce::var levelsToVar (const LevelFigures& levels);
