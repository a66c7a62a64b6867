#pragma once

#include "engine/EngineWords.h"

#include <cstdint>

// A fresh engine image that takes over from the other processing mode starts
// from what that mode holds rather than from silence: a gain reduction and a
// needle reading, each set as the steady state that would hold it.
namespace engine
{
// Sets the model core's cells, light stores and gain pair to the steady state
// in which gain A (the gain below the knee, 1 = no reduction) equals `gain`,
// except that the slow cell (B) is charged to its balance at `slowGain`: the
// gain a longer past held, which it gives back as it discharges.
void hold_reduction (Image memory, std::int32_t e, float gain, float slowGain) noexcept;

// The gain at which the slow cell's present charge would be balanced: what
// the engine remembers of the longer past (1 when it holds nothing).
float slow_cell_gain (const EngineWord* memory, std::int32_t e) noexcept;

// Sets the needle ballistics' state to the steady state in which the needle
// word reads `position`.
void hold_needle (Image memory, std::int32_t e, float position) noexcept;
} // namespace engine
