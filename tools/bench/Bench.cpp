// Prints how many times faster than real time each processing mode runs,
// processing and with Master Bypass on, for stereo and mono at 44.1, 48, 96
// and 192 kHz, beside a plain copy of the same buffers measured in the same run.
#include "processor/ParameterIds.h"
#include "processor/Processor.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "tools/bench/BenchSignal.h"

namespace
{
constexpr double audioSeconds = 4.0;
constexpr int blockSize = 512;
// The fastest of these passes counts, since other work on the machine can only lengthen a pass.
constexpr int repeats = 3;

// Runs `block` over the whole signal in host-sized blocks; returns the best
// wall time of a few repeats, in seconds.
template <typename BlockFunction>
double bestTime (juce::AudioBuffer<float>& signal, BlockFunction&& block)
{
    // Starts far above any real pass time, so the first pass always replaces it.
    double best = 1e30;
    for (int r = 0; r < repeats; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int s = 0; s < signal.getNumSamples(); s += blockSize)
        {
            // The last block may be short: 4 s at 44.1 kHz is 176400 samples, which makes 344 full
            // blocks and one of 272.
            const int n = std::min (blockSize, signal.getNumSamples() - s);
            // The view points into the signal's own memory and copies no samples, so whatever
            // `block` writes stays in `signal` and the next repeat starts from it.
            juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), signal.getNumChannels(), s, n);
            block (view);
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min (best, elapsed.count());
    }
    return best;
}

// Sets up one processor and times only its block calls; construction and preparation stay outside
// the clock. The processor keeps its state across the repeats, and `signal` holds processed audio
// on return.
double processorTime (double rate, int channels, bool zeroLatency, bool bypassed, juce::AudioBuffer<float>& signal)
{
    auto processor = std::make_unique<Processor>();
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor->setBusesLayout (layout);
    // Values here are normalised to 0..1, so a switch is sent as 0 or 1; 1 selects zero latency.
    processor->parameters.getParameter (ParameterIds::latencyMode)->setValueNotifyingHost (zeroLatency ? 1.0f : 0.0f);
    processor->parameters.getParameter (ParameterIds::peakReduct)->setValueNotifyingHost (0.6f);
    processor->parameters.getParameter (ParameterIds::masterBypass)->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
    // Comes after the layout and the parameters, so preparation sees the channel count and mode to
    // be measured. No block exceeds the size announced here.
    processor->prepareToPlay (rate, blockSize);
    juce::MidiBuffer midi;
    return bestTime (signal, [&] (juce::AudioBuffer<float>& block) { processor->processBlock (block, midi); });
}
} // namespace

int main()
{
    // Must outlive every Processor, as it keeps JUCE's message manager running.
    juce::ScopedJuceInitialiser_GUI juce;
    std::printf ("QX-5T processing cost, %.0f s of audio per run, blocks of %d, best of %d\n", audioSeconds, blockSize, repeats);
    std::printf ("(x RT: seconds of audio processed per second of CPU; byp: with Master Bypass on;\n"
                 " vs copy: cost as a multiple of a plain copy)\n\n");
    std::printf ("%-8s %-7s %12s %10s %10s %14s %14s %12s %12s\n", "rate", "layout", "copy x RT", "ZL x RT", "OM x RT",
                 "ZL byp x RT", "OM byp x RT", "ZL vs copy", "OM vs copy");

    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int channels : { 2, 1 })
        {
            const int samples = (int) (rate * audioSeconds);
            auto source = makeBenchSignal (channels, samples, rate);
            juce::AudioBuffer<float> work (channels, samples);

            const double copy = bestTime (work, [&] (juce::AudioBuffer<float>& block) {
                for (int c = 0; c < channels; ++c)
                    block.copyFrom (c, 0, source, c, 0, block.getNumSamples());
            });
            double times[2][2];    // [bypassed][Original Match]
            for (int bypassed : { 0, 1 })
                for (int originalMatch : { 0, 1 })
                {
                    // The run before has overwritten `work`, so each configuration gets the same
                    // input again.
                    work.makeCopyOf (source);
                    // Index 0 of the second dimension is therefore zero latency, matching the
                    // ZL-before-OM column order.
                    times[bypassed][originalMatch] = processorTime (rate, channels, originalMatch == 0, bypassed == 1, work);
                }

            // A pass of 0.02 s prints as 4 / 0.02 = 200 x RT; against a copy pass of 0.001 s it
            // costs 20 copies.
            std::printf ("%-8.0f %-7s %12.0f %10.1f %10.1f %14.1f %14.1f %12.1f %12.1f\n", rate,
                         channels == 2 ? "stereo" : "mono", audioSeconds / copy, audioSeconds / times[0][0],
                         audioSeconds / times[0][1], audioSeconds / times[1][0], audioSeconds / times[1][1],
                         times[0][0] / copy, times[0][1] / copy);
        }
    return 0;
}
