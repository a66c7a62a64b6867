/*
 * Moves float samples between channel streams and interleaved stereo frames, or mixes two streams,
 * while scaling them along linear ramps. The routines share no state: each steps local copies of
 * its gains and returns nothing, so a caller that wants one ramp to run on over several blocks
 * must work out the next starting gain itself.
 */
#include "engine/StreamKernels.h"

namespace engine
{
void interleave_gain_ramp (const float* inA, const float* inB, float* out, float gain, float step, std::int32_t n)
{
    // With gain 1 and step 0.25, d is 0.5 and frames 0 to 3 are scaled by 1, 1, 1.5 and 1.5.
    const float d = step + step;
    float g = gain;
    for (std::int32_t k = 0; k < n / 2; ++k)
    {
        // Read all four inputs first: with inA == inB the output may cover them.
        const float a0 = inA[2 * k], b0 = inB[2 * k], a1 = inA[2 * k + 1], b1 = inB[2 * k + 1];
        out[4 * k] = a0 * g;
        out[4 * k + 1] = b0 * g;
        out[4 * k + 2] = a1 * g;
        out[4 * k + 3] = b1 * g;
        g = g + d;
    }
}

void deinterleave_gain_ramp (const float* in, float* outA, float* outB, float gain, float step, std::int32_t n)
{
    const float d = step + step;
    float g = gain;
    for (std::int32_t k = 0; k < n / 2; ++k)
    {
        // Pass k reads words 4k to 4k + 3 before it stores at 2k and 2k + 1, so no unread word is
        // lost when outA is in.
        const float l0 = in[4 * k], r0 = in[4 * k + 1], l1 = in[4 * k + 2], r1 = in[4 * k + 3];
        outA[2 * k] = l0 * g;
        outB[2 * k] = r0 * g;
        outA[2 * k + 1] = l1 * g;
        outB[2 * k + 1] = r1 * g;
        g = g + d;
    }
}

void gain_ramp_stereo (const float* in, float* out, std::int32_t n,
                       float gainLeft, float stepLeft, float gainRight, float stepRight)
{
    float gl = gainLeft, gr = gainRight;
    for (std::int32_t i = 0; i < n; ++i)
    {
        out[2 * i] = in[2 * i] * gl;
        out[2 * i + 1] = in[2 * i + 1] * gr;
        gl = gl + stepLeft;
        gr = gr + stepRight;
    }
}

void crossfade_ramp (const float* inA, const float* inB, float* out,
                     float gainA, float stepA, float gainB, float stepB, std::int32_t n)
{
    const float ha = stepA * 0.5f, hb = stepB * 0.5f;
    float ga = gainA, gb = gainB;

    auto pair = [&] (std::int32_t j)
    {
        const float a0 = inA[j] * ga, b0 = inB[j] * gb;
        const float a1 = inA[j + 1] * ga, b1 = inB[j + 1] * gb;
        out[j] = a0 + b0;
        out[j + 1] = a1 + b1;
    };

    pair (0);
    // The weights step before each later pair, not after the last: n = 6 steps them twice.
    for (std::int32_t k = 1; k < n / 2; ++k)
    {
        ga = ga + ha;
        gb = gb + hb;
        pair (2 * k);
    }
}
} // namespace engine
