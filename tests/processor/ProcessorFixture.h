/*
 * Builds a processor, sets its parameters and plays a signal through it in host-sized blocks.
 * Tests create the processor first, then set parameters, reset it where ramps would disturb the
 * result, and call run. State stays in the processor, so a second run continues where the first
 * one ended.
 */
#pragma once

#include "processor/ParameterIds.h"
#include "processor/Processor.h"

#include <cmath>
#include <memory>
#include <vector>

namespace qxtest
{
using Signal = std::vector<std::vector<float>>;    // [channel][sample]

// A rate of 0 leaves the processor unprepared, as some tests need. Any channel count other than 1
// gives a stereo layout.
inline std::unique_ptr<Processor> makeProcessor (double rate = 48000.0, int channels = 2)
{
    auto p = std::make_unique<Processor>();
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    // Set before prepareToPlay, so that preparation sees the final channel count.
    p->setBusesLayout (layout);
    if (rate > 0.0)
        p->prepareToPlay (rate, 512);
    return p;
}

inline void setParameter (Processor& p, const char* id, float normalised)
{
    p.parameters.getParameter (id)->setValueNotifyingHost (normalised);
}

// A deterministic test signal: a few sines with a level step half way.
inline Signal testSignal (int channels, int samples, double rate = 48000.0)
{
    Signal s ((size_t) channels, std::vector<float> ((size_t) samples));
    // The channel index shifts the phase of the low sine by one radian, so swapped or mixed-up
    // channels show. The second half can peak near 1.04.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
        {
            const double t = i / rate;
            const double level = i < samples / 2 ? 0.2 : 0.8;
            s[(size_t) c][(size_t) i] = (float) (level * (std::sin (2 * 3.14159265358979 * 220.0 * t + c)
                                                          + 0.3 * std::sin (2 * 3.14159265358979 * 3100.0 * t)));
        }
    return s;
}

// Runs the signal through the processor in blocks; returns the output.
inline Signal run (Processor& p, Signal in, int blockSize, bool bypassedCall = false)
{
    // The signal is taken by value and processed in place, so the caller's copy stays usable as
    // the expected input. It needs at least one channel; the last block may be shorter, as with
    // 2000 samples in blocks of 333, which leave 2.
    const int channels = (int) in.size();
    const int total = (int) in[0].size();
    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        std::vector<float*> pointers;
        for (auto& ch : in)
            pointers.push_back (ch.data() + start);
        juce::AudioBuffer<float> buffer (pointers.data(), channels, n);
        if (bypassedCall)
            p.processBlockBypassed (buffer, midi);
        else
            p.processBlock (buffer, midi);
    }
    return in;
}
} // namespace qxtest
