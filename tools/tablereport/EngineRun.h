#pragma once

#include "engine/EngineHost.h"

#include <memory>
#include <vector>

namespace tablereport
{
struct Settings
{
    float peakReduct = 0.0f;
    float gain = -1.0f; // < 0: the position whose gain cancels the fixed gains
    bool limit = false;
    bool power = true;
    int meter = 1;
};

// One "Original Match" engine on the embedded tables, fed in host blocks.
class EngineRun
{
public:
    EngineRun (double sampleRate, int channels, Settings settings);

    // Processes n frames of the (interleaved when stereo) input into output.
    void process (const float* input, float* output, int n);
    void setSettings (Settings s);

    float gainA() const;
    float needle() const { return host->getNeedlePosition(); }
    int latency() const { return host->latencySamples; }
    int channels() const { return numChannels; }
    const EngineHost& engine() const { return *host; }
    EngineHost& engine() { return *host; }

    // The "Gain" value whose curve gain times the fixed gains is closest to 1.
    static float unityGainValue (double sampleRate);

private:
    std::unique_ptr<EngineHost> host;
    Settings settings;
    int numChannels;
};

// Runs a mono signal through a fresh engine (both channels carry it in stereo);
// returns the left output and, per host block of `block` frames, the mean gain A.
struct RunResult
{
    std::vector<float> output;
    std::vector<float> gainA;
};
RunResult runSignal (double sampleRate, int channels, Settings settings, const std::vector<float>& signal, int block = 256);
RunResult runSignal (EngineRun& run, const std::vector<float>& signal, int block = 256);

// The same through the "Zero Latency" model; gainA holds 10^(-reduction / 20).
RunResult runZeroLatency (double sampleRate, int channels, Settings settings, const std::vector<float>& signal, int block = 256);

std::vector<float> sine (double sampleRate, double frequency, double levelDb, int frames);
} // namespace tablereport
