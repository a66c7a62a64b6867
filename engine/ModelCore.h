#pragma once

#include "engine/EngineWords.h"

#include <cstdint>

namespace engine
{
// The compressor model at the model rate: knee and polynomial gain on the main
// stream, the detector chain, the two cells and the gain pair for the next frame.
// Runs `frames` / 4 steps of four frames (a remainder is left untouched) with
// rounding toward zero, and restores the caller's rounding mode before returning.
// The loop runs in the instruction-set form code_form() names (CodeForms.h).
// Samples that are not finite count as silence, audio outputs that are not finite
// are written as 0, and a gain or state word that is not finite restarts the
// model from the state a reset leaves (quiet filters and cells, gains 1.0).
//
// main:    main frames (two words per frame when stereo, else one)
// side:    side-chain frames, always two words per frame
// out:     audio output; may lie below main so that output frame k is never above
//          main frame k - 1 (the pipeline writes it behind the carried frames)
// control: gain A of frame k at word control + k, gain B of the last frame at
//          control + frames
void model_core (Image memory,
                 std::int32_t engine,
                 std::int32_t main,
                 std::int32_t side,
                 std::int32_t out,
                 std::int32_t control,
                 std::int32_t stereo,
                 std::int32_t frames);

} // namespace engine
