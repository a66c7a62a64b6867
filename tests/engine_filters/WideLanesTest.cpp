#include "ResamplerFixture.h"

#include "engine/CodeForms.h"
#include "engine/ResamplerWideLanes.h"

#include <gtest/gtest.h>

#include <algorithm>

// The eight-lane kernels must give the words of the four-lane ones: the same
// random signal through two records, one with each form, over several blocks
// (the ring wrapping) and frame lengths that leave odd frames for the tails.
namespace engine::test
{
namespace
{
struct Shape { std::int32_t u, n, t, r; };

class WideLanes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wideLanes::setEnabled (true);
        if (! wideLanes::enabled())
            GTEST_SKIP() << "no AVX on this machine";
    }
    void TearDown() override
    {
        wideLanes::setEnabled (true);
        set_code_form (CodeForm::avx512);
    }

    template <typename Convert>
    void compare (const Shape& s, std::int32_t inWords, std::int32_t outWords, Convert convert)
    {
        ResamplerFixture wide (s.u, 2, s.n, s.t, s.r), narrow (s.u, 2, s.n, s.t, s.r);
        wide.randomise (wide.coefficients, s.t, 7);
        narrow.randomise (narrow.coefficients, s.t, 7);
        for (unsigned block = 0; block < 5; ++block)
        {
            wide.randomise (wide.input, inWords, 100 + block);
            narrow.randomise (narrow.input, inWords, 100 + block);
            wideLanes::setEnabled (true);
            convert (wide);
            wideLanes::setEnabled (false);
            convert (narrow);
            ASSERT_EQ (wide.bits (wide.output, outWords), narrow.bits (narrow.output, outWords))
                << s.u << "x, " << s.n << " frames, " << s.t << " taps, block " << block;
            ASSERT_EQ (wide.position(), narrow.position());
            const auto words = wide.get (wide.output, outWords);
            ASSERT_NE (std::count (words.begin(), words.end(), 0.0f), outWords) << "the kernel ran";
        }
    }
};
} // namespace

TEST_F (WideLanes, StereoInterpolatorsGiveTheSameWords)
{
    const Shape shapes[] = {
        { 4, 32, 224, 116 }, { 4, 1, 224, 116 }, { 4, 3, 220, 114 }, { 4, 6, 224, 116 }, { 4, 13, 224, 116 },
        { 2, 64, 112, 116 }, { 2, 1, 112, 116 }, { 2, 3, 110, 114 }, { 2, 7, 112, 116 }, { 2, 13, 110, 114 },
    };
    // The fourfold interpolator takes eight frames at a time where AVX-512 runs.
    for (const CodeForm form : { CodeForm::avx, CodeForm::avx512 })
        for (const Shape& s : shapes)
        {
            SCOPED_TRACE (testing::Message() << "form " << static_cast<int> (set_code_form (form)));
            compare (s, 2 * s.n, 2 * s.u * s.n, [] (ResamplerFixture& fx) { upsample (fx.image(), fx.input, fx.output, fx.config); });
        }
}

TEST_F (WideLanes, StereoDecimatorsGiveTheSameWords)
{
    const Shape shapes[] = {
        { 4, 32, 224, 448 }, { 4, 1, 224, 448 }, { 4, 3, 222, 444 }, { 4, 5, 221, 442 }, { 4, 6, 224, 448 }, { 4, 15, 222, 444 },
        { 4, 27, 223, 446 }, { 1, 64, 56, 112 }, { 1, 21, 55, 110 }, { 1, 16, 56, 112 }, { 1, 5, 55, 110 },
        { 2, 64, 112, 224 }, { 2, 5, 111, 222 }, { 2, 2, 112, 224 }, { 2, 13, 111, 222 },
    };
    // The fourfold decimator and the stereo FIR at the model rate take sixteen
    // frames at a time where AVX-512 runs.
    for (const CodeForm form : { CodeForm::avx, CodeForm::avx512 })
        for (const Shape& s : shapes)
        {
            SCOPED_TRACE (testing::Message() << "form " << static_cast<int> (set_code_form (form)));
            compare (s, 2 * s.u * s.n, 2 * s.n, [] (ResamplerFixture& fx) { downsample (fx.image(), fx.input, fx.output, fx.config); });
        }
}
} // namespace engine::test
