#pragma once

// Word notation shared by every engine routine. The engine's only state is the
// flat EngineMemory image; routines address it by word index. E is the index of
// the engine block's first word (EngineHost::engineIndex), word E + n is "E+n",
// and P[s] (slot s of the parameter bank) is word E + 96 + s.

#include "engine/EngineHost.h"

#include <cstdint>

namespace engine
{
// The image as the routines see it: its first word. Indices are resolved against it.
using Image = EngineWord*;

inline float& floatAt (Image memory, std::int32_t index) noexcept { return memory[index].f; }
inline std::int32_t& intAt (Image memory, std::int32_t index) noexcept { return memory[index].i; }
// A float stream starting at a word. EngineWord is a 4-byte union, so consecutive
// words are consecutive floats.
inline float* floatsAt (Image memory, std::int32_t index) noexcept { return &memory[index].f; }
inline std::int32_t* intsAt (Image memory, std::int32_t index) noexcept { return &memory[index].i; }

static_assert (sizeof (EngineWord) == 4, "engine words are 32 bits");

// A run of count words from word first; used to check that what a fast path
// writes cannot reach what it reads.
struct WordSpan
{
    std::int32_t first, count;
    bool meets (const WordSpan& o) const noexcept { return first < o.first + o.count && o.first < first + count; }
};

// Offsets from E of the words and regions the host and the pipeline share.
namespace word
{
constexpr std::int32_t channelCount = 1;        // E+1 (int): 1 mono, 2 stereo
constexpr std::int32_t channelCountCopy = 2;    // E+2
constexpr std::int32_t sampleRate = 5;          // E+5 (int)
constexpr std::int32_t modelState = 6;          // E+6..E+31: model-core filter and detector state
constexpr std::int32_t modelCells = 28;         // E+28, E+29: cell A, cell B
constexpr std::int32_t lightStores = 30;        // E+30, E+31: light stores of cell A and cell B
constexpr std::int32_t gainPair = 32;           // E+32, E+33 (float): 1.0 = no reduction
constexpr std::int32_t needle = 34;             // E+34 (float)
constexpr std::int32_t modelStateTail = 35;     // E+35, E+36
constexpr std::int32_t filterBankStates = 37;   // E+37..E+44
constexpr std::int32_t inputSectionState = 45;  // E+45..E+48
constexpr std::int32_t baseOutputSectionState = 49; // E+49..E+52
constexpr std::int32_t modelOutputSectionState1 = 53; // E+53..E+56
constexpr std::int32_t modelOutputSectionState2 = 57; // E+57..E+60
constexpr std::int32_t meterSectionState = 61;  // E+61..E+62
constexpr std::int32_t processingFlag = 65;     // E+65 (int)

// Pointer slots (int words holding absolute indices).
constexpr std::int32_t bankPointer = 66;          // -> E+96
constexpr std::int32_t incrementsPointer = 67;    // -> E+242
constexpr std::int32_t dataBlockPointer = 68;     // -> E+1636
constexpr std::int32_t smoothingPointer = 69;     // -> E+274
constexpr std::int32_t oversamplingFloat = 70;    // u as float
constexpr std::int32_t resamplerPointers = 71;    // E+71..E+74 -> records 1..4
constexpr std::int32_t workAreaPointer = 75;      // -> E+4592
constexpr std::int32_t filterBankPointer = 76;    // -> E+5722
constexpr std::int32_t constant2948 = 77;         // 2948 (int)
constexpr std::int32_t curveRecord = 78;          // E+78..E+81: curve index, largest index, scale, offset
constexpr std::int32_t gridPointers = 84;         // E+84..E+87 -> model-core grids
constexpr std::int32_t carriedFrames = 88;        // E+88..E+93
constexpr std::int32_t carriedFrameCount = 6;
constexpr std::int32_t outputOffset = 94;         // (u - 1) * channels (int)

constexpr std::int32_t bank = 96;                 // P[0..145]
constexpr std::int32_t bankSize = 146;
constexpr std::int32_t increments = 242;          // increments of P[0..31]
constexpr std::int32_t smoothingRecord = 274;     // E+274..E+281
constexpr std::int32_t pendingBank = 282;         // E+282..E+313
constexpr std::int32_t changeCounter = 314;       // E+314 (int)
constexpr std::int32_t smoothedSlots = 32;

constexpr std::int32_t resamplerRecord1 = 316;    // main up-conversion
constexpr std::int32_t resamplerRecord2 = 582;    // side-chain up-conversion
constexpr std::int32_t resamplerRecord3 = 848;    // down-conversion
constexpr std::int32_t resamplerRecord4 = 1370;   // dry-path delay line

constexpr std::int32_t dataBlock = 1636;          // E+1636..E+4591 (read only)
constexpr std::int32_t dataBlockSize = 2956;
constexpr std::int32_t filterDescriptors = 1636;  // three FilterDescriptor pairs
constexpr std::int32_t modelGrids = 1642;         // E+1642..E+3651
constexpr std::int32_t curve = 3652;              // E+3652..E+4163
constexpr std::int32_t coefficients4x = 4164;
constexpr std::int32_t coefficients2x = 4388;
constexpr std::int32_t coefficients1x = 4500;

// Work area.
constexpr std::int32_t workArea = 4592;           // W
constexpr std::int32_t modelOutput = 4624;        // W+32: carried frames, then model output
constexpr std::int32_t mainStream = 4632;         // W+40
constexpr std::int32_t controlBuffer = 5144;      // W+552
constexpr std::int32_t sideChain = 5146;          // W+554
constexpr std::int32_t rightOutput = 5402;        // W+810 (mono: side chain before doubling)
constexpr std::int32_t baseInput = 5594;          // W+1002
constexpr std::int32_t filterBankRecord = 5722;   // F
constexpr std::int32_t filterBankCoefScratch = 5742; // F+20
} // namespace word

// Slot numbers of the parameter bank.
namespace slot
{
constexpr std::int32_t dryWeight = 0;
constexpr std::int32_t wetWeight = 1;
constexpr std::int32_t compLimitA = 21;
constexpr std::int32_t compLimitB = 22;
constexpr std::int32_t gain = 23;
constexpr std::int32_t outputGain = 105;
constexpr std::int32_t inputSection = 106;
constexpr std::int32_t baseOutputSection = 113;
constexpr std::int32_t modelOutputSection1 = 120;
constexpr std::int32_t modelOutputSection2 = 127;
constexpr std::int32_t meterSection = 134;
constexpr std::int32_t meterMode = 141;
constexpr std::int32_t meterScaling = 142;
} // namespace slot

// Index of P[s] for an engine block at e.
constexpr std::int32_t bankIndex (std::int32_t e, std::int32_t s) noexcept { return e + word::bank + s; }

// The 8-word record of one resampler (and of the dry delay line).
namespace ResamplerConfig
{
constexpr std::int32_t data_index = 0;
constexpr std::int32_t position = 1;
constexpr std::int32_t frame_length = 2;
constexpr std::int32_t tap_count = 3;
constexpr std::int32_t ring_length = 4;
constexpr std::int32_t factor = 5;
constexpr std::int32_t coefficient_index = 6;
constexpr std::int32_t channels_minus_one = 7;
constexpr std::int32_t size = 8;
} // namespace ResamplerConfig

// The 7-word coefficient record of a second-order filter section.
namespace SectionCoefficients
{
constexpr std::int32_t cos_a = 0;
constexpr std::int32_t sin_a = 1;
constexpr std::int32_t tap_v = 2;
constexpr std::int32_t cos_b = 3;
constexpr std::int32_t sin_b = 4;
constexpr std::int32_t tap_s0 = 5;
constexpr std::int32_t tap_s1 = 6;
constexpr std::int32_t size = 7;
} // namespace SectionCoefficients

// filter_section kernel selection flags.
constexpr std::uint32_t sectionStereoPair = 0x10000000u;
constexpr std::uint32_t sectionStereo = 0x40000000u;
constexpr std::uint32_t sectionMono = 0u;
} // namespace engine
