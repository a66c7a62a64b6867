/*
 * Builds a synthetic stereo signal, renders it through the plug-in once per processing mode and
 * prints how far each part of the signal was raised or lowered. makeDemoSignal fills the audio and
 * a list of segments side by side. runDemo hands the audio to renderThrough, then applies the same
 * segments to input and output, shifting those of the output by the plug-in's latency. A failing
 * step ends the command at once, and WAV files already written stay on disk.
 */
#include "Commands.h"
#include "Render.h"

#include <iomanip>
#include <iostream>

namespace
{
constexpr double twoPi = 6.283185307179586;

struct Segment
{
    const char* what;
    // Both count samples per channel. A burst's length leaves out the silent gap after it, so the
    // gap does not pull down the measured RMS.
    int start, length;
};

// Sine bursts at three levels, then a decaying chord at three levels: about
// seven seconds of stereo that shows the leveling at work.
juce::AudioBuffer<float> makeDemoSignal (double rate, juce::Array<Segment>& segments)
{
    const int burst = (int) (0.5 * rate), gap = (int) (0.1 * rate), chord = (int) (1.2 * rate);
    const double burstLevels[] = { -30.0, -18.0, -6.0, -30.0, -18.0, -6.0 };
    const double chordLevels[] = { -24.0, -12.0, -3.0 };
    const double chordHz[] = { 220.0, 261.63, 329.63, 440.0 };

    // At 48000 Hz a burst is 24000 samples, a gap 4800 and a chord 57600, so the buffer holds 6 *
    // 28800 + 3 * 57600 = 345600 samples, or 7.2 s. The loops below must advance position by the
    // same amounts, or setSample would run past the end.
    juce::AudioBuffer<float> audio (2, 6 * (burst + gap) + 3 * chord);
    audio.clear();
    int position = 0;
    for (double db : burstLevels)
    {
        const double a = juce::Decibels::decibelsToGain (db);
        for (int i = 0; i < burst; ++i)
        {
            // A linear 5 ms ramp at both ends avoids clicks. At 48000 Hz it spans 240 samples: i =
            // 120 gives 0.5, and from i = 240 the min holds it at 1 until the mirrored ramp down.
            const double fade = std::min (1.0, std::min (i, burst - i) / (0.005 * rate));
            const double v = a * fade * std::sin (twoPi * 1000.0 * i / rate);
            audio.setSample (0, position + i, (float) v);
            audio.setSample (1, position + i, (float) (v * 0.9));
        }
        segments.add ({ db < -20 ? "burst pk -30 dBFS" : db < -10 ? "burst pk -18 dBFS" : "burst pk -6 dBFS", position, burst });
        position += burst + gap;
    }
    for (double db : chordLevels)
    {
        // Four sines can add up to at most 4, so the division keeps the chord's peak at or below
        // the level asked for.
        const double a = juce::Decibels::decibelsToGain (db) / 4.0;
        for (int i = 0; i < chord; ++i)
        {
            const double t = i / rate;
            double v = 0.0;
            for (double hz : chordHz)
                v += std::sin (twoPi * hz * t) * std::exp (-t * 2.5);
            audio.setSample (0, position + i, (float) (a * v));
            audio.setSample (1, position + i, (float) (a * v * 0.95));
        }
        segments.add ({ db < -20 ? "chord pk -24 dBFS" : db < -6 ? "chord pk -12 dBFS" : "chord pk -3 dBFS", position, chord });
        position += chord;
    }
    return audio;
}

// The RMS pools both channels, so it reads lower than the peak in the label: the -18 dBFS burst
// gives about -21.5 dBFS, 3 dB for the sine and the rest for the quieter right channel and the
// ramps.
double segmentRmsDb (const juce::AudioBuffer<float>& audio, const Segment& s, int offset)
{
    // The output is as long as the input, so a shifted last segment can overrun it. At 48000 Hz
    // with an offset of 100, the last chord starts at 288100 and is cut from 57600 to 57500
    // samples.
    const int start = juce::jlimit (0, audio.getNumSamples(), s.start + offset);
    const int length = juce::jmin (s.length, audio.getNumSamples() - start);
    // The view refers to the caller's samples without copying them. The constructor wants
    // non-const pointers, and the cast holds because measureLevels only reads.
    const juce::AudioBuffer<float> view (const_cast<float* const*> (audio.getArrayOfReadPointers()), audio.getNumChannels(), start, length);
    return juce::Decibels::gainToDecibels (measureLevels (view).rms, -200.0);
}
} // namespace

int runDemo (const juce::File& bundle, const juce::ArgumentList& args)
{
    if (args.size() < 3)
        return fail ("demo needs <bundle> <outdir>");
    const auto outDir = fileArgument (args[2].text);
    if (! outDir.createDirectory())
        return fail ("cannot create " + outDir.getFullPathName());

    const double rate = valueOf (args, "--rate", "48000").getDoubleValue();
    const int block = valueOf (args, "--block", "512").getIntValue();
    if (rate < 1000.0 || block < 1)
        return fail ("bad --rate or --block");

    juce::Array<Segment> segments;
    const auto input = makeDemoSignal (rate, segments);
    juce::String error;
    if (! writeWav (outDir.getChildFile ("demo-input.wav"), input, rate, error))
        return fail (error);

    const auto in = measureLevels (input);
    std::cout << std::fixed << std::setprecision (2);
    std::cout << "Demo signal: " << input.getNumSamples() / rate << " s stereo at " << rate << " Hz, block " << block
              << "; RMS " << juce::Decibels::gainToDecibels (in.rms) << " dBFS, peak "
              << juce::Decibels::gainToDecibels (in.peak) << " dBFS\n";

    const struct
    {
        const char* mode;
        const char* value;
        const char* file;
    } modes[] = { { "Original Match", "0", "demo-original-match.wav" }, { "Zero Latency", "1", "demo-zero-latency.wav" } };

    for (const auto& m : modes)
    {
        // A fresh instance for each mode keeps filter and gain state of the first render out of
        // the second.
        auto session = PluginSession::load (bundle, error);
        if (session == nullptr)
            return fail (error);
        if (! session->setParameter ("latency_mode", m.value, error))
            return fail (error);
        PluginSession::pumpMessages (30);

        juce::AudioBuffer<float> output;
        if (! renderThrough (*session, input, rate, block, output, error))
            return fail (error);
        const auto file = outDir.getChildFile (m.file);
        if (! writeWav (file, output, rate, error))
            return fail (error);

        const int latency = session->plugin().getLatencySamples();
        const auto out = measureLevels (output);
        std::cout << "\n" << m.mode << " -> " << file.getFullPathName() << "\n"
                  << "  latency seen by the host: " << latency << " samples\n"
                  << "  output RMS " << juce::Decibels::gainToDecibels (out.rms, -200.0) << " dBFS, peak "
                  << juce::Decibels::gainToDecibels (out.peak, -200.0) << " dBFS\n"
                  << "  per segment (input -> output RMS, aligned by the latency):\n";
        for (const auto& s : segments)
        {
            const double inDb = segmentRmsDb (input, s, 0), outDb = segmentRmsDb (output, s, latency);
            // setw lasts for one item only, while left, right and showpos stay on the stream, so
            // they are switched back within the row.
            std::cout << "    " << std::left << std::setw (18) << s.what << std::right << std::setw (8) << inDb << " -> "
                      << std::setw (8) << outDb << " dBFS  (gain " << std::showpos << outDb - inDb << std::noshowpos << " dB)\n";
        }
    }
    return 0;
}
