#pragma once

#include "engine/EngineWords.h"

#include <cstdint>

namespace engine
{
// The model-rate output chain over n frames in place at `words`: filter_section
// (section1, state1, flags), curve_lookup through `curveRecord`, gain_ramp_stereo
// by the gain word at `gainIndex` with no step, filter_section (section2,
// state2, flags). One loop takes each word through all four stages, so the two
// sections' recurrences overlap; every word gets exactly the arithmetic of the
// separate stages. When the chain's records, states, curve entries or gain
// overlap the words it writes, the stages run one after another instead.
//
// With a meter, the needle's stages that come before the chain run in the same
// loop: meter_detector (engine, the chain's words as its audio, levels, the
// chain's channel layout, n frames), then the mono filter_section (levels in
// place, coefficients, state). Each frame's audio is read before the chain
// rewrites it. Where the meter's words and the chain's meet, the meter runs
// first on its own.
struct MeterTail
{
    std::int32_t engine, levels, coefficients, state;
};

void model_output_chain (Image memory, std::int32_t words, std::int32_t n, std::int32_t section1, std::int32_t state1,
                         std::int32_t curveRecord, std::int32_t gainIndex, std::int32_t section2, std::int32_t state2,
                         std::uint32_t flags, const MeterTail* meter = nullptr);
} // namespace engine
