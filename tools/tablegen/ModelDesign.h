#pragma once

#include "tools/tablegen/SectionDesign.h"
#include "tools/tablegen/TableBlock.h"

#include <array>
#include <cstdint>

namespace tabledesign
{
// The initial parameter bank of one set, P[0..145], as 32-bit words.
struct ModelBank
{
    std::array<std::uint32_t, bankWords> words {};
    float f (int slot) const { return wordFloat (words[(std::size_t) slot]); }
};

ModelBank designModelBank (const SetGeometry& geometry);

// The words of the "Peak Reduct" slots (knobSlots order) at position h.
std::array<std::uint32_t, knobSlotCount> knobRow (const ModelBank& bank, int h);

// The analog-designed sections of a set, before rounding to float.
struct SetSections
{
    Biquad input, baseOutput, modelOutput1, modelOutput2, ballistics, detector1, bassLift, light;
};
SetSections designSections (const SetGeometry& geometry);

// Per-frame rates of the photocells at a model rate.
struct CellRates
{
    double chargeA, chargeB, dischargeA, dischargeB, targetA, targetB;
};
CellRates cellRates (double modelRate);
double lightStoreDecay (double modelRate);
} // namespace tabledesign
