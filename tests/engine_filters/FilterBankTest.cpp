/*
 * Checks the filter bank by running filter_bank or filter_bank_step on a seeded image and
 * comparing the outcome with kernels called by hand on a twin image, with a bank run without the
 * bypass bit, or with listed words. A stage is described by a layout word and a source word, and
 * the record at F supplies the addresses. From these the bank fills working copies at K and J,
 * runs a kernel over the stream and leaves filter state for the next block. Twin images work
 * because equal seeds give equal words, so differences come from the code under test.
 */
#include "FilterTestImage.h"

#include "engine/FilterBank.h"
#include "engine/FilterBankKernels.h"
#include "engine/SectionKernels.h"

#include <gtest/gtest.h>

namespace engine::test
{
namespace
{
constexpr std::int32_t E = 33414;
constexpr std::int32_t P = E + word::bank, D = E + word::increments, F = E + word::filterBankRecord;
constexpr std::int32_t K = E + word::filterBankCoefScratch, J = E + word::workArea, X = E + word::mainStream;
// Bits of the layout word that the tests here tell apart: 0x40000000 runs two lanes, 0x20000000
// runs two sections in series, and 0x08000000 picks the rotation kernels over the direct-form
// ones. Bit 26 is added separately by the bypass test.
constexpr std::uint32_t stereoLayout = 0x48000504u, monoLayout = 0x2A000504u;
// The source word packs first slot, count, state offset and stride at bits 0, 9, 16 and 26.
// 0x201F1002 reads as slot 2, count 8, offset 31, stride 8; with state_base at E + 6 the state
// lies at E + 37. The second word gives slot 10 and offset 35, hence E + 41.
constexpr std::uint32_t stage1Source = 0x201F1002u, stage2Source = 0x2023100Au;

// An image as the pipeline leaves it before the bank: record, descriptors,
// random smoothed coefficients P[2..17] and their increments.
struct Bank : TestImage
{
    // Input and output both start as X, so a step filters in place unless a test moves the output.
    // The work and increment scratch pointers share J, which is why tests look for the increment
    // copies there.
    explicit Bank (std::int32_t frames, unsigned seed = 1)
    {
        namespace r = FilterBankRecord;
        i (F + r::bank) = P;
        i (F + r::increments) = D;
        i (F + r::state_base) = E + 6;
        i (F + r::frames) = frames;
        i (F + r::input) = X;
        i (F + r::output) = X;
        i (F + r::work) = J;
        i (F + r::self) = F;
        i (F + r::coef_scratch) = K;
        i (F + r::incr_scratch) = J;
        const std::uint32_t descriptors[] = { stereoLayout, stage1Source, stereoLayout, stage2Source, monoLayout, stage1Source };
        for (std::int32_t k = 0; k < 6; ++k)
            i (E + word::filterDescriptors + k) = static_cast<std::int32_t> (descriptors[k]);
        randomise (P + 2, 16, seed);
        randomise (D + 2, 16, seed + 1, 0.001f);
        randomise (X, 2 * frames, seed + 2);
    }
};

// Copies a bank set (8 coefficients, 8 increments) into a two-lane record.
void twoLaneRecord (TestImage& m, std::int32_t slot, std::int32_t to)
{
    for (std::int32_t k = 0; k < 8; ++k)
    {
        // Slot k lands in words 2k and 2k + 1, so both channels get equal coefficients. The
        // increments follow 16 words later; the record therefore takes 32 words from the target
        // index.
        m.f (to + 2 * k) = m.f (to + 2 * k + 1) = m.f (P + slot + k);
        m.f (to + 16 + 2 * k) = m.f (to + 16 + 2 * k + 1) = m.f (D + slot + k);
    }
}

// The stored stereo descriptors run two two-lane sections in series; the
// second stage reads what the first wrote, wherever the record points.
TEST (FilterBank, StereoStagesOfTheStoredTables)
{
    constexpr std::int32_t n = 128, Y = 1000, scratch = 2000;
    Bank bank (n), ref (n);
    bank.i (F + FilterBankRecord::output) = Y;
    // Taken before the run, because the bank must work on its copies and leave the smoothed
    // coefficients as they were.
    const auto bankWords = bank.bits (P, 146);
    const auto input = bank.bits (X, 2 * n);

    filter_bank (bank.image(), E + word::filterDescriptors, 2, F);

    twoLaneRecord (ref, 2, scratch);
    section_stereo_ramp (ref.image(), X, Y, n, scratch, scratch + 16, E + 37);
    // The second record reuses the same scratch words, so it may be built only after the first
    // section has run. It also leaves the last stage's copies in place for the comparison with K
    // and J below.
    twoLaneRecord (ref, 10, scratch);
    section_stereo_ramp (ref.image(), Y, Y, n, scratch, scratch + 16, E + 41);

    EXPECT_EQ (bank.bits (Y, 2 * n), ref.bits (Y, 2 * n));
    EXPECT_EQ (bank.bits (E + 37, 8), ref.bits (E + 37, 8));
    // The first stage reads X and writes Y; after that the record's input must point at Y, or the
    // second stage would filter the raw signal again.
    EXPECT_EQ (bank.i (F + FilterBankRecord::input), Y);
    EXPECT_EQ (bank.bits (X, 2 * n), input);
    EXPECT_EQ (bank.bits (P, 146), bankWords);
    // The last stage's working copies: every word of P[10..17] twice.
    EXPECT_EQ (bank.bits (K, 16), ref.bits (scratch, 16));
    EXPECT_EQ (bank.bits (J, 16), ref.bits (scratch + 16, 16));
}

TEST (FilterBank, MonoStageEqualsTheTwoStereoSectionsOnOneChannel)
{
    constexpr std::int32_t n = 64;
    Bank bank (n), ref (n);
    filter_bank_step (bank.image(), monoLayout, stage1Source, F);

    section_mono_ramp (ref.image(), X, X, n, P + 2, D + 2, E + 37);
    // The second section takes slots 10 to 17 and its own two state words at E + 39, right behind
    // the first section's pair. It reads what the first section wrote to X.
    section_mono_ramp (ref.image(), X, X, n, P + 10, D + 10, E + 39);
    EXPECT_EQ (bank.bits (X, n), ref.bits (X, n));
    EXPECT_EQ (bank.bits (E + 37, 4), ref.bits (E + 37, 4));
    // A mono block covers n words, so the word just after it must keep its starting value.
    EXPECT_EQ (bank.f (X + n), ref.f (X + n));
}

// Working copies for each arrangement, with what lies behind them untouched.
TEST (FilterBank, WorkingCopyArrangements)
{
    constexpr float mark = 77.0f;
    // Nothing is masked, so the arguments must fit their fields: first below 512, count below 128
    // and stride below 64. A larger value would spill into the next field.
    auto source = [] (std::int32_t first, std::int32_t count, std::int32_t stride) {
        return static_cast<std::uint32_t> (first) | static_cast<std::uint32_t> (count) << 9
             | 37u << 16 | static_cast<std::uint32_t> (stride) << 26;
    };
    auto p = [] (std::int32_t s) { return static_cast<float> (s); };
    struct Case
    {
        const char* name;
        std::uint32_t layout, source;
        std::vector<float> expected; // K from word 0, then the mark word
    };
    const Case cases[] = {
        { "two lanes, count = stride", 0x48000504u, source (2, 3, 3), { p (2), p (2), p (3), p (3), p (4), p (4), mark } },
        { "two lanes, stride 9 count 8", 0x48000504u, source (2, 8, 9),
          { p (2), p (2), p (3), p (3), p (4), p (4), p (5), p (5), p (6), p (6), p (7), p (7), p (8), p (8), p (9), p (9), 0, 0, mark } },
        { "pair sets", 0x0A000504u, source (2, 2, 3), { p (2), p (4), p (3), p (5), 0, 0, mark } },
        { "one lane", 0x08000504u, source (4, 2, 4), { p (4), p (5), 0, 0, mark } },
        { "cascade", 0x28000504u, source (2, 2, 3), { p (2), p (3), 0, p (4), p (5), 0, mark } },
        { "cascade count 0", 0x28000504u, source (2, 0, 2), { 0, 0, 0, 0, mark } },
    };
    for (const Case& c : cases)
    {
        Bank bank (8);
        // Each slot holds its own number, so a copied word tells which slot it came from. The
        // increments are 0.5 higher, which also shows up a mix-up of P and D.
        for (std::int32_t s = 0; s < 32; ++s)
        {
            bank.f (P + s) = p (s);
            bank.f (D + s) = p (s) + 0.5f;
        }
        const auto size = static_cast<std::int32_t> (c.expected.size());
        // The mark fills the whole checked range beforehand. Padding must therefore be written as
        // zero, and the last word shows whether the copy ran too far. With count 2 and stride 3 in
        // a cascade, words 2 and 5 become zero and word 6 stays 77.
        bank.put (K, std::vector<float> (static_cast<std::size_t> (size), mark));
        bank.put (J, std::vector<float> (static_cast<std::size_t> (size), mark));
        filter_bank_step (bank.image(), c.layout, c.source, F);

        EXPECT_EQ (bank.get (K, size), c.expected) << c.name;
        std::vector<float> increments = c.expected;
        // Zero entries are padding and stay zero in both areas. This test works because the cases
        // start at slot 2 or above, so no copied coefficient is zero itself. The mark at the end
        // is left out of the shift.
        for (std::size_t w = 0; w + 1 < increments.size(); ++w)
            if (increments[w] != 0.0f)
                increments[w] += 0.5f;
        EXPECT_EQ (bank.get (J, size), increments) << c.name;
    }
}

TEST (FilterBank, UnityBypassCopiesAndClearsStateOnlyWhenExact)
{
    constexpr std::int32_t n = 32, Y = 1000;
    constexpr std::uint32_t layout = stereoLayout | (1u << 26);
    Bank bank (n);
    bank.i (F + FilterBankRecord::output) = Y;
    // Just the first gain and its increment are set; the other slots keep random values, so the
    // bypass must not depend on them.
    bank.f (P + 2) = 1.0f;
    bank.f (D + 2) = 0.0f;
    bank.randomise (E + 37, 4, 9);
    filter_bank_step (bank.image(), layout, stage1Source, F);
    EXPECT_EQ (bank.bits (Y, 2 * n), bank.bits (X, 2 * n));
    EXPECT_EQ (bank.get (E + 37, 4), std::vector<float> (4, 0.0f));

    // A nonzero increment on the direct gain: filtered as without the bit.
    Bank ramping (n, 3), plain (n, 3);
    for (Bank* b : { &ramping, &plain })
    {
        b->f (P + 2) = 1.0f;
        b->f (D + 2) = 0.001f;
    }
    filter_bank_step (ramping.image(), layout, stage1Source, F);
    filter_bank_step (plain.image(), stereoLayout, stage1Source, F);
    EXPECT_EQ (ramping.bits (X, 2 * n), plain.bits (X, 2 * n));
    // Guards against an empty pass: if both runs had merely left X alone, the comparison above
    // would still hold.
    EXPECT_NE (ramping.bits (X, 2 * n), Bank (n, 3).bits (X, 2 * n));
}

// Without the rotation bit the direct-form kernels run; a direct-form cascade
// takes its second record 6 words after the first.
TEST (FilterBank, DirectFormDescriptors)
{
    constexpr std::int32_t n = 16;
    constexpr std::uint32_t source = 0x201F1002u; // slots 2.., count 8, state E+37, stride 8
    struct Case { const char* name; std::uint32_t layout; };
    const Case cases[] = { { "stereo", 0x40000504u }, { "mono", 0x00000504u }, { "cascade", 0x20000504u } };
    for (const Case& c : cases)
    {
        Bank bank (n), ref (n);
        for (Bank* b : { &bank, &ref })
            b->randomise (P + 2, 16, 4, 0.4f);
        filter_bank_step (bank.image(), c.layout, source, F);

        constexpr std::int32_t rk = 2000, rj = 2100;
        const std::string name = c.name;
        if (name == "stereo")
        {
            twoLaneRecord (ref, 2, rk);
            biquad_stereo_ramp (ref.image(), X, X, n, rk, rk + 16, E + 37);
        }
        else if (name == "mono")
        {
            biquad_mono_ramp (ref.image(), X, X, n, P + 2, D + 2, E + 37);
        }
        else
        {
            // Count and stride are both 8, so the two sets lie back to back and one 16-word copy
            // matches the working area. The second record at rk + 6 thus begins with slots P + 8
            // and P + 9, the tail of the first set.
            ref.put (rk, ref.get (P + 2, 16));
            ref.put (rj, ref.get (D + 2, 16));
            biquad_mono_ramp (ref.image(), X, X, n, rk, rj, E + 37);
            biquad_mono_ramp (ref.image(), X, X, n, rk + 6, rj + 6, E + 39);
        }
        // The full 2 * n words are compared in the mono cases too, which shows that the upper half
        // stays untouched.
        EXPECT_EQ (bank.bits (X, 2 * n), ref.bits (X, 2 * n)) << c.name;
        EXPECT_EQ (bank.bits (E + 37, 4), ref.bits (E + 37, 4)) << c.name;
    }
}
} // namespace
} // namespace engine::test
