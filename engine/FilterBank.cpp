/*
 * Runs a chain of filter stages over one block of frames, each stage described by two packed
 * words. A stage's coefficients and ramp increments are first laid out in scratch areas, then a
 * kernel chosen by the layout bits filters the input stream into the output stream. After the
 * first stage the record's input index is set to its output, so later stages filter in place.
 * Filter states stay in the image between calls, and two adjacent stereo stages are merged into
 * one pass where the result is the same.
 */
#include "engine/FilterBank.h"

#include "engine/FilterBankKernels.h"
#include "engine/SectionKernels.h"
#include "engine/SectionPairKernel.h"

namespace engine
{
namespace
{
constexpr EngineWord zeroWord { 0.0f };

// Word copy that also holds for overlapping ranges.
void copyWords (Image memory, std::int32_t from, std::int32_t to, std::int32_t n) noexcept
{
    // Going from the top down when the target lies above the source keeps unread words intact:
    // moving words 0..2 to 1..3 writes 3, 2, then 1, where an upward pass would spread word 0 over
    // all three.
    if (to > from)
        for (std::int32_t i = n - 1; i >= 0; --i)
            memory[to + i] = memory[from + i];
    else
        for (std::int32_t i = 0; i < n; ++i)
            memory[to + i] = memory[from + i];
}

// Lays out one working copy (coefficients or increments) from `from` into `to`
// in the arrangement the descriptor names.
void buildWorkingCopy (Image memory, const FilterDescriptor& fd, std::int32_t from, std::int32_t to) noexcept
{
    const std::int32_t c = fd.count;
    const std::int32_t S = fd.stride;

    // The order of these tests matters when several bits are set: cascade wins over pair_sets, and
    // pair_sets over two_lanes.
    if (fd.cascade)
    {
        // The two records lie c words apart in the bank but S words apart in the copy. With c = 6
        // and S = 8, words 0..5 and 6..11 go to 0..5 and 8..13, and words 6, 7, 14 and 15 become
        // zero.
        for (std::int32_t k = 0; k < 2; ++k)
        {
            copyWords (memory, from + k * c, to + k * S, c);
            fill_words (memory, to + k * S + c, to + (k + 1) * S, zeroWord);
        }
    }
    else if (fd.pair_sets)
    {
        interleave_words (memory, from, from + c, to, c);
        fill_words (memory, to + 2 * c, to + 2 * S, zeroWord);
    }
    else if (fd.two_lanes)
    {
        // One set serves both lanes, so each word is written twice and the result reads like an
        // interleaved pair of sets.
        duplicate_words (memory, from, to, c);
        fill_words (memory, to + 2 * c, to + 2 * S, zeroWord);
    }
    else
    {
        copyWords (memory, from, to, c);
        fill_words (memory, to + c, to + S, zeroWord);
    }
}
bool isStereoSection (const FilterDescriptor& fd) noexcept
{
    // The merged pass makes no unity test, so a stage with unity_bypass has to go through
    // filter_bank_step.
    return fd.rotation_form && fd.two_lanes && fd.order == 2 && ! fd.cascade && ! fd.unity_bypass;
}

bool apart (std::int32_t a, std::int32_t aWords, std::int32_t b, std::int32_t bWords) noexcept
{
    return a + aWords <= b || b + bWords <= a;
}

// Two consecutive stereo section stages in one pass over the frames, the second
// filtering what the first wrote: the same words as two steps, the working
// copies left behind (the second stage's) included.
bool stereoSectionPair (Image memory, const std::int32_t* list, std::int32_t record) noexcept
{
    namespace r = FilterBankRecord;
    const FilterDescriptor first = FilterDescriptor::decode ((std::uint32_t) list[0], (std::uint32_t) list[1]);
    const FilterDescriptor second = FilterDescriptor::decode ((std::uint32_t) list[2], (std::uint32_t) list[3]);
    if (! isStereoSection (first) || ! isStereoSection (second))
        return false;

    const std::int32_t n = intAt (memory, record + r::frames);
    const std::int32_t X = intAt (memory, record + r::input);
    const std::int32_t Y = intAt (memory, record + r::output);
    const std::int32_t K = intAt (memory, record + r::coef_scratch);
    const std::int32_t J = intAt (memory, record + r::incr_scratch);
    const std::int32_t states = intAt (memory, record + r::state_base);
    const std::int32_t Z[2] = { states + first.state_offset, states + second.state_offset };
    // Both states are loaded before either is stored, so if they overlapped the second stage would
    // miss what the first left there. Streams that overlap only in part would also differ from two
    // full passes. Refusing here, before anything is written, lets the caller run the stages
    // singly.
    if (n < 0 || ! apart (Z[0], 4, Z[1], 4) || ! (X == Y || apart (X, 2 * n, Y, 2 * n)))
        return false;

    RampedSectionLane lanes[2][2];
    const FilterDescriptor* stages[2] = { &first, &second };
    for (int s = 0; s < 2; ++s)
    {
        // Both stages use the same scratch areas, so the first stage's lanes must be loaded before
        // the second stage's copy replaces K and J.
        buildWorkingCopy (memory, *stages[s], intAt (memory, record + r::bank) + stages[s]->first_slot, K);
        buildWorkingCopy (memory, *stages[s], intAt (memory, record + r::increments) + stages[s]->first_slot, J);
        const float* z = floatsAt (memory, Z[s]);
        lanes[s][0] = load_ramped_section (memory, K, J, 2, z[0], z[2]);
        lanes[s][1] = load_ramped_section (memory, K + 1, J + 1, 2, z[1], z[3]);
    }

    ramp_stereo_pair (floatsAt (memory, X), floatsAt (memory, Y), n, lanes[0][0], lanes[0][1], lanes[1][0], lanes[1][1]);
    for (int s = 0; s < 2; ++s)
        store_stereo_state (floatsAt (memory, Z[s]), lanes[s][0], lanes[s][1]);
    return true;
}
} // namespace

FilterDescriptor FilterDescriptor::decode (std::uint32_t layout, std::uint32_t source) noexcept
{
    FilterDescriptor fd;
    fd.order = (layout >> 9) & 15u;
    fd.pair_sets = ((layout >> 25) & 1u) != 0;
    fd.unity_bypass = ((layout >> 26) & 1u) != 0;
    fd.rotation_form = ((layout >> 27) & 1u) != 0;
    fd.cascade = ((layout >> 29) & 1u) != 0;
    fd.two_lanes = ((layout >> 30) & 1u) != 0;
    // For example, source 0x20040E20 gives first_slot 32, count 7, state_offset 4 and stride 8.
    fd.first_slot = static_cast<std::int32_t> (source & 0x1FFu);
    fd.count = static_cast<std::int32_t> ((source >> 9) & 0x7Fu);
    fd.state_offset = static_cast<std::int32_t> ((source >> 16) & 0x1FFu);
    fd.stride = static_cast<std::int32_t> (source >> 26);
    return fd;
}

void filter_bank (Image memory, std::int32_t list, std::int32_t count, std::int32_t record)
{
    for (std::int32_t i = 0; i < count; ++i)
    {
        // With three stereo stages the first two run as a pair and the third alone. If a pair is
        // refused, stage i runs singly and stage i + 1 is then tried with its successor.
        if (i + 1 < count && stereoSectionPair (memory, intsAt (memory, list + 2 * i), record))
        {
            intAt (memory, record + FilterBankRecord::input) = intAt (memory, record + FilterBankRecord::output);
            ++i;
            continue;
        }
        filter_bank_step (memory,
                          static_cast<std::uint32_t> (intAt (memory, list + 2 * i)),
                          static_cast<std::uint32_t> (intAt (memory, list + 2 * i + 1)),
                          record);
        intAt (memory, record + FilterBankRecord::input) = intAt (memory, record + FilterBankRecord::output);
    }
}

void filter_bank_step (Image memory, std::uint32_t layout, std::uint32_t source, std::int32_t record)
{
    namespace r = FilterBankRecord;
    const FilterDescriptor fd = FilterDescriptor::decode (layout, source);
    const std::int32_t L = static_cast<std::int32_t> (fd.order);
    const std::int32_t S = fd.stride;
    const std::int32_t C = intAt (memory, record + r::bank) + fd.first_slot;
    const std::int32_t D = intAt (memory, record + r::increments) + fd.first_slot;
    const std::int32_t Z = intAt (memory, record + r::state_base) + fd.state_offset;
    const std::int32_t n = intAt (memory, record + r::frames);
    const std::int32_t X = intAt (memory, record + r::input);
    const std::int32_t Y = intAt (memory, record + r::output);
    const std::int32_t K = intAt (memory, record + r::coef_scratch);
    const std::int32_t J = intAt (memory, record + r::incr_scratch);

    buildWorkingCopy (memory, fd, C, K);
    buildWorkingCopy (memory, fd, D, J);

    if (fd.unity_bypass)
    {
        // The second leading word is the other lane's, one word on, or in a cascade the one count
        // words on, which starts the second record when count equals stride.
        const std::int32_t q = fd.cascade ? fd.count : 1;
        // A leading word of exactly 1 with a zero increment stays 1 for the whole block. The test
        // reads the working copies, so they must be built first.
        if (floatAt (memory, K) == 1.0f && floatAt (memory, K + q) == 1.0f
            && floatAt (memory, J) == 0.0f && floatAt (memory, J + q) == 0.0f)
        {
            // With its state cleared, the stage starts from silence when the bypass ends, not from
            // samples of an earlier block.
            fill_words (memory, Z, Z + 4, zeroWord);
            if (Y != X)
                copyWords (memory, X, Y, fd.two_lanes ? 2 * n : n);
            return;
        }
    }

    // In the cascades the second section filters what the first one wrote.
    if (fd.cascade && fd.rotation_form)
    {
        if (L == 2)
        {
            cascade_mono_ramp (memory, X, Y, n, K, J, Z, S);
        }
        else
        {
            lattice_mono_ramp (memory, X, Y, n, K, J, Z, fd.order);
            // Each section owns L state words, so the second one's begin at Z + L.
            lattice_mono_ramp (memory, Y, Y, n, K + S, J + S, Z + L, fd.order);
        }
    }
    else if (fd.cascade)
    {
        biquad_mono_ramp (memory, X, Y, n, K, J, Z);
        // The offset is a fixed 6, so this form needs a stride of 6 for the second record to lie
        // where buildWorkingCopy put it.
        biquad_mono_ramp (memory, Y, Y, n, K + 6, J + 6, Z + 2);
    }
    else if (fd.rotation_form)
    {
        section_bank (memory, X, Y, n, K, J, Z, fd.two_lanes ? 1 : 0, fd.order);
    }
    else if (fd.two_lanes)
    {
        biquad_stereo_ramp (memory, X, Y, n, K, J, Z);
    }
    else
    {
        biquad_mono_ramp (memory, X, Y, n, K, J, Z);
    }
}
} // namespace engine
