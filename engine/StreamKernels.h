#pragma once

#include <cstdint>

// Float stream movers of the block pipeline. Every gain or weight is a linear
// ramp advanced by repeated single-precision addition, at the grain each routine
// names; none stores the value it reaches.
namespace engine
{
// Joins two channel streams into n stereo frames; the gain is held for two
// frames, then advanced by twice the step. An odd last frame is left alone.
void interleave_gain_ramp (const float* inA, const float* inB, float* out, float gain, float step, std::int32_t n);

// Splits n stereo frames into two channel streams, with the grain of
// interleave_gain_ramp. outA may be in.
void deinterleave_gain_ramp (const float* in, float* outA, float* outB, float gain, float step, std::int32_t n);

// Scales the two channels of n frames by separate gains, each advanced by its
// step after every frame. out may be in.
void gain_ramp_stereo (const float* in, float* out, std::int32_t n,
                       float gainLeft, float stepLeft, float gainRight, float stepRight);

// out = inA * ga + inB * gb over n words; the weights advance by half their step
// after every pair of words. Always writes out[0] and out[1]. out may be inA or inB.
void crossfade_ramp (const float* inA, const float* inB, float* out,
                     float gainA, float stepA, float gainB, float stepB, std::int32_t n);
} // namespace engine
