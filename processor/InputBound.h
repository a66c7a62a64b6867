#pragma once

#include <cfloat>

// The host's audio as the processor takes it, once per block, before the
// engine, the model and the dry and bypassed paths see it: a sample that is
// not finite counts as silence, and a finite one is held within +-ceiling.
//
// The ceiling is +40 dBFS, a hundred times full scale: far above any real
// signal, and a level both modes meet as any very loud input (full reduction,
// saturated output) and let go of within a second. A higher one would only
// lengthen that, since the DC blockers decay from wherever the burst left
// them. Far above it single precision gives out: from about 1e14 on, the
// engine's model core saturates at the largest float and its output filters
// overflow into a NaN that holds the channel for good.
namespace inputbound
{
constexpr float ceiling = 100.0f;

// Within the ceiling the sample is returned as it is, bit for bit.
inline float bounded (float x) noexcept
{
    if (x >= -ceiling && x <= ceiling)
        return x;
    if (x > ceiling)
        return x <= FLT_MAX ? ceiling : 0.0f;
    return x >= -FLT_MAX ? -ceiling : 0.0f; // NaN fails every comparison and ends here
}

// The first `channels` channels of a block, in place.
inline void boundBlock (float* const* data, int channels, int numSamples) noexcept
{
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            data[c][i] = bounded (data[c][i]);
}
} // namespace inputbound
