/*
 * Converts blocks between the base rate and a multiple of it, choosing an FIR kernel by factor and
 * channel count and keeping its input history in a ring inside the memory image. The ring helpers
 * build a linear window of old and new input and store the new words, but leave the ring position
 * alone. The position moves only after the kernel has run, so every read and store of one call
 * starts from the same place. For two conversions of the same input, the result is computed once
 * and copied when that is provably identical.
 */
#include "engine/Resampler.h"

#include "engine/Downsampling.h"
#include "engine/Upsampling.h"

#include <algorithm>
#include <cstring>

namespace engine
{
namespace
{
namespace rc = ResamplerConfig;

// Copies `count` ring words starting at ring word `first` (already reduced
// modulo R) into dst, wrapping at the end of the ring: at most two block moves.
void copyFromRing (const float* ring, std::int32_t R, std::int32_t first, std::int32_t count, float* dst) noexcept
{
    // With R = 8, first = 6 and count = 5, two words come from the end of the ring and three from
    // its start. count must not exceed R.
    const std::int32_t head = std::min (count, R - first);
    std::memcpy (dst, ring + first, sizeof (float) * static_cast<std::size_t> (head));
    std::memcpy (dst + head, ring, sizeof (float) * static_cast<std::size_t> (count - head));
}
} // namespace

// R must be positive. The position is only read here; the caller moves it afterwards.
void store_into_ring (Image memory, const float* words, std::int32_t count, std::int32_t config)
{
    const std::int32_t R = intAt (memory, config + rc::ring_length);
    const std::int32_t p = intAt (memory, config + rc::position);
    float* ring = floatsAt (memory, intAt (memory, config + rc::data_index));

    // Later words would overwrite earlier ones: only the newest R survive.
    const std::int32_t kept = std::min (count, R);
    // The start moves on past the dropped words, as if they had been written. With R = 8, p = 6
    // and count = 10, two words are skipped and the remaining eight start at ring word 0.
    const std::int32_t skipped = count - kept;
    const std::int32_t first = (p + skipped) % R;
    const std::int32_t head = std::min (kept, R - first);
    // memmove, so the source words may overlap the ring.
    std::memmove (ring + first, words + skipped, sizeof (float) * static_cast<std::size_t> (head));
    std::memmove (ring, words + skipped + head, sizeof (float) * static_cast<std::size_t> (kept - head));
}

// step must match the words convert counts per base-rate frame, channels times framesPerBlock;
// otherwise the stored words and the position would drift apart.
bool read_ring_history (Image memory, std::int32_t in, std::int32_t config, std::int32_t step, float* window)
{
    const std::int32_t R = intAt (memory, config + rc::ring_length);
    const std::int32_t p = intAt (memory, config + rc::position);
    const std::int32_t frames = intAt (memory, config + rc::frame_length);
    const std::int32_t n = step * frames;
    const std::int32_t history = R - step;

    // Checked before anything is copied, so a refusal leaves both ring and window as they were.
    // With R = 32, step = 2 and 16 frames, the window takes 30 + 32 = 62 words.
    if (R <= 0 || history < 0 || frames < 0 || history + n > resamplerWindowWords)
        return false;

    const float* ring = floatsAt (memory, intAt (memory, config + rc::data_index));
    const float* input = floatsAt (memory, in);
    // The position marks the oldest word, which is also the next to be overwritten, so reading
    // from p + step yields time order without the oldest step words.
    copyFromRing (ring, R, (p + step) % R, history, window);
    std::memcpy (window + history, input, sizeof (float) * static_cast<std::size_t> (n));
    // Must come last: storing overwrites the oldest history, which the window needs first.
    store_into_ring (memory, input, n, config);
    return true;
}

bool read_ring_history_1 (Image memory, std::int32_t in, std::int32_t config, float* window)
{
    return read_ring_history (memory, in, config, 1, window);
}

bool read_ring_history_2 (Image memory, std::int32_t in, std::int32_t config, float* window)
{
    return read_ring_history (memory, in, config, 2, window);
}

bool read_ring_history_4 (Image memory, std::int32_t in, std::int32_t config, float* window)
{
    return read_ring_history (memory, in, config, 4, window);
}

namespace
{
using Kernel = void (*) (Image, std::int32_t, std::int32_t, std::int32_t);

// Runs the kernel (none for a factor without one) and moves the ring position
// on by the words the call took in, whether or not anything was converted.
void convert (Image memory, std::int32_t in, std::int32_t out, std::int32_t config, Kernel kernel, std::int32_t framesPerBlock)
{
    const std::int32_t R = intAt (memory, config + rc::ring_length);
    // An empty ring skips the kernel as well and avoids a modulo by zero below.
    if (R <= 0)
        return;

    // The kernel has to see the old position, so it runs before the update.
    if (kernel != nullptr)
        kernel (memory, in, out, config);

    const std::int32_t C = intAt (memory, config + rc::channels_minus_one) != 0 ? 2 : 1;
    std::int32_t& position = intAt (memory, config + rc::position);
    // For example, two channels, 64 frames and a framesPerBlock of 4 take in 512 words; in a ring
    // of 96 a position of 0 becomes 32.
    position = (position + C * intAt (memory, config + rc::frame_length) * framesPerBlock) % R;
}
} // namespace

// A factor without a kernel, 1 included, writes no output, yet the ring position still moves.
void upsample (Image memory, std::int32_t in, std::int32_t out, std::int32_t config)
{
    const std::int32_t u = intAt (memory, config + rc::factor);
    const bool stereo = intAt (memory, config + rc::channels_minus_one) != 0;
    Kernel kernel = nullptr;
    switch (u)
    {
        case 2: kernel = stereo ? upsample_2x_stereo : upsample_2x_mono; break;
        case 4: kernel = stereo ? upsample_4x_stereo : upsample_4x_mono; break;
        case 8: kernel = stereo ? upsample_8x_stereo : upsample_8x_mono; break;
        default: break;
    }
    convert (memory, in, out, config, kernel, 1);
}

namespace
{
// The second conversion would write exactly the first one's words: both records
// agree on everything but their rings, the rings hold the same words, the
// kernel writes its output, and nothing either call writes touches what the
// other reads.
bool sameConversion (Image memory, std::int32_t in, std::int32_t out1, std::int32_t config1, std::int32_t out2, std::int32_t config2)
{
    // Equal positions are needed for the raw ring comparison below to mean equal histories. The
    // data index is left out because each record has its own ring.
    for (auto field : { rc::position, rc::frame_length, rc::tap_count, rc::ring_length, rc::factor,
                        rc::coefficient_index, rc::channels_minus_one })
        if (intAt (memory, config1 + field) != intAt (memory, config2 + field))
            return false;
    // If the kernel would decline to run, the first output would hold nothing worth copying.
    if (! interpolation_fits (memory, config1))
        return false;

    const std::int32_t R = intAt (memory, config1 + rc::ring_length);
    const std::int32_t C = intAt (memory, config1 + rc::channels_minus_one) != 0 ? 2 : 1;
    const std::int32_t words = C * intAt (memory, config1 + rc::frame_length);
    const std::int32_t outWords = intAt (memory, config1 + rc::factor) * words;
    const std::int32_t ring1 = intAt (memory, config1 + rc::data_index), ring2 = intAt (memory, config2 + rc::data_index);

    // The first four are written, the last three only read.
    const WordSpan spans[] = { { ring1, R }, { out1, outWords }, { ring2, R }, { out2, outWords }, { in, words },
                           { intAt (memory, config1 + rc::coefficient_index), intAt (memory, config1 + rc::tap_count) },
                           { config1, rc::size }, { config2, rc::size } };
    constexpr std::size_t written = 4, all = sizeof (spans) / sizeof (spans[0]);
    // Each written span is tested against all the others. Spans that are only read may overlap one
    // another.
    for (std::size_t a = 0; a < written; ++a)
        for (std::size_t b = 0; b < all; ++b)
            if (a != b && spans[a].meets (spans[b]))
                return false;

    // Compares bits, not float values: 0.0 and -0.0 count as different, which merely leads to two
    // separate conversions.
    return std::memcmp (memory + ring1, memory + ring2, sizeof (EngineWord) * static_cast<std::size_t> (R)) == 0;
}
} // namespace

void upsample_pair (Image memory, std::int32_t in, std::int32_t out1, std::int32_t config1, std::int32_t out2, std::int32_t config2)
{
    if (! sameConversion (memory, in, out1, config1, out2, config2))
    {
        upsample (memory, in, out1, config1);
        upsample (memory, in, out2, config2);
        return;
    }

    upsample (memory, in, out1, config1);

    // The second ring takes the same input, so its history stays the first's.
    const std::int32_t R = intAt (memory, config2 + rc::ring_length);
    const std::int32_t words = (intAt (memory, config2 + rc::channels_minus_one) != 0 ? 2 : 1) * intAt (memory, config2 + rc::frame_length);
    // Stored at the old position, before it moves, just as a conversion of its own would do.
    store_into_ring (memory, floatsAt (memory, in), words, config2);
    std::int32_t& position = intAt (memory, config2 + rc::position);
    position = (position + words) % R;
    // memcpy is allowed because sameConversion has ruled out any overlap of the two outputs.
    std::memcpy (memory + out2, memory + out1, sizeof (EngineWord) * static_cast<std::size_t> (intAt (memory, config2 + rc::factor) * words));
}

void downsample (Image memory, std::int32_t in, std::int32_t out, std::int32_t config)
{
    const std::int32_t u = intAt (memory, config + rc::factor);
    const bool stereo = intAt (memory, config + rc::channels_minus_one) != 0;
    Kernel kernel = nullptr;
    switch (u)
    {
        case 1: kernel = stereo ? downsample_1x_stereo : downsample_1x_mono; break;
        case 2: kernel = stereo ? downsample_2x_stereo : downsample_2x_mono; break;
        case 4: kernel = stereo ? downsample_4x_stereo : downsample_4x_mono; break;
        case 8: kernel = stereo ? downsample_8x_stereo : downsample_8x_mono; break;
        default: break;
    }
    // The input runs at u times the base rate, so u frames are taken in for each base-rate frame,
    // where upsample passes 1.
    convert (memory, in, out, config, kernel, u);
}
} // namespace engine
