/*
 * Does the audio work behind the commands: measuring levels, reading and writing WAV files and
 * running a buffer through the plug-in. renderThrough sets the layout, prepares, waits for the
 * latency and then processes block by block, splitting blocks where a parameter change is due. The
 * file and render functions return false on failure.
 */
#include "Render.h"

#include <juce_audio_formats/juce_audio_formats.h>

// Pools the samples of all channels into one figure. With 1 and 0 on the left and silence on the
// right, the RMS is sqrt (1 / 4) = 0.5 and the peak 1. An empty buffer gives 0 for both.
LevelFigures measureLevels (const juce::AudioBuffer<float>& audio)
{
    LevelFigures figures;
    double sum = 0.0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const double v = audio.getSample (c, i);
            sum += v * v;
            figures.peak = std::max (figures.peak, std::abs (v));
        }
    const int count = audio.getNumChannels() * audio.getNumSamples();
    figures.rms = count > 0 ? std::sqrt (sum / count) : 0.0;
    return figures;
}

juce::var levelsToVar (const LevelFigures& levels)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("rms", levels.rms);
    object->setProperty ("peak", levels.peak);
    // The floor of -200 dB keeps the figure for silence finite, as JSON has no way to write minus
    // infinity.
    object->setProperty ("rmsDb", juce::Decibels::gainToDecibels (levels.rms, -200.0));
    object->setProperty ("peakDb", juce::Decibels::gainToDecibels (levels.peak, -200.0));
    return object;
}

bool renderThrough (PluginSession& session, const juce::AudioBuffer<float>& input, double sampleRate,
                    int blockSize, juce::AudioBuffer<float>& output, juce::String& error,
                    const std::vector<ParameterChange>& changes)
{
    auto& plugin = session.plugin();
    const int channels = input.getNumChannels();
    const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    // The layout has to be agreed before prepareToPlay, since it decides the channels the plug-in
    // prepares for. A refusal returns here, when there is nothing to release yet.
    if (! plugin.setBusesLayout (layout))
    {
        error = "the plug-in refuses " + juce::String (channels) + " channel(s) in and out";
        return false;
    }

    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
    PluginSession::pumpMessages (30);
    session.settleLatency();

    // Processing is in place on a copy, so the output is exactly as long as the input: the
    // plug-in's delay stays at the front, and whatever it pushes past the end is lost.
    output.makeCopyOf (input);
    juce::MidiBuffer midi;
    auto sorted = changes;
    // A stable sort keeps changes at the same sample in the order given, so the later one has the
    // last word.
    std::stable_sort (sorted.begin(), sorted.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });
    auto next = sorted.cbegin();
    // With blocks of 512, 1200 samples and a change at 700, the blocks start at 0, 512 and 700 and
    // hold 512, 188 and 500 samples.
    for (int start = 0, n = 0; start < output.getNumSamples(); start += n)
    {
        // Takes all changes due by now, so the next one lies beyond start and n below is at least
        // 1. A change at or after the end of the audio is never sent.
        for (; next != sorted.cend() && next->sample <= start; ++next)
            next->parameter->setValueNotifyingHost (next->value);
        n = std::min (blockSize, output.getNumSamples() - start);
        if (next != sorted.cend())
            n = std::min (n, next->sample - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), channels, start, n);
        plugin.processBlock (block, midi);
        // Drops any MIDI the plug-in produced, which would otherwise be its input in the next
        // block.
        midi.clear();
    }
    plugin.releaseResources();
    return true;
}

bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error)
{
    auto stream = file.createInputStream();
    juce::WavAudioFormat wav;
    // The reader takes over the stream, and the flag has it deleted if opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (stream != nullptr ? wav.createReaderFor (stream.release(), true) : nullptr);
    if (reader == nullptr)
    {
        error = "not a readable WAV file: " + file.getFullPathName();
        return false;
    }
    // Buffer sizes are ints, so a longer file has to be refused before the casts below.
    if (reader->lengthInSamples > std::numeric_limits<int>::max() || reader->numChannels < 1)
    {
        error = "unsupported WAV file: " + file.getFullPathName();
        return false;
    }
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    sampleRate = reader->sampleRate;
    return true;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error)
{
    // An output stream on an existing file starts at its end, so the old file must go first or the
    // new data would be appended.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    // A failed createWriterFor leaves the stream with the unique_ptr, so release must wait until
    // after this check.
    if (writer == nullptr)
    {
        error = "cannot write a 32-bit float WAV to " + file.getFullPathName();
        return false;
    }
    stream.release();    // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
