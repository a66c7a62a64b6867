#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace tabledesign
{
inline constexpr int gainPositions = 32769;
inline constexpr int bankWords = 146;
inline constexpr int dataWords = 2956;
inline constexpr int curveWords = 512;
inline constexpr std::int32_t knobSlots[] = { 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 16, 17, 18, 19, 24, 93, 95, 97 };
inline constexpr int knobSlotCount = (int) std::size (knobSlots);

// The fixed shape of one table set.
struct SetGeometry
{
    std::int32_t sampleRate, blockSize, latencySamples, factor, rampBlocks;
    float stepsPerBlock;
    std::int32_t resampler[4][4]; // words a, b, c, d of records 1..4
    double modelRate() const { return (double) sampleRate * factor; }
};

extern const SetGeometry setGeometries[6];

// One table set as 32-bit words, in the block's field order.
struct TableSet
{
    SetGeometry geometry;
    std::array<std::uint32_t, bankWords> bank {};
    std::array<std::uint32_t, 3> curveSetup {};
    std::array<std::uint32_t, 4> smoothingSetup {};
    std::array<std::uint32_t, dataWords> data {};
    std::array<std::uint32_t, 4> compLimitPairs {};
    std::vector<std::uint32_t> knobRows; // knobSlotCount words per position
};

std::uint32_t floatWord (float f);
float wordFloat (std::uint32_t w);

std::vector<float> designGainCurve();
std::vector<float> designOutputCurve();
TableSet designSet (const SetGeometry& geometry);

// Detector input gain (slot 24) for a "Peak Reduct" value.
double detectorGainForKnob (double peakReduct);

// The whole inflated content: magic, set count, gain curve, the six sets.
std::vector<unsigned char> buildContent();
} // namespace tabledesign
