#pragma once

#include <array>
#include <cmath>
#include <cstdint>

struct EngineTableSet;
class EngineTables;

// One 32-bit word of the engine's memory image: a float or an int, as its user
// takes it.
union EngineWord
{
    float f;
    std::int32_t i;
};

static constexpr int engineMemoryWords = 40000;
// Word index of the I/O buffers: input channels 0 and 1, then outputs 0 and 1,
// blockSize words each.
static constexpr int engineIoBase = 32768;
using EngineMemory = std::array<EngineWord, engineMemoryWords>;

// Per-processor host of the "Original Match" engine: owns the memory image,
// selects the table set for the sample rate, pushes knob-dependent words,
// gathers samples into frames and runs the block pipeline on each full frame.
class EngineHost
{
public:
    EngineHost();

    // Selects the table set nearest to sampleRate; returns the engine index E.
    // Builds the shared table store on the first call (may throw std::runtime_error).
    int prepare (double sampleRate, int numChannels);
    // The same with a given table store in place of the process-wide one.
    int prepare (const EngineTables& tables, double sampleRate, int numChannels);
    void reset (float peakReduct, float gain, bool limit, bool power, int meter);
    void setParameters (float peakReduct, float gain, bool limit, bool power, int meter);
    void beginBlock (int numSamples);
    // frame holds numChannels samples (callers pass two slots); replaced in place.
    // Called once per sample, so it is inline; the pipeline runs out of line.
    void processFrame (float* frame) noexcept
    {
        // A sample that is not finite enters the engine as silence: its recursive
        // filters would otherwise hold the NaN or infinity for good.
        for (int c = 0; c < numChannels; ++c)
            memory[(std::size_t) (ioBase + c * blockSize + writePosition)].f = std::isfinite (frame[c]) ? frame[c] : 0.0f;

        if (++writePosition == blockSize)
            completeFrame();

        const bool unread = readPosition < blockSize;
        for (int c = 0; c < numChannels; ++c)
            frame[c] = unread ? memory[(std::size_t) (ioBase + (2 + c) * blockSize + readPosition)].f : 0.0f;
        if (unread)
            ++readPosition;
    }
    void clearBuffers();
    float getNeedlePosition() const;
    // Gain A of the model core: the gain it applies below its knee (1 = no reduction).
    float getGain() const noexcept;
    // The gain the slow cell remembers of the longer past (1 = nothing).
    float getSlowGain() const noexcept;

    // A fresh image taking over from the other processing mode: until
    // releaseReduction() (or reset()), the model core's gain memory is set
    // after every frame to the steady state in which gain A equals `gain`,
    // with the slow cell balanced at `slowGain`, so that its filters settle
    // under the reduction it will start from.
    void holdReduction (float gain, float slowGain) noexcept;
    void releaseReduction() noexcept { heldGain = 0.0f; }
    // Sets the needle ballistics so that the needle reads `position` and would
    // stay there under a steady meter level.
    void holdNeedle (float position) noexcept;

    bool hasTableSet() const noexcept { return tableSet != nullptr; }

    EngineMemory memory {};
    const EngineTableSet* tableSet = nullptr;
    int numChannels = 2;
    int blockSize = 32;
    int engineIndex = 33414;
    int ioTableIndex = 32896;
    int contextIndex = 32902;
    int writePosition = 0;
    int readPosition = 32;
    int latencySamples = 87;
    int maxBlockSize = 0;
    int cachedPeakPosition = -1;
    int cachedGainPosition = -1;
    int cachedLimit = -1;
    int cachedPower = -1;
    int cachedMeter = -1;
    bool notStarted = true;

private:
    float heldGain = 0.0f, heldSlowGain = 0.0f;    // heldGain above 0 while a reduction is held
    static constexpr int ioBase = engineIoBase;
    const EngineTables* tables = nullptr;

    // Runs the pipeline on the frame just gathered.
    void completeFrame() noexcept;

    void pushParameters (float peakReduct, float gain, bool limit, bool power, int meter);
};
