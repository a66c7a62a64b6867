#include "engine/DryDelayLine.h"

#include <algorithm>

namespace engine
{
void interleave_frames (const EngineWord* srcA, const EngineWord* srcB, EngineWord* dst, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
    {
        dst[2 * i] = srcA[i];
        dst[2 * i + 1] = srcB[i];
    }
}

void deinterleave_frames (const EngineWord* src, EngineWord* dstA, EngineWord* dstB, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
    {
        dstA[i] = src[2 * i];
        dstB[i] = src[2 * i + 1];
    }
}

namespace
{
// Copies `frames` ring frames from ring word `start` on into the outputs, with
// at most one wrap at the ring's end.
void readRing (const EngineWord* ring, std::int32_t ringLength, std::int32_t start, std::int32_t frames,
               std::int32_t channels, EngineWord* out0, EngineWord* out1)
{
    const std::int32_t first = std::min (frames, (ringLength - start) / channels);
    if (channels == 2)
    {
        deinterleave_frames (ring + start, out0, out1, first);
        deinterleave_frames (ring, out0 + first, out1 + first, frames - first);
    }
    else
    {
        std::copy (ring + start, ring + start + first, out0);
        std::copy (ring, ring + (frames - first), out0 + first);
    }
}

// Stores input frames `from` .. frames - 1 at ring words (position + C * i) mod R.
void writeRing (EngineWord* ring, std::int32_t ringLength, std::int32_t position, std::int32_t from, std::int32_t frames,
                std::int32_t channels, const EngineWord* in0, const EngineWord* in1)
{
    std::int32_t start = (position + channels * from) % ringLength;
    std::int32_t i = from;
    while (i < frames)
    {
        const std::int32_t run = std::min (frames - i, (ringLength - start) / channels);
        if (channels == 2)
            interleave_frames (in0 + i, in1 + i, ring + start, run);
        else
            std::copy (in0 + i, in0 + i + run, ring + start);
        i += run;
        start = 0;
    }
}
} // namespace

void dry_delay_line (Image memory, std::int32_t ioTable, std::int32_t config, std::int32_t delay, std::int32_t writeEnable)
{
    const std::int32_t* record = intsAt (memory, config);
    const std::int32_t channels = record[ResamplerConfig::channels_minus_one] != 0 ? 2 : 1;
    const std::int32_t frames = record[ResamplerConfig::frame_length];
    const std::int32_t ringLength = record[ResamplerConfig::ring_length];
    const std::int32_t position = record[ResamplerConfig::position];
    EngineWord* ring = memory + record[ResamplerConfig::data_index];

    const std::int32_t* io = intsAt (memory, ioTable);
    const EngineWord* in0 = memory + io[0];
    const EngineWord* in1 = memory + io[1];
    EngineWord* out0 = memory + io[2];
    EngineWord* out1 = memory + io[3];

    if (frames <= 0)
        return;

    // The read starts `delay` frames before the write position.
    const std::int32_t fromRing = std::min (frames, delay);
    const std::int32_t start = ((position - channels * delay) % ringLength + ringLength) % ringLength;
    readRing (ring, ringLength, start, fromRing, channels, out0, out1);

    // Frames beyond the delay come straight from this block's input.
    if (frames > delay)
    {
        std::copy (in0, in0 + (frames - delay), out0 + delay);
        if (channels == 2)
            std::copy (in1, in1 + (frames - delay), out1 + delay);
    }

    if (writeEnable != 0)
    {
        // Only the newest ringLength / C frames of the block survive in the ring.
        const std::int32_t keep = std::min (frames, ringLength / channels);
        writeRing (ring, ringLength, position, frames - keep, frames, channels, in0, in1);
        intsAt (memory, config)[ResamplerConfig::position] = (position + channels * frames) % ringLength;
    }
}
} // namespace engine
