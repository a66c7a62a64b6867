#pragma once

#include "engine/EngineWords.h"

#include <cstdint>

namespace engine
{
// Delays the block in in0 (and in1 in stereo) by `delay` frames through the ring
// of a ResamplerConfig record and writes it to out0 (and out1). With
// writeEnable = 0 the ring and its position are left untouched. The record's ring
// must hold at least `delay` frames; the samples are copied bit for bit.
void dry_delay_line (Image memory, std::int32_t ioTable, std::int32_t config, std::int32_t delay, std::int32_t writeEnable);

// dst[2i] = srcA[i], dst[2i + 1] = srcB[i] for i < n; bit copies.
void interleave_frames (const EngineWord* srcA, const EngineWord* srcB, EngineWord* dst, std::int32_t n);
// dstA[i] = src[2i], dstB[i] = src[2i + 1] for i < n; bit copies.
void deinterleave_frames (const EngineWord* src, EngineWord* dstA, EngineWord* dstB, std::int32_t n);
} // namespace engine
