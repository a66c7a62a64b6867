/*
 * Checks that the fused output chain gives the same image as its stages run one after another:
 * section, curve, gain, section, with an optional meter path in front. Two images get identical
 * records and fresh identical words per block; one goes through model_output_chain and the other
 * through the reference order. State carries over between the three blocks of a case. The selected
 * code form is shared by the process, so EveryForm restores it after the loops.
 */
#include "FilterTestImage.h"

#include "engine/CodeForms.h"
#include "engine/CurveLookup.h"
#include "engine/FilterSection.h"
#include "engine/MeterDetector.h"
#include "engine/OutputChain.h"
#include "engine/StreamKernels.h"

#include <gtest/gtest.h>

#include <functional>

namespace engine::test
{
namespace
{
// An output chain's records: two 14-word section records (plain or paired),
// their states, a curve over 65 entries and the gain word.
struct ChainImage : TestImage
{
    static constexpr std::int32_t words = 1000, section1 = 20000, section2 = 20020, state1 = 20040, state2 = 20050,
                                  curve = 20060, gain = 20070, entries = 21000;
    // Kept per image rather than constant, so that a case can move a state onto other words for
    // both the chain and the reference.
    std::int32_t sectionState1 = state1, sectionState2 = state2;

    ChainImage()
    {
        const float rotation[7] = { 0.995f, 0.0998f, 0.6f, 0.98f, 0.199f, 0.35f, -0.25f };
        for (std::int32_t k = 0; k < 14; ++k)
        {
            // Even and odd words hold the two lanes of a paired record: words 0 and 1 are 0.995
            // and 0.995 * 0.97 = 0.96515. A plain section simply takes the first seven words of
            // the same data.
            f (section1 + k) = rotation[k / 2] * (k % 2 == 0 ? 1.0f : 0.97f);
            f (section2 + k) = rotation[(k + 3) % 7] * (k % 2 == 0 ? 0.99f : 1.0f);
        }
        randomise (state1, 4, 5, 0.2f);
        randomise (state2, 4, 6, 0.2f);
        i (curve + CurveRecord::first_word) = entries;
        f (curve + CurveRecord::max_index) = 63.0f;
        f (curve + CurveRecord::scale) = 24.0f;
        f (curve + CurveRecord::offset) = 31.5f;
        // Entries 0 to 64 are filled while max_index is 63, so the entry after the top index is
        // also set.
        randomise (entries, 65, 7);
        f (gain) = 0.8f;
    }

    void randomiseWords (std::int32_t count, unsigned seed)
    {
        randomise (words, count, seed, 1.6f); // partly beyond both ends of the curve
    }
};

// Every instruction-set form of the fused loop (a form the machine lacks runs
// as the best one below it); the best form again afterwards.
struct EveryForm
{
    const CodeForm forms[3] = { CodeForm::sse2, CodeForm::avx, CodeForm::avx512 };
    // Runs when a test leaves early through a failed ASSERT as well, so a later test does not
    // inherit a lower form.
    ~EveryForm() { set_code_form (CodeForm::avx512); }
};

struct Case
{
    const char* name;
    std::uint32_t flags;
    std::int32_t n;
    // Applied to both images before the first block, so the altered layout is the same on each
    // side.
    std::function<void (ChainImage&)> change;
};

// The chain leaves the whole image exactly as the four separate stages do,
// block after block: stereo, paired stereo and mono sections, odd mono word
// counts, and layouts whose overlaps send it back to the separate stages.
TEST (ModelOutputChain, LeavesTheImageAsTheSeparateStagesDo)
{
    using C = ChainImage;
    // The last four cases make one stage write words that another reads. Separate stages finish a
    // whole block before the next begins, while a fused loop mixes them: with a state on the curve
    // record, a lookup could see a value from the middle of the first section's run.
    const Case cases[] = {
        { "stereo", sectionStereo, 64, [] (C&) {} },
        { "paired stereo", sectionStereoPair, 61, [] (C&) {} },
        { "mono", sectionMono, 64, [] (C&) {} },
        { "odd mono", sectionMono, 63, [] (C&) {} },
        { "short odd mono", sectionMono, 1, [] (C&) {} },
        { "short stereo", sectionStereo, 1, [] (C&) {} },
        { "curve entries among the words", sectionStereo, 64, [] (C& c) { c.i (C::curve + CurveRecord::first_word) = C::words + 100; } },
        { "a state among the words", sectionMono, 64, [] (C& c) { c.sectionState2 = C::words + 20; } },
        { "shared state", sectionStereo, 64, [] (C& c) { c.sectionState2 = C::state1; } },
        { "first state over the curve scale", sectionStereo, 64, [] (C& c) { c.sectionState1 = C::curve + 2; } },
    };

    EveryForm every;
    for (const CodeForm form : every.forms)
    for (const Case& k : cases)
    {
        // This line also switches the form, since the call sits inside the trace message. Removing
        // the trace would leave every pass on the same form. The trace prints the value the call
        // returns.
        SCOPED_TRACE (testing::Message() << "form " << static_cast<int> (set_code_form (form)));
        // New images for each case and form, so state from one case cannot reach the next; within
        // a case it carries from block to block.
        ChainImage chain, separate;
        k.change (chain);
        k.change (separate);
        const std::int32_t ch = (k.flags & (sectionStereo | sectionStereoPair)) != 0 ? 2 : 1;

        for (int block = 0; block < 3; ++block)
        {
            for (ChainImage* c : { &chain, &separate })
                c->randomiseWords (k.n * ch, 20u + static_cast<unsigned> (block));

            model_output_chain (chain.image(), C::words, k.n, C::section1, chain.sectionState1, C::curve, C::gain,
                                C::section2, chain.sectionState2, k.flags);

            Image m = separate.image();
            filter_section (m, C::words, C::words, static_cast<std::uint32_t> (k.n), C::section1, separate.sectionState1, k.flags);
            curve_lookup (m, C::curve, C::words, C::words, k.n * ch);
            const float g = floatAt (m, C::gain);
            // Equal gains and zero increments make this a constant gain. The count is in pairs and
            // the division drops an odd word: 63 mono words give 31 pairs, so word 62 passes
            // without gain, and the chain has to match that.
            gain_ramp_stereo (floatsAt (m, C::words), floatsAt (m, C::words), k.n * ch / 2, g, 0.0f, g, 0.0f);
            filter_section (m, C::words, C::words, static_cast<std::uint32_t> (k.n), C::section2, separate.sectionState2, k.flags);

            // Comparing the whole memory also catches stray writes to records, states or unrelated
            // words.
            ASSERT_EQ (std::memcmp (chain.image(), separate.image(), sizeof (EngineMemory)), 0) << k.name << ", block " << block;
        }
    }
}
// The needle's stages in the chain's loop leave the image as meter_detector and
// the mono section before the chain do, in every meter mode, stereo and mono;
// layouts where the meter's words meet the chain's run it first on its own.
TEST (ModelOutputChain, WithTheMeterLeavesTheImageAsTheSeparateStagesDo)
{
    using C = ChainImage;
    constexpr std::int32_t engineAt = 30000, levels = 22000, meterSection = 22200, meterState = 22210;
    struct MeterCase
    {
        const char* name;
        std::uint32_t flags;
        std::int32_t n, mode;
        MeterTail tail;
    };
    const MeterTail apart { engineAt, levels, meterSection, meterState };
    // The overlaps are chosen by index: levels from gain - 3 place the gain word at level 3, and
    // levels from word 30 cover stream words the chain still has to filter.
    const MeterCase cases[] = {
        { "stereo GR", sectionStereo, 64, 1, apart },
        { "stereo +10", sectionStereo, 64, 0, apart },
        { "paired stereo +4", sectionStereoPair, 61, 2, apart },
        { "mono GR", sectionMono, 63, 1, apart },
        { "mono +10", sectionMono, 64, 0, apart },
        { "levels among the words", sectionStereo, 64, 0, { engineAt, C::words + 30, meterSection, meterState } },
        { "meter state on a chain state", sectionMono, 64, 1, { engineAt, levels, meterSection, C::state2 } },
        { "levels over the gain", sectionStereo, 64, 1, { engineAt, C::gain - 3, meterSection, meterState } },
        { "meter section among the words", sectionStereo, 64, 2, { engineAt, levels, C::words + 8, meterState } },
    };

    EveryForm every;
    for (const CodeForm form : every.forms)
    for (const MeterCase& k : cases)
    {
        SCOPED_TRACE (testing::Message() << "form " << static_cast<int> (set_code_form (form)));
        ChainImage chain, separate;
        for (ChainImage* c : { &chain, &separate })
        {
            c->i (engineAt + word::bankPointer) = engineAt + word::bank;
            c->i (bankIndex (engineAt, slot::meterMode)) = k.mode;
            c->put (bankIndex (engineAt, slot::meterScaling), { 0.125f, 1.5f, 0.75f, 2.5f });
            c->put (meterSection, { 0.99f, 0.05f, 0.3f, 0.97f, 0.2f, 0.1f, -0.4f });
            c->randomise (meterState, 2, 8, 0.3f);
        }
        const std::int32_t ch = (k.flags & (sectionStereo | sectionStereoPair)) != 0 ? 2 : 1;

        for (int block = 0; block < 3; ++block)
        {
            for (ChainImage* c : { &chain, &separate })
            {
                c->randomiseWords (k.n * ch, 40u + static_cast<unsigned> (block));
                // Comes after the stream words on purpose of order: where the two ranges overlap,
                // these values win, and they do so identically in both images.
                c->randomise (k.tail.levels, k.n, 50u + static_cast<unsigned> (block));
            }

            model_output_chain (chain.image(), C::words, k.n, C::section1, C::state1, C::curve, C::gain, C::section2, C::state2,
                                k.flags, &k.tail);

            Image m = separate.image();
            // The detector must read the stream before the chain overwrites it, and the mono
            // section then smooths the levels in place. The final call passes no tail, so the
            // meter does not run twice.
            meter_detector (m, engineAt, C::words, k.tail.levels, ch == 2 ? 1 : 0, k.n);
            filter_section (m, k.tail.levels, k.tail.levels, static_cast<std::uint32_t> (k.n), k.tail.coefficients, k.tail.state, sectionMono);
            model_output_chain (m, C::words, k.n, C::section1, C::state1, C::curve, C::gain, C::section2, C::state2, k.flags);

            ASSERT_EQ (std::memcmp (chain.image(), separate.image(), sizeof (EngineMemory)), 0) << k.name << ", block " << block;
        }
    }
}
} // namespace
} // namespace engine::test
