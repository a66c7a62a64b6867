// TEMPORARY stand-in for the engine host: it selects the geometry of the six
// table sets and runs the frame queue, but its "pipeline" only copies the input
// frame to the output frame. The real engine replaces this file.
#include "engine/EngineHost.h"

#include <algorithm>
#include <cmath>

struct EngineTableSet
{
    int sampleRate, blockSize, latencySamples;
};

namespace
{
constexpr EngineTableSet temporarySets[] = {
    { 44100, 32, 87 }, { 48000, 32, 87 }, { 88200, 64, 119 },
    { 96000, 64, 119 }, { 176400, 64, 152 }, { 192000, 64, 152 },
};
constexpr int ioBase = 32768;
}

EngineHost::EngineHost() = default;

int EngineHost::prepare (double sampleRate, int channels)
{
    const EngineTableSet* best = &temporarySets[0];
    for (const auto& set : temporarySets)
        if (std::abs (set.sampleRate - sampleRate) < std::abs (best->sampleRate - sampleRate))
            best = &set;

    tableSet = best;
    numChannels = std::clamp (channels, 1, 2);
    blockSize = best->blockSize;
    latencySamples = best->latencySamples;
    ioTableIndex = 4 * blockSize + 32768;
    contextIndex = 4 * blockSize + 32774;
    engineIndex = 4 * blockSize + 33286;
    return engineIndex;
}

void EngineHost::reset (float peakReduct, float gain, bool limit, bool power, int meter)
{
    memory.fill (EngineWord { 0.0f });
    cachedPeakPosition = cachedGainPosition = cachedLimit = cachedPower = cachedMeter = -1;
    notStarted = true;
    pushParameters (peakReduct, gain, limit, power, meter);
    readPosition = blockSize;
    writePosition = 0;
    maxBlockSize = 0;
}

void EngineHost::setParameters (float peakReduct, float gain, bool limit, bool power, int meter)
{
    pushParameters (peakReduct, gain, limit, power, meter);
}

void EngineHost::pushParameters (float, float, bool, bool, int) {}

void EngineHost::beginBlock (int numSamples)
{
    if (numSamples > maxBlockSize)
    {
        maxBlockSize = numSamples;
        std::fill (memory.begin() + ioBase, memory.begin() + ioBase + 4 * blockSize, EngineWord { 0.0f });
    }
}

void EngineHost::processFrame (float* frame)
{
    for (int c = 0; c < numChannels; ++c)
        memory[(size_t) (ioBase + c * blockSize + writePosition)].f = frame[c];

    if (++writePosition == blockSize)
    {
        notStarted = false;
        for (int c = 0; c < numChannels; ++c)
            for (int k = 0; k < blockSize; ++k)
                memory[(size_t) (ioBase + (2 + c) * blockSize + k)] = memory[(size_t) (ioBase + c * blockSize + k)];
        writePosition = 0;
        readPosition = 0;
    }

    for (int c = 0; c < numChannels; ++c)
        frame[c] = readPosition < blockSize ? memory[(size_t) (ioBase + (2 + c) * blockSize + readPosition)].f : 0.0f;

    if (readPosition < blockSize)
        ++readPosition;
}

void EngineHost::clearBuffers()
{
    std::fill (memory.begin() + ioBase, memory.begin() + ioBase + 4 * blockSize, EngineWord { 0.0f });
    readPosition = blockSize;
    writePosition = 0;
    maxBlockSize = 0;
}

float EngineHost::getNeedlePosition() const
{
    return std::clamp (memory[(size_t) (engineIndex + 34)].f, 0.0f, 1.0f);
}
