#include "ResamplerFixture.h"

#include "engine/ResamplerWideLanes.h"

#include <gtest/gtest.h>

// The eight-lane kernels must give the words of the four-lane ones: the same
// random signal through two records, one with each form, over several blocks
// (the ring wrapping) and frame lengths that leave odd frames for the tails.
namespace engine::test
{
namespace
{
struct Shape { std::int32_t n, t, r; };

class WideLanes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wideLanes::setEnabled (true);
        if (! wideLanes::enabled())
            GTEST_SKIP() << "no AVX on this machine";
    }
    void TearDown() override { wideLanes::setEnabled (true); }

    template <typename Convert>
    void compare (const Shape& s, std::int32_t inWords, std::int32_t outWords, Convert convert)
    {
        ResamplerFixture wide (4, 2, s.n, s.t, s.r), narrow (4, 2, s.n, s.t, s.r);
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
                << s.n << " frames, " << s.t << " taps, block " << block;
            ASSERT_EQ (wide.position(), narrow.position());
        }
    }
};
} // namespace

TEST_F (WideLanes, FourfoldStereoInterpolatorGivesTheSameWords)
{
    const Shape shapes[] = { { 32, 224, 116 }, { 1, 224, 116 }, { 3, 220, 114 }, { 6, 224, 116 } };
    for (const Shape& s : shapes)
        compare (s, 2 * s.n, 8 * s.n, [] (ResamplerFixture& fx) { upsample (fx.image(), fx.input, fx.output, fx.config); });
}

TEST_F (WideLanes, FourfoldStereoDecimatorGivesTheSameWords)
{
    const Shape shapes[] = { { 32, 224, 448 }, { 1, 224, 448 }, { 3, 222, 444 }, { 5, 221, 442 }, { 6, 224, 448 } };
    for (const Shape& s : shapes)
        compare (s, 8 * s.n, 2 * s.n, [] (ResamplerFixture& fx) { downsample (fx.image(), fx.input, fx.output, fx.config); });
}
} // namespace engine::test
