/*
 * Drives one plug-in instance the way a host would and builds the signals the tests feed it. A
 * build flag selects which create() is compiled: one loads the VST3 bundle through JUCE's hosting,
 * the other calls the plug-in's factory in this process. The constructor creates, lays out and
 * prepares the instance; after that, parameters go through set() and audio through run(), which
 * takes the signal by value and returns the processed copy. run() never resets the plug-in, so its
 * state carries over from one run to the next.
 */
#include "Rig.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

#if QX_E2E_BUNDLE
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

namespace e2e
{
namespace
{
// The latency the bundle's VST3 processor reports right now, asked directly
// (-1 if unknown): JUCE's hosted instance learns it through messages.
int componentLatency (juce::AudioProcessor& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    // A processor that is not a hosted instance leaves the visitor's component null, which ends in
    // the -1 below.
    if (auto* instance = dynamic_cast<juce::AudioPluginInstance*> (&plugin))
        instance->getExtensions (visitor);
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    if (visitor.component == nullptr
        || visitor.component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &processor) != Steinberg::kResultOk
        || processor == nullptr)
        return -1;
    const int latency = (int) processor->getLatencySamples();
    // queryInterface handed out a reference of its own, so it is given back once the value has
    // been read.
    processor->release();
    return latency;
}

// Uses the first plug-in type found in the bundle. QX_VST3_BUNDLE has to be a string literal,
// because it is also pasted into the error text at compile time.
std::unique_ptr<juce::AudioProcessor> create (double rate, int maxBlock)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, QX_VST3_BUNDLE);
    if (found.isEmpty())
        throw std::runtime_error ("cannot load " QX_VST3_BUNDLE);
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], rate, maxBlock, error);
    if (instance == nullptr)
        throw std::runtime_error (error.toStdString());
    return instance;
}
} // namespace
} // namespace e2e
#else
namespace e2e
{
namespace
{
// Rate and block size are ignored here; the plug-in first learns them from the constructor's
// prepare() call.
std::unique_ptr<juce::AudioProcessor> create (double, int) { return std::unique_ptr<juce::AudioProcessor> (createPluginFilter()); }
} // namespace
} // namespace e2e
#endif

namespace e2e
{

// Pass 1 or 2 channels: every value other than 1 gets the stereo layout, while the run() methods
// loop over the number given here.
Rig::Rig (Load l, double rate, int ch, int maxBlock) : load (l), channels (ch)
{
    if (load != hereLoad)
        throw std::runtime_error ("this executable cannot create that instance");
    plugin = create (rate, maxBlock);
    const auto set = ch == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    // The layout is settled before prepare(), so that the plug-in prepares for the channel count
    // it will process.
    if (! plugin->setBusesLayout (layout))
        throw std::runtime_error ("layout refused");
    prepare (rate, maxBlock);
}

// Finds a parameter by its displayed name, matched exactly and with case; 100 is the longest name
// asked for. A misspelt name throws, so a test cannot go on with a setting that was never made.
juce::AudioProcessorParameter& Rig::parameter (const juce::String& parameterName) const
{
    for (auto* p : plugin->getParameters())
        if (p->getName (100) == parameterName)
            return *p;
    throw std::runtime_error (("no parameter " + parameterName).toStdString());
}

void Rig::set (const juce::String& parameterName, float normalised) const
{
    parameter (parameterName).setValueNotifyingHost (normalised);
}

void Rig::prepare (double rate, int maxBlock)
{
    // As a host does: JUCE's VST3 hosting skips a preparation whose rate and
    // block size it already holds, so they are not set ahead of the call.
    plugin->prepareToPlay (rate, maxBlock);
}

// In process this just reads the value. For the bundle it dispatches messages, so call it on the
// message thread, and expect other pending callbacks to run meanwhile.
int Rig::latency()
{
#if QX_E2E_BUNDLE
    // Pumps until the host's copy agrees with the processor's own value: on a
    // loaded machine the notice can take far longer than a fixed pause.
    auto* messages = juce::MessageManager::getInstance();
    messages->runDispatchLoopUntil (30);
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    // A mode change made on a thread that also runs process calls reaches the
    // processor's own value through its latency reporter, so wait for that too.
    const auto settled = [this]
    {
        const int reported = componentLatency (*plugin);
        const bool zeroLatency = parameter ("Processing Mode").getValue() > 0.5f;
        // Agreement alone is not enough. Right after a flip to zero latency both sides may still
        // say 87: they match, but 87 is not 0 while the mode says it should be, so pumping goes
        // on.
        return plugin->getLatencySamples() == reported && (reported == 0) == zeroLatency;
    };
    // Gives up after five seconds without an error; the caller then gets whatever the host's copy
    // holds and its own check has to notice.
    while (! settled() && juce::Time::getMillisecondCounter() < deadline)
        messages->runDispatchLoopUntil (10);
#endif
    return plugin->getLatencySamples();
}

Channels Rig::run (Channels signal, int blockSize, bool zeroBlocks, const std::function<void (int)>& beforeBlock)
{
    // The braces matter: they make a list holding the one size, where parentheses would make
    // blockSize zeros.
    return run (std::move (signal), std::vector<int> { blockSize }, zeroBlocks, beforeBlock);
}

Channels Rig::run (Channels signal, const std::vector<int>& blockSizes, bool zeroBlocks,
                   const std::function<void (int)>& beforeBlock)
{
    const int total = (int) signal[0].size();
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer;
    size_t turn = 0;
    for (int start = 0, blockSize = 0; start < total; start += blockSize)
    {
        // The list must not be empty and its sizes must be positive, or the loop could not
        // advance. Sizes 64 and 256 give blocks starting at 0, 64, 320 and 384.
        blockSize = blockSizes[turn++ % blockSizes.size()];
        if (beforeBlock)
            beforeBlock (start);
        // Only the last block is cut short: 1000 samples in blocks of 512 run as 512 and 488.
        const int n = std::min (blockSize, total - start);
        buffer.setSize (channels, n, false, false, true);    // keeps its memory once grown
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, signal[(size_t) c].data() + start, n);
        plugin->processBlock (buffer, midi);
        for (int c = 0; c < channels; ++c)
            std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n, signal[(size_t) c].data() + start);
        if (zeroBlocks)
        {
            // The block's output has already been copied out, so this call can only show up
            // through the state it leaves for later blocks.
            juce::AudioBuffer<float> empty (channels, 0);
            plugin->processBlock (empty, midi);
        }
    }
    return signal;
}

Channels Rig::run (Channels signal, int blockSize, std::vector<Change> changes)
{
    // A stable sort keeps changes at the same sample in the order given, so the last one listed
    // for a parameter wins.
    std::stable_sort (changes.begin(), changes.end(), [] (const Change& a, const Change& b) { return a.sample < b.sample; });
    const int total = (int) signal[0].size();
    juce::MidiBuffer midi;
    bool hostBypassed = false;
    auto next = changes.cbegin();
    for (int start = 0, n = 0; start < total; start += n)
    {
        // Applies everything due at or before this block's start, so the next change left over
        // lies at least one sample ahead and the block below cannot come out empty.
        for (; next != changes.cend() && next->sample <= start; ++next)
        {
            if (next->name == hostBypassCall)
                hostBypassed = next->value > 0.5f;
            else
                set (next->name, next->value);
        }
        n = std::min (blockSize, total - start);
        // With blocks of 512 and a change at 700, the blocks are 0 to 512 and 512 to 700; the
        // change is applied and a full block starts at 700.
        if (next != changes.cend())
            n = std::min (n, next->sample - start);
        std::vector<float*> pointers;
        for (auto& channel : signal)
            pointers.push_back (channel.data() + start);
        // This buffer only refers to the signal's own memory, so the plug-in works in place and
        // nothing needs copying back.
        juce::AudioBuffer<float> buffer (pointers.data(), channels, n);
        if (hostBypassed)
            plugin->processBlockBypassed (buffer, midi);
        else
            plugin->processBlock (buffer, midi);
    }
    return signal;
}

const char* name (Load l) { return l == Load::bundle ? "bundle" : "in-process"; }

// One generator fills the channels one after another, so they differ from each other, and the same
// seed repeats the same signal. A mono signal equals the first channel of a stereo one of the same
// length.
Channels noise (int ch, int samples, float peak, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-peak, peak);
    Channels s ((size_t) ch, std::vector<float> ((size_t) samples));
    for (auto& channel : s)
        for (auto& x : channel)
            x = uniform (random);
    return s;
}

Channels sines (int ch, int samples, double rate, float peak)
{
    Channels s ((size_t) ch, std::vector<float> ((size_t) samples));
    for (int c = 0; c < ch; ++c)
        for (int i = 0; i < samples; ++i)
        {
            const double t = i / rate;
            // The weights add up to 1, so the sum stays within peak. The low partial is 110 Hz on
            // the first channel and 220 Hz on the second, which makes swapped or mixed channels
            // visible.
            s[(size_t) c][(size_t) i] = peak * (float) (0.7 * std::sin (2 * juce::MathConstants<double>::pi * 110.0 * (c + 1) * t)
                                                        + 0.3 * std::sin (2 * juce::MathConstants<double>::pi * 2900.0 * t));
        }
    return s;
}

Channels tone (int ch, int samples, double rate, double frequency, float peak)
{
    Channels s ((size_t) ch, std::vector<float> ((size_t) samples));
    // Every channel gets the same samples, starting at phase 0.
    for (auto& channel : s)
        for (int i = 0; i < samples; ++i)
            channel[(size_t) i] = peak * (float) std::sin (2 * juce::MathConstants<double>::pi * frequency * i / rate);
    return s;
}

Channels pinkNoise (int ch, int samples, float peak, unsigned seed)
{
    // White noise through a sum of one-pole sections whose slopes add up to
    // -3 dB per octave across the audio band.
    std::mt19937 random (seed);
    std::normal_distribution<double> white;
    Channels s ((size_t) ch, std::vector<float> ((size_t) samples));
    float largest = 0.0f;
    for (auto& channel : s)
    {
        // The filter state starts afresh for each channel, but the random generator runs on, which
        // keeps the channels independent.
        double b[7] {};
        for (auto& x : channel)
        {
            const double w = white (random);
            b[0] = 0.99886 * b[0] + w * 0.0555179;
            b[1] = 0.99332 * b[1] + w * 0.0750759;
            b[2] = 0.96900 * b[2] + w * 0.1538520;
            b[3] = 0.86650 * b[3] + w * 0.3104856;
            b[4] = 0.55000 * b[4] + w * 0.5329522;
            b[5] = -0.7616 * b[5] - w * 0.0168980;
            x = (float) (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362);
            // Stored after the output is formed, so this term adds the previous sample's noise
            // rather than the current one's.
            b[6] = w * 0.115926;
            largest = std::max (largest, std::abs (x));
        }
    }
    // One factor for all channels: only the loudest sample of the whole signal reaches peak, and
    // the balance between channels is kept.
    for (auto& channel : s)
        for (auto& x : channel)
            x *= peak / largest;
    return s;
}

Channels silence (int ch, int samples) { return Channels ((size_t) ch, std::vector<float> ((size_t) samples)); }

// Appends b to a channel by channel. b needs at least as many channels as a; further ones are
// ignored.
Channels concat (const Channels& a, const Channels& b)
{
    auto s = a;
    for (size_t c = 0; c < s.size(); ++c)
        s[c].insert (s[c].end(), b[c].begin(), b[c].end());
    return s;
}

int expectedLatency (double rate)
{
    const double rates[] = { 44100, 48000, 88200, 96000, 176400, 192000 };
    const int latencies[] = { 87, 87, 119, 119, 152, 152 };
    int best = 0;
    // Picks the nearest rate in the table: 50000 Hz takes the 48000 entry, 87 samples. The strict
    // comparison leaves a tie with the lower rate, so 68100, which is 20100 from both 48000 and
    // 88200, also gives 87.
    for (int i = 1; i < 6; ++i)
        if (std::abs (rates[i] - rate) < std::abs (rates[best] - rate))
            best = i;
    return latencies[best];
}
} // namespace e2e
