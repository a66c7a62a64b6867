#include "engine/ParameterSmoothing.h"

namespace engine
{
namespace
{
// The routines walk the slots in pairs: an odd count leaves the last slot alone.
std::int32_t pairedSlots (const std::int32_t* r) noexcept { return (r[SmoothingRecord::slot_count] / 2) * 2; }

// The change counter is the word right after the pending bank.
std::int32_t changeCounter (const std::int32_t* r) noexcept { return r[SmoothingRecord::pending + r[SmoothingRecord::slot_count]]; }
} // namespace

void smoothing_start (Image memory, std::int32_t record, std::int32_t bank, std::int32_t increments)
{
    std::int32_t* r = intsAt (memory, record);
    const std::int32_t posted = r[SmoothingRecord::posted_counter];
    if (posted != changeCounter (r))
        return; // a post is still being written: look again next block

    const std::int32_t old = r[SmoothingRecord::seen_counter];
    r[SmoothingRecord::seen_counter] = posted;
    if (old == posted)
        return;

    r[SmoothingRecord::countdown] = r[SmoothingRecord::ramp_blocks];
    const float scale = floatAt (memory, record + SmoothingRecord::step_scale);
    const float* pending = floatsAt (memory, record + SmoothingRecord::pending);
    const float* p = floatsAt (memory, bank);
    float* inc = floatsAt (memory, increments);
    for (std::int32_t s = 0, c = pairedSlots (r); s < c; ++s)
    {
        const float difference = pending[s] - p[s];
        inc[s] = difference * scale;
    }
}

void smoothing_advance (Image memory, std::int32_t record, std::int32_t bank, std::int32_t increments)
{
    std::int32_t* r = intsAt (memory, record);
    const std::int32_t c = pairedSlots (r);
    float* p = floatsAt (memory, bank);
    float* inc = floatsAt (memory, increments);

    if (r[SmoothingRecord::countdown] == 1)
    {
        r[SmoothingRecord::countdown] = -1;
        for (std::int32_t s = 0; s < c; ++s)
            inc[s] = 0.0f;
        // The last block lands exactly on the target, unless a post is half written.
        if (r[SmoothingRecord::posted_counter] == changeCounter (r))
        {
            const float* pending = floatsAt (memory, record + SmoothingRecord::pending);
            for (std::int32_t s = 0; s < c; ++s)
                p[s] = pending[s];
        }
        return;
    }

    r[SmoothingRecord::countdown] = r[SmoothingRecord::countdown] - 1 < -1 ? -1 : r[SmoothingRecord::countdown] - 1;
    const float steps = floatAt (memory, record + SmoothingRecord::steps_per_block);
    for (std::int32_t s = 0; s < c; ++s)
    {
        const float move = steps * inc[s];
        p[s] = p[s] + move;
    }
}
} // namespace engine
