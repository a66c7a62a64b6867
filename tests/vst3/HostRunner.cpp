/*
 * Runs the plug-in host as a child process and supplies the audio files that go in and come out of
 * it. A test typically creates a scratch folder, writes a WAV into it, runs the host on that path
 * and reads the result back for comparison. The folder object owns everything written there, so it
 * has to outlive both the host run and the reading.
 */
#include "HostRunner.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace vst3test
{
HostResult runHost (const juce::String& command, const juce::StringArray& extra)
{
    juce::StringArray args { QX_HOST_EXECUTABLE, command, QX_VST3_BUNDLE };
    args.addArray (extra);

    HostResult result;
    juce::ChildProcess process;
    // When the host cannot be started the exit code stays at -1, which matches neither the 0 nor
    // the 1 that tests expect.
    if (! process.start (args, juce::ChildProcess::wantStdOut))
        return result;
    // The output is drained before waiting for the exit, because a child that fills the pipe would
    // block on writing and never finish.
    result.output = process.readAllProcessOutput();
    if (! process.waitForProcessToFinish (60000))
        process.kill();
    result.exitCode = (int) process.getExitCode();
    // The parse status is dropped on purpose of the result type: plain text is no error here and
    // simply leaves the json member void.
    juce::JSON::parse (result.output, result.json);
    return result;
}

ScratchFolder::ScratchFolder()
    // A random name: test processes run in parallel, and a "first free name"
    // can be picked by two of them at once.
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("qx5t-vst3-test-" + juce::Uuid().toString()))
{
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder()
{
    folder.deleteRecursively();
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    juce::WavAudioFormat wav;
    file.deleteFile();    // an output stream appends to an existing file
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    // At 32 bits JUCE writes floating-point WAV data, so samples survive the file unrounded and
    // tests can compare them for equality. The writer takes over the stream and completes the
    // header when it is destroyed at the end of this function.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.release(), rate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    // A failed ASSERT leaves only this function, which must return void for it; the calling test
    // carries on.
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::AudioBuffer<float> audio;
    auto stream = file.createInputStream();
    // A file that is missing or cannot be decoded gives a buffer with no channels and no samples,
    // which callers notice through their shape checks.
    if (stream == nullptr)
        return audio;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader != nullptr)
    {
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    }
    return audio;
}

juce::AudioBuffer<float> testSignal (int channels, int samples, double rate)
{
    juce::AudioBuffer<float> audio (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
        {
            const double t = i / rate;
            // The step from 0.1 to 0.7 is 16.9 dB, and the peak stays below 0.7 * 1.3 = 0.91,
            // under full scale.
            const double level = i < samples / 2 ? 0.1 : 0.7;
            audio.setSample (c, i, (float) (level * (std::sin (6.283185307179586 * 220.0 * t + c)
                                                     + 0.3 * std::sin (6.283185307179586 * 2900.0 * t))));
        }
    return audio;
}
double largestSecondDifference (const juce::AudioBuffer<float>& audio, int from, int to)
{
    // Both neighbours are read, so the range must satisfy from >= 1 and to <= samples - 1. A
    // straight ramp gives 0, while a jump from 0 to d gives d.
    double largest = 0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = from; i < to; ++i)
            largest = std::max (largest, std::abs ((double) audio.getSample (c, i - 1) - 2.0 * audio.getSample (c, i)
                                                   + audio.getSample (c, i + 1)));
    return largest;
}
} // namespace vst3test
