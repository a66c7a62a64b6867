#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace e2e
{
enum class Load { inProcess, bundle };

// Each test executable makes one kind: the plug-in's own code linked in, or
// the built bundle through JUCE's VST3 hosting (which the plug-in's code does
// not carry, so the two cannot share a process).
#if QX_E2E_BUNDLE
constexpr Load hereLoad = Load::bundle;
#else
constexpr Load hereLoad = Load::inProcess;
#endif

using Channels = std::vector<std::vector<float>>;    // [channel][sample]

// A parameter set to a normalised value from a sample of the signal on; the
// name hostBypassCall instead makes the host call processBlockBypassed from
// there while the value is above 0.5 (in process only).
struct Change
{
    int sample;
    juce::String name;
    float value;
};
inline const juce::String hostBypassCall = "host bypass call";

// One plug-in instance as a host sees it: created in-process or from the
// built bundle, laid out mono or stereo and prepared at a rate.
struct Rig
{
    Rig (Load, double rate, int channels, int maxBlock = 512);

    juce::AudioProcessorParameter& parameter (const juce::String& name) const;
    void set (const juce::String& name, float normalised) const;
    void prepare (double rate, int maxBlock);
    int latency();    // lets the bundle's asynchronous latency notice arrive first

    // Processes the signal in blocks of blockSize (a 0-sample call after each
    // block when zeroBlocks); beforeBlock runs ahead of each block with its start.
    Channels run (Channels signal, int blockSize, bool zeroBlocks = false,
                  const std::function<void (int start)>& beforeBlock = {});
    // The same with block sizes taken in turn from the list.
    Channels run (Channels signal, const std::vector<int>& blockSizes, bool zeroBlocks = false,
                  const std::function<void (int start)>& beforeBlock = {});
    // Blocks of blockSize split where a change falls, as a host's
    // sample-accurate automation splits them.
    Channels run (Channels signal, int blockSize, std::vector<Change> changes);

    std::unique_ptr<juce::AudioProcessor> plugin;
    Load load;
    int channels;
};

const char* name (Load);

Channels noise (int channels, int samples, float peak, unsigned seed = 1);
Channels sines (int channels, int samples, double rate, float peak);
Channels tone (int channels, int samples, double rate, double frequency, float peak);
// Pink noise (independent per channel) scaled to the given peak.
Channels pinkNoise (int channels, int samples, float peak, unsigned seed = 1);
Channels silence (int channels, int samples);
Channels concat (const Channels& a, const Channels& b);

// The table-set latency "Original Match" must report at a host rate.
int expectedLatency (double rate);
} // namespace e2e
