#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace vst3test
{
struct HostResult
{
    int exitCode = -1;
    juce::String output;
    juce::var json;    // stdout parsed as JSON, void when it is not
};

// Runs qx5t-host with the built bundle as the second argument.
HostResult runHost (const juce::String& command, const juce::StringArray& extra = {});

// A fresh folder for one test's files, removed with the object.
struct ScratchFolder
{
    ScratchFolder();
    ~ScratchFolder();
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    juce::File folder;
};

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate);
juce::AudioBuffer<float> readWav (const juce::File& file);

// A few sines with a level step half way, per channel slightly different.
juce::AudioBuffer<float> testSignal (int channels, int samples, double rate);

// Largest |x[i-1] - 2 x[i] + x[i+1]| over the channels, for i in [from, to): a
// step or a corner in the signal.
double largestSecondDifference (const juce::AudioBuffer<float>& audio, int from, int to);
} // namespace vst3test
