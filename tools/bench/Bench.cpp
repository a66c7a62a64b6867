// Prints how many times faster than real time each processing mode runs,
// processing and with Master Bypass on, for stereo and mono at 44.1, 48, 96
// and 192 kHz, beside a plain copy of the same buffers measured in the same
// run; then what the 40 ms from a processing-mode switch on cost against the
// same 40 ms in "Original Match".
#include "processor/ParameterIds.h"
#include "processor/Processor.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "tools/bench/BenchSignal.h"

namespace
{
constexpr double audioSeconds = 4.0;
// makeProcessor announces this size to prepareToPlay as the largest block, so the loops below may
// pass shorter blocks but not longer ones.
constexpr int blockSize = 512;
constexpr int repeats = 3;

// Runs `block` over the whole signal in host-sized blocks; returns the best
// wall time of a few repeats, in seconds.
template <typename BlockFunction>
double bestTime (juce::AudioBuffer<float>& signal, BlockFunction&& block)
{
    double best = 1e30;
    for (int r = 0; r < repeats; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int s = 0; s < signal.getNumSamples(); s += blockSize)
        {
            // The last block is cut to what is left: 176400 samples at 44.1 kHz make 344 full
            // blocks and one of 272.
            const int n = std::min (blockSize, signal.getNumSamples() - s);
            // The view points into the signal's own memory, so whatever the block function writes
            // stays there and the next repeat starts from it.
            juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), signal.getNumChannels(), s, n);
            block (view);
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        // The minimum is kept because interruptions by other work on the machine can only add
        // time.
        best = std::min (best, elapsed.count());
    }
    return best;
}

// Layout and parameters are set before prepareToPlay, so the processor is prepared for the channel
// count and with the mode already chosen. The caller owns the result, ready for processBlock.
std::unique_ptr<Processor> makeProcessor (double rate, int channels, bool zeroLatency, bool bypassed)
{
    auto processor = std::make_unique<Processor>();
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor->setBusesLayout (layout);
    processor->parameters.getParameter (ParameterIds::latencyMode)->setValueNotifyingHost (zeroLatency ? 1.0f : 0.0f);
    processor->parameters.getParameter (ParameterIds::peakReduct)->setValueNotifyingHost (0.6f);
    processor->parameters.getParameter (ParameterIds::masterBypass)->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
    processor->prepareToPlay (rate, blockSize);
    return processor;
}

// Building and preparing happen before bestTime starts its clock, so only processBlock is
// measured. The output overwrites the signal, so the caller must refill it before the next call.
double processorTime (double rate, int channels, bool zeroLatency, bool bypassed, juce::AudioBuffer<float>& signal)
{
    auto processor = makeProcessor (rate, channels, zeroLatency, bypassed);
    juce::MidiBuffer midi;
    return bestTime (signal, [&] (juce::AudioBuffer<float>& block) { processor->processBlock (block, midi); });
}

// The best time of the 40 ms that follow a switch to `zeroLatency` (or, with
// `switches` false, of the same 40 ms in the mode it comes from), each run
// after 100 ms in that mode.
double switchTime (double rate, bool zeroLatency, bool switches, const juce::AudioBuffer<float>& source)
{
    // At 48 kHz these are 4800 and 1920 samples; the source must hold at least their sum, 6720.
    const int lead = (int) (rate * 0.1), span = (int) (rate * 0.04);
    double best = 1e30;
    for (int r = 0; r < 5 * repeats; ++r)
    {
        // Each run needs a new processor, since the switch leaves the old one in the target mode.
        // It starts in the opposite mode: with `zeroLatency` true and `switches` false, the whole
        // run stays in "Original Match".
        auto processor = makeProcessor (rate, source.getNumChannels(), ! zeroLatency, false);
        juce::AudioBuffer<float> work;
        work.makeCopyOf (source);
        juce::AudioBuffer<float> before (work.getArrayOfWritePointers(), work.getNumChannels(), 0, lead);
        juce::AudioBuffer<float> after (work.getArrayOfWritePointers(), work.getNumChannels(), lead, span);
        juce::MidiBuffer midi;
        bestTime (before, [&] (juce::AudioBuffer<float>& block) { processor->processBlock (block, midi); });
        // Set before the clock starts, so the parameter call itself is not counted, only the
        // blocks that follow it.
        if (switches)
            processor->parameters.getParameter (ParameterIds::latencyMode)->setValueNotifyingHost (zeroLatency ? 1.0f : 0.0f);
        const auto start = std::chrono::steady_clock::now();
        // A single pass instead of bestTime: a second pass would start after the crossfade and,
        // being cheaper, hide the cost of the switch.
        for (int s = 0; s < span; s += blockSize)
        {
            juce::AudioBuffer<float> view (after.getArrayOfWritePointers(), after.getNumChannels(), s, std::min (blockSize, span - s));
            processor->processBlock (view, midi);
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min (best, elapsed.count());
    }
    return best;
}
} // namespace

int main()
{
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
                    // The buffer still holds the output of the run before; refilling it gives each
                    // mode the same input.
                    work.makeCopyOf (source);
                    times[bypassed][originalMatch] = processorTime (rate, channels, originalMatch == 0, bypassed == 1, work);
                }

            // The x RT columns divide audio time by run time, so higher is faster; the last two
            // divide run time by copy time, so higher is dearer. A copy of 0.001 s and a run of
            // 0.02 s print 4000, 200 and 20.
            std::printf ("%-8.0f %-7s %12.0f %10.1f %10.1f %14.1f %14.1f %12.1f %12.1f\n", rate,
                         channels == 2 ? "stereo" : "mono", audioSeconds / copy, audioSeconds / times[0][0],
                         audioSeconds / times[0][1], audioSeconds / times[1][0], audioSeconds / times[1][1],
                         times[0][0] / copy, times[0][1] / copy);
        }

    std::printf ("\nThe 40 ms from a processing-mode switch on (both modes run until its crossfade\n"
                 "ends), stereo, as a multiple of the same 40 ms in \"Original Match\" alone:\n\n");
    std::printf ("%-8s %16s %16s %16s\n", "rate", "OM alone x RT", "OM -> ZL", "ZL -> OM");
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        // 0.14 s is the lead plus the span that switchTime cuts out; the extra sample covers a
        // product that rounds down.
        const auto source = makeBenchSignal (2, (int) (rate * 0.14) + 1, rate);
        const double alone = switchTime (rate, true, false, source);
        // Both switch columns share the "Original Match" divisor, also the one that starts in zero
        // latency: 0.0002 s alone and 0.0003 s with a switch print 200.0 and 1.50.
        std::printf ("%-8.0f %16.1f %16.2f %16.2f\n", rate, 0.04 / alone, switchTime (rate, true, true, source) / alone,
                     switchTime (rate, false, true, source) / alone);
    }
    return 0;
}
