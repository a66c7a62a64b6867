// Prints how many times faster than real time QX-5T runs in both processing
// modes and each peer compressor does, all hosted the same way in one run
// (blocks of 512, the same signal and buffers, interleaved rounds), with
// QX-5T's ratio to each peer. See usage() and the README.
#include "Contenders.h"

#include "tools/bench/BenchSignal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>

namespace
{
// Shared by loadContender's preparation and the splitting in runOnce, so that no block is longer
// than the plug-in was prepared for.
constexpr int blockSize = 512;

const char* usageText = R"(qx5t-peer-bench: QX-5T against peer compressors, hosted alike

Usage:
  qx5t-peer-bench [--bundle <QX-5T.vst3>] [--rounds <n>] [--seconds <s>]
                  [--rate <Hz>]... [--layout stereo|mono]...
      Loads QX-5T from its VST3 bundle (both processing modes) and the peer
      compressors as LV2 plug-ins (scripts/setup-bench.sh installs them), and
      for each rate and layout (default: 44100, 48000, 96000, 192000; stereo
      and mono) runs every one over the same signal in blocks of 512, in
      rounds that take them in turn (default 7 rounds of 4 s of audio). Prints
      the median x real time of each, QX-5T's ratio to each peer and the level
      change of each. A peer that cannot be loaded is listed as missing.
)";

// Empty rates and layouts mean that none were given: parse fills in the defaults after reading the
// arguments, so a first --rate replaces the default list instead of adding to it.
struct Options
{
    juce::String bundle { QX_PEER_BENCH_BUNDLE };
    int rounds = 7;
    double seconds = 4.0;
    std::vector<double> rates;
    // Channel counts: 2 for stereo, 1 for mono.
    std::vector<int> layouts;
};

// Reads the arguments as pairs of option and value. Returns false for an unknown option, a missing
// value or a number out of range, and main then prints the usage text. Text that is not a number
// reads as zero, so "--rounds x" is caught by the final check.
bool parse (int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (i + 1 >= argc)
            return false;
        const juce::String value (argv[++i]);
        if (arg == "--bundle")
            o.bundle = juce::File::getCurrentWorkingDirectory().getChildFile (value).getFullPathName();
        else if (arg == "--rounds")
            o.rounds = value.getIntValue();
        else if (arg == "--seconds")
            o.seconds = value.getDoubleValue();
        else if (arg == "--rate")
            o.rates.push_back (value.getDoubleValue());
        else if (arg == "--layout" && (value == "stereo" || value == "mono"))
            o.layouts.push_back (value == "stereo" ? 2 : 1);
        else
            return false;
    }
    if (o.rates.empty())
        o.rates = { 44100.0, 48000.0, 96000.0, 192000.0 };
    if (o.layouts.empty())
        o.layouts = { 2, 1 };
    return o.rounds > 0 && o.seconds > 0.0
        && std::all_of (o.rates.begin(), o.rates.end(), [] (double r) { return r >= 8000.0 && r <= 384000.0; });
}

// One contender's instance, buffer and results at one rate and layout. If loading fails, plugin
// stays null, error holds the reason and speeds stays empty. Printing tests speeds, not plugin,
// because measure has destroyed the instances by then.
struct Entry
{
    const Contender* contender = nullptr;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::String error;
    juce::AudioBuffer<float> work;
    std::vector<double> speeds;    // x real time, one per round
    double levelChangeDb = 0.0;
};

// Runs the whole signal through the plug-in in host-sized blocks, on a fresh
// copy of it in `work` (which has a channel for each of the plug-in's inputs
// and outputs: a side-chain input beyond the signal's channels gets silence);
// returns the wall time of the processing alone, in seconds.
double runOnce (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& work)
{
    // The previous pass left its output in this buffer, so all channels are cleared, including the
    // side-chain inputs that the copy below does not reach.
    work.clear();
    for (int c = 0; c < source.getNumChannels(); ++c)
        work.copyFrom (c, 0, source, c, 0, source.getNumSamples());
    juce::MidiBuffer midi;
    // As a DAW's audio thread: denormals flushed for every plug-in alike.
    const juce::ScopedNoDenormals noDenormals;
    // Started after the copy, so that filling the buffer is not counted; steady_clock does not
    // jump when the system time is adjusted.
    const auto start = std::chrono::steady_clock::now();
    for (int s = 0; s < work.getNumSamples(); s += blockSize)
    {
        // The last block may be shorter: 4 s at 44100 Hz is 176400 samples, which makes 344 blocks
        // of 512 and one of 272.
        const int n = std::min (blockSize, work.getNumSamples() - s);
        // Refers to work's own samples from offset s without copying, so the plug-in processes in
        // place and work ends up holding its output.
        juce::AudioBuffer<float> view (work.getArrayOfWritePointers(), work.getNumChannels(), s, n);
        plugin.processBlock (view, midi);
        // Drops events the plug-in may have written, which would otherwise be its input in the
        // next block.
        midi.clear();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

// Sorts its own copy, so the caller's rounds keep their order. An even count averages the middle
// two: 1, 2, 3 and 10 give 2.5. The vector must not be empty, so callers test speeds first.
double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Over the first `channels` channels: the signal's, not a side-chain's.
double rmsDb (const juce::AudioBuffer<float>& b, int channels)
{
    double sum = 0.0;
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            sum += (double) b.getSample (c, i) * b.getSample (c, i);
    // Ten times the logarithm of the mean square equals twenty times that of the RMS. The floor of
    // 1e-30 keeps silence finite, at -300 dB, and the lower bound of 1 avoids dividing by zero for
    // an empty buffer.
    return 10.0 * std::log10 (std::max (sum / (double) std::max (1, channels * b.getNumSamples()), 1e-30));
}

juce::String loadAverage()
{
    // The first three fields are the load averages over 1, 5 and 15 minutes; where the file cannot
    // be read the result is "unknown".
    const auto text = juce::File ("/proc/loadavg").loadFileAsString();
    return text.isEmpty() ? juce::String ("unknown") : juce::StringArray::fromTokens (text, " ", "").joinIntoString (" ", 0, 3);
}

// The entries keep the order of the contenders, which the table columns depend on.
struct Run
{
    double rate;
    int channels;
    std::vector<Entry> entries;
};

// Loads and warms up the contenders before timing any of them and keeps them loaded together
// through the rounds, then takes the level change from an extra, untimed pass.
Run measure (const Options& o, juce::AudioPluginFormatManager& formats, const std::vector<Contender>& contenders,
             double rate, int channels)
{
    Run run { rate, channels, {} };
    const int samples = (int) (rate * o.seconds);
    const auto source = makeBenchSignal (channels, samples, rate);

    for (const auto& c : contenders)
    {
        Entry e;
        e.contender = &c;
        e.plugin = loadContender (formats, c, channels, rate, blockSize, e.error);
        if (e.plugin != nullptr)
        {
            // Processing is in place, so the buffer needs the larger of the two counts: 4 inputs
            // and 2 outputs take 4 channels.
            const int buses = std::max (e.plugin->getTotalNumInputChannels(), e.plugin->getTotalNumOutputChannels());
            e.work.setSize (buses, samples);
            runOnce (*e.plugin, source, e.work);    // warm-up: caches, first-block switches
        }
        // Added even when loading failed, so that the contender keeps its column in the tables.
        run.entries.push_back (std::move (e));
    }

    // Interleaved rounds, each starting with the next contender, so that a
    // change in the machine's load spreads over all of them alike.
    const int count = (int) run.entries.size();
    for (int r = 0; r < o.rounds; ++r)
        for (int k = 0; k < count; ++k)
        {
            // With three entries the rounds run 0 1 2, then 1 2 0, then 2 0 1.
            auto& e = run.entries[(size_t) ((r + k) % count)];
            // 4 s of audio processed in 0.02 s counts as 200 x real time.
            if (e.plugin != nullptr)
                e.speeds.push_back (o.seconds / runOnce (*e.plugin, source, e.work));
        }

    for (auto& e : run.entries)
        if (e.plugin != nullptr)
        {
            runOnce (*e.plugin, source, e.work);
            // Negative when the output is quieter: half the input's RMS gives about -6 dB.
            e.levelChangeDb = rmsDb (e.work, channels) - rmsDb (source, channels);
            e.plugin->releaseResources();
            // Frees the instance now, so that it does not stay in memory while the next rate or
            // layout is measured.
            e.plugin.reset();
        }
    // Progress goes to stderr, which keeps it out of tables redirected from stdout.
    std::fprintf (stderr, "measured %.0f Hz %s\n", rate, channels == 2 ? "stereo" : "mono");
    return run;
}

void printHeading (const char* title, const std::vector<juce::String>& columns)
{
    std::printf ("\n%s\n%-8s %-7s", title, "rate", "layout");
    for (const auto& c : columns)
        std::printf (" %10s", c.toRawUTF8());
    std::printf ("\n");
}

// A contender that loaded has at least one speed, since parse insists on at least one round; no
// speeds therefore means it did not load.
void printCell (const Entry& e, double value)
{
    if (e.speeds.empty())
        std::printf (" %10s", "missing");
    else
        std::printf (" %10.1f", value);
}

// Prints the speed, ratio and level tables, then the reasons for missing contenders. Headings come
// from contenders and cells from each run's entries, so the two must be in the same order.
void printTables (const std::vector<Run>& runs, const std::vector<Contender>& contenders)
{
    std::vector<juce::String> labels;
    for (const auto& c : contenders)
        labels.push_back (c.label);

    printHeading ("x real time (seconds of audio per second of processing), median of the rounds:", labels);
    for (const auto& run : runs)
    {
        std::printf ("%-8.0f %-7s", run.rate, run.channels == 2 ? "stereo" : "mono");
        for (const auto& e : run.entries)
            printCell (e, e.speeds.empty() ? 0.0 : median (e.speeds));
        std::printf ("\n");
    }

    std::vector<juce::String> ratioColumns;
    // Nested in the same order as the cells below: the first QX-5T mode against each peer in turn,
    // then the second.
    for (const auto& q : contenders)
        if (q.isQx5t)
            for (const auto& p : contenders)
                if (! p.isQx5t)
                    ratioColumns.push_back (q.label + "/" + p.label);
    printHeading ("QX-5T's ratio to each peer (its x real time over the peer's; above 1: QX-5T is faster):", ratioColumns);
    for (const auto& run : runs)
    {
        std::printf ("%-8.0f %-7s", run.rate, run.channels == 2 ? "stereo" : "mono");
        for (const auto& q : run.entries)
            if (q.contender->isQx5t)
                for (const auto& p : run.entries)
                    if (! p.contender->isQx5t)
                    {
                        if (q.speeds.empty() || p.speeds.empty())
                            std::printf (" %10s", "missing");
                        else
                            std::printf (" %10.2f", median (q.speeds) / median (p.speeds));
                    }
        std::printf ("\n");
    }

    printHeading ("Level change, output RMS over input RMS in dB (each one compresses the signal):", labels);
    for (const auto& run : runs)
    {
        std::printf ("%-8.0f %-7s", run.rate, run.channels == 2 ? "stereo" : "mono");
        for (const auto& e : run.entries)
            printCell (e, e.levelChangeDb);
        std::printf ("\n");
    }

    // Keyed by name and layout, so a contender that fails at several rates is listed once, with
    // the reason from the last of them.
    std::map<juce::String, juce::String> reasons;
    for (const auto& run : runs)
        for (const auto& e : run.entries)
            if (e.error.isNotEmpty())
                reasons[e.contender->name + (run.channels == 1 ? " (mono)" : " (stereo)")] = e.error;
    if (! reasons.empty())
    {
        std::printf ("\nMissing:\n");
        for (const auto& [name, reason] : reasons)
            std::printf ("  %s: %s\n", name.toRawUTF8(), reason.toRawUTF8());
    }
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (! parse (argc, argv, options))
    {
        std::cerr << usageText;
        return 2;
    }

    // Sets up JUCE's message handling for as long as main runs; declared before the formats, so it
    // is torn down after them.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioPluginFormatManager formats;
    // The manager takes ownership of the formats added to it.
    formats.addFormat (new juce::VST3PluginFormat());
    formats.addFormat (new juce::LV2PluginFormat());
    // Entries in the runs point into this vector, so it must stay unchanged until the tables are
    // printed.
    const auto contenders = makeContenders (options.bundle);

    std::printf ("QX-5T against peer compressors: %.0f s of audio per round, blocks of %d, median of %d rounds\n",
                 options.seconds, blockSize, options.rounds);
    std::printf ("Load average at the start: %s\n", loadAverage().toRawUTF8());
    for (const auto& c : contenders)
        std::printf ("  %-7s %s (%s)\n", c.label.toRawUTF8(), c.name.toRawUTF8(), c.format.toRawUTF8());

    std::vector<Run> runs;
    for (double rate : options.rates)
        for (int channels : options.layouts)
            runs.push_back (measure (options, formats, contenders, rate, channels));

    printTables (runs, contenders);
    std::printf ("\nLoad average at the end: %s\n", loadAverage().toRawUTF8());
    return 0;
}
