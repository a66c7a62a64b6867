#pragma once

#include "engine/EngineWords.h"

#include <cstdint>

namespace engine
{
// The filter-bank record the pipeline writes before the bank runs (word offsets).
namespace FilterBankRecord
{
constexpr std::int32_t bank = 0;
constexpr std::int32_t increments = 1;
constexpr std::int32_t state_base = 2;
constexpr std::int32_t frames = 3;
constexpr std::int32_t input = 4;
constexpr std::int32_t output = 5;
constexpr std::int32_t work = 6;
constexpr std::int32_t self = 7;
constexpr std::int32_t coef_scratch = 8;
constexpr std::int32_t incr_scratch = 9;
constexpr std::int32_t size = 10;
} // namespace FilterBankRecord

// A FilterDescriptor's two words, decoded.
struct FilterDescriptor
{
    std::uint32_t order;       // layout bits 9..12
    bool pair_sets;            // layout bit 25
    bool unity_bypass;         // layout bit 26
    bool rotation_form;        // layout bit 27
    bool cascade;              // layout bit 29
    bool two_lanes;            // layout bit 30
    std::int32_t first_slot;   // source bits 0..8
    std::int32_t count;        // source bits 9..15
    std::int32_t state_offset; // source bits 16..24
    std::int32_t stride;       // source bits 26..31

    static FilterDescriptor decode (std::uint32_t layout, std::uint32_t source) noexcept;
};

// Runs `count` stages whose descriptor pairs start at word `list`; after each
// stage the record's output index becomes the next stage's input.
void filter_bank (Image memory, std::int32_t list, std::int32_t count, std::int32_t record);

// One stage: builds the working copies of its coefficients and increments from
// the bank, then filters the record's stream with the kernel the layout names.
void filter_bank_step (Image memory, std::uint32_t layout, std::uint32_t source, std::int32_t record);
} // namespace engine
