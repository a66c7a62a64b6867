#pragma once

#include "engine/EngineHost.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One table set of the numerical tables: everything the engine needs for one
// sample rate. Immutable once loaded; EngineHost keeps a pointer to it.
struct EngineTableSet
{
    static constexpr int bankWords = 146;
    static constexpr int dataWords = 2956;
    static constexpr int knobPositions = 32769;

    std::int32_t sampleRate = 0;
    std::int32_t blockSize = 0;
    std::int32_t latencySamples = 0;
    std::int32_t numCoefficients = 0;
    EngineWord parameterBank[bankWords] {};
    EngineWord curveSetup[3] {};
    EngineWord smoothingSetup[4] {};
    EngineWord resamplerSetup[4][4] {};
    EngineWord dataBlock[dataWords] {};
    EngineWord compLimitPairs[2][2] {};
    std::vector<int> coefficientSlots;
    // Row h (knob position 0..32768) holds numCoefficients words, one per slot.
    std::vector<int> coefficientRows;
};

// The process-wide store of the numerical tables, inflated and parsed once from
// the gzip block embedded in the module.
class EngineTables
{
public:
    static constexpr int gainCurveSize = EngineTableSet::knobPositions;

    // Builds the store on the first call (thread-safe); a failed build leaves it
    // unbuilt and the next call tries again. Throws std::runtime_error.
    static const EngineTables& getInstance();

    // Loads the embedded block.
    EngineTables();
    // Loads any gzip block of the table layout; throws std::runtime_error with
    // "Invalid QX-5T numerical tables", "Truncated QX-5T numerical tables" or
    // "Unexpected QX-5T numerical table data".
    EngineTables (const void* gzipData, std::size_t gzipSize);

    // How many times the embedded block has been inflated in this process.
    static int embeddedLoadCount() noexcept;

    float gainCurve[gainCurveSize] {};
    std::vector<EngineTableSet> sets;

private:
    void load (const void* gzipData, std::size_t gzipSize);
};
