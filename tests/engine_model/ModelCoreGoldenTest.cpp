// The model core against a word-by-word evaluation of its arithmetic with exact
// rationals rounded toward zero (model_reference.py prints these words), on a
// fixture whose values are not exact: every operation's order and rounding
// shows in the result.

#include "engine/CodeForms.h"
#include "engine/ModelCore.h"
#include "tests/engine_model/ModelImage.h"

#include <gtest/gtest.h>

namespace engine::test
{
namespace
{
// Expected results as raw float words, so even a difference in the last bit or in the sign of zero
// fails. The control list has one word more than there are frames. The bank list holds slots 18 to
// 31, followed by 93, 95 and 97.
struct Golden
{
    const char* name;
    std::int32_t frames;
    bool stereo;
    std::vector<std::uint32_t> audio, control, state, bank;
};

// The lively model with a grid and inputs that the reference builds the same way.
std::unique_ptr<ModelImage> makeGoldenModel (const Golden& g)
{
    // Supplies everything not overwritten below, including word 9 of each grid row, the constant
    // term.
    auto m = makeLivelyModel (g.frames, g.stereo);
    // Small integers over a power of two are exact floats, so the reference can build identical
    // coefficients; row 0 starts with -40 / 65536.
    for (std::int32_t r = 0; r < gridRows; ++r)
        for (int j = 0; j < 9; ++j)
            m->gridRow (r)[j] = static_cast<float> (-(j + 1) * (r + 40)) / 65536.0f;
    for (std::int32_t i = 0; i < 2 * g.frames; ++i)
    {
        // The remainders are taken in integers and give values within 50/64 for the main input and
        // 48/64 for the side input. Word 0 of the main input is -50/64, word 1 is (37 - 50)/64 =
        // -13/64.
        m->at (mainAt + i) = static_cast<float> ((i * 37) % 101 - 50) / 64.0f;
        m->at (sideAt + i) = static_cast<float> ((i * 53 + 11) % 97 - 48) / 64.0f;
    }
    return m;
}
} // namespace

TEST (ModelCoreGolden, MatchesTheReferenceEvaluationWordForWord)
{
    // The mono case lists nine audio words for eight frames, so the word behind the last frame is
    // compared too.
    const Golden cases[] = {
    { "stereo", 16, true,
      {
          0x00000000u, 0x00000000u, 0xBF32A2ABu, 0xBE3A1D0Eu, 0x3EAC41ADu, 0xBF0E44C9u,
          0xBD2CA87Cu, 0x3EED14A3u, 0xBED7FF8Du, 0x3DC3D1D8u, 0x3F16869Du, 0xBE8DEBA1u,
          0x3E73EE50u, 0xBF27D93Fu, 0xBE0DADC1u, 0x3EBFE7D6u, 0xBF003909u, 0x00000000u,
          0x3EF661BAu, 0xBEBB6D1Bu, 0x3E085618u, 0x3F1A2B57u, 0xBE6B0EA1u, 0x3E8B7651u,
          0xBF1979F6u, 0xBDC33CADu, 0x3ED22A97u, 0xBEEBF5ABu, 0x3D28972Fu, 0x3F04D1E2u,
          0xBEA9277Bu, 0x3E336A15u },
      {
          0x3F800000u, 0x3F800000u, 0x3F800000u, 0x3F800000u, 0x3F800000u, 0x3F7FFFF2u,
          0x3F7FB84Eu, 0x3F7D6116u, 0x3F7911D9u, 0x3F76D101u, 0x3F776DB2u, 0x3F78817Fu,
          0x3F795FBAu, 0x3F799C69u, 0x3F79E021u, 0x3F7A99C3u, 0x3F4DBE52u },
      {
          0xBF1CD2D6u, 0x4005A725u, 0xBF05153Au, 0xBE16C0A4u, 0xBEFAE68Du, 0x3F157232u,
          0xBE0EA7ACu, 0x3DECD7F5u, 0xBB86B800u, 0x3C318F7Cu, 0xBCE22360u, 0x3C482142u,
          0xBC159A52u, 0x3BF5EA60u, 0x3BCAB29Fu, 0xBC37BC0Eu, 0xBB091E6Eu, 0x3AED1DC3u,
          0xB84ED5C6u, 0x38ABF5E9u, 0xB681007Bu, 0x351ECE40u, 0x39AD84F1u, 0x38E86D07u,
          0x3A5D30CFu, 0x3A5D30CFu, 0x3F7B49C8u, 0x3F4E40DEu, 0x00000000u, 0x3F480000u,
          0xBE600000u },
      {
          0x3F010624u, 0x3F4C49B9u, 0x3CA3D70Au, 0x3F800000u, 0x3CF5C28Fu, 0x3F666666u,
          0x40004188u, 0x3F74355Cu, 0x3E99CE06u, 0x3E4CCCCDu, 0x3F5DB3D7u, 0x3F000000u,
          0x3F000000u, 0x3E99999Au, 0x3F8CE7C2u, 0x3DF59F0Au, 0x3F800564u } },
    { "mono", 8, false,
      {
          0x00000000u, 0xBF32A2ABu, 0xBE3A9C7Bu, 0x3EACA87Cu, 0xBF0FFFB3u, 0xBD2CB5B4u,
          0x3EF1579Bu, 0xBED4834Cu, 0xBED5391Du },
      {
          0x3F800000u, 0x3F800000u, 0x3F800000u, 0x3F800000u, 0x3F800000u, 0x3F7FFFF2u,
          0x3F7FB81Cu, 0x3F7D5F6Du, 0x3F4FDC5Eu },
      {
          0xBE6968A0u, 0xBF07368Au, 0x3F1DD8A9u, 0xBF70783Au, 0xBE8CD697u, 0xBE3DF822u,
          0xBE3E1E63u, 0x3DB2EC41u, 0x3D01E3D5u, 0xBD139E44u, 0xBE160889u, 0x3DE70012u,
          0x3A9ADA40u, 0xBB2AEB50u, 0xBDB45017u, 0x3D8E5358u, 0xB9841820u, 0x39132A80u,
          0xBB35FD8Au, 0x3AA7EAA7u, 0x3A4BC8ACu, 0xB9B831F2u, 0x385399C5u, 0x378DA43Fu,
          0x3AA46557u, 0x3AA46557u, 0x3F790EE9u, 0x3F4CA92Au, 0x00000000u, 0x3DE00000u,
          0x3DE00000u },
      {
          0x3F008312u, 0x3F4C8B43u, 0x3CA3D70Au, 0x3F800000u, 0x3CF5C28Fu, 0x3F666666u,
          0x400020C4u, 0x3F74355Cu, 0x3E99B3D0u, 0x3E4CCCCDu, 0x3F5DB3D7u, 0x3F000000u,
          0x3F000000u, 0x3E99999Au, 0x3F8CD5CDu, 0x3DF5B6BFu, 0x3F8001CCu } },
    };
    // Every instruction-set form of the loop gives the reference words (a form the
    // machine lacks runs as the best one below it).
    struct BestFormAfterwards
    {
        // The chosen form outlives the call that sets it, so the destructor selects the best one
        // again for later tests, however this test is left.
        ~BestFormAfterwards() { set_code_form (CodeForm::avx512); }
    } restore;
    // SSE2 has to be granted exactly as asked, which guarantees that the lowest form is really
    // covered.
    EXPECT_EQ (set_code_form (CodeForm::sse2), CodeForm::sse2);
    for (const auto form : { CodeForm::sse2, CodeForm::avx, CodeForm::avx512 })
    for (const auto& g : cases)
    {
        // On a machine without a requested form, a lower one runs again; the trace therefore names
        // the form used, not the one requested.
        const CodeForm used = set_code_form (form);
        // Relies on the enumerators being ordered from the lowest form to the highest.
        EXPECT_LE (static_cast<int> (used), static_cast<int> (form));
        SCOPED_TRACE (testing::Message() << g.name << ", form " << static_cast<int> (used));
        // Each run needs a new model, since the core changes its state words and bank slots in
        // place.
        auto m = makeGoldenModel (g);
        model_core (m->image(), E, mainAt, sideAt, outAt, separateControlAt, g.stereo ? 1 : 0, g.frames);

        EXPECT_EQ (m->bits (outAt, static_cast<std::int32_t> (g.audio.size())), g.audio);
        EXPECT_EQ (m->bits (separateControlAt, g.frames + 1), g.control);
        EXPECT_EQ (m->bits (E + 6, 31), g.state);
        // Slots 18 to 31 come first, then the three gain B slots that the core recomputes. This
        // order must match the expected list of 14 + 3 = 17 words.
        std::vector<std::uint32_t> bank = m->bits (E + word::bank + 18, 14);
        for (const std::int32_t s : { 93, 95, 97 })
            bank.push_back (bitsOf (m->P (s)));
        EXPECT_EQ (bank, g.bank);
    }
}
} // namespace engine::test
