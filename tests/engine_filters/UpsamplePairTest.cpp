#include "FilterTestImage.h"

#include "engine/Resampler.h"

#include <gtest/gtest.h>

#include <functional>

namespace engine::test
{
namespace
{
namespace rc = ResamplerConfig;

// Two resampler records over one input, each with its own ring, output and
// coefficient set; by default they describe the same conversion.
struct PairImage : TestImage
{
    static constexpr std::int32_t config1 = 20000, config2 = 20100, ring1 = 21000, ring2 = 22000,
                                  coefficients1 = 30000, coefficients2 = 31000, input = 32000, out1 = 34000, out2 = 36000;

    PairImage (std::int32_t u, std::int32_t c, std::int32_t n, std::int32_t t, std::int32_t r)
    {
        for (auto [config, ring] : { std::pair { config1, ring1 }, std::pair { config2, ring2 } })
        {
            i (config + rc::data_index) = ring;
            i (config + rc::position) = 6;
            i (config + rc::frame_length) = n;
            i (config + rc::tap_count) = t;
            i (config + rc::ring_length) = r;
            i (config + rc::factor) = u;
            i (config + rc::coefficient_index) = coefficients1;
            i (config + rc::channels_minus_one) = c - 1;
        }
        randomise (coefficients1, t, 1);
        randomise (coefficients2, t, 2);
        randomise (ring1, r, 3);
        put (ring2, get (ring1, r));
        randomise (out2, u * c * n, 4); // stale words a skipped conversion must leave alone
    }
};

struct Case
{
    const char* name;
    std::int32_t u, c;
    std::function<void (PairImage&)> change;
};

// The pair call leaves the whole image exactly as two separate upsample calls
// do, block after block: whether the records agree, differ in one field, have
// rings that differ until the input has refilled them, overlap, or describe a
// conversion the kernel refuses.
TEST (UpsamplePair, LeavesTheImageAsTwoSeparateCallsDo)
{
    constexpr std::int32_t n = 32, r = 116;
    using P = PairImage;
    const Case cases[] = {
        { "alike, 4x stereo", 4, 2, [] (P&) {} },
        { "alike, 2x stereo", 2, 2, [] (P&) {} },
        { "alike, 2x mono", 2, 1, [] (P&) {} },
        { "alike, 8x mono", 8, 1, [] (P&) {} },
        { "other coefficient set", 4, 2, [] (P& p) { p.i (P::config2 + rc::coefficient_index) = P::coefficients2; } },
        { "other tap count", 4, 2, [] (P& p) { p.i (P::config2 + rc::tap_count) = 112; } },
        { "other position", 4, 2, [] (P& p) { p.i (P::config2 + rc::position) = 10; } },
        { "other ring length", 4, 2, [] (P& p) { p.i (P::config2 + rc::ring_length) = 100; } },
        { "one history word differs", 4, 2, [] (P& p) { p.f (P::ring2 + 40) += 1.0f; } },
        { "shared ring", 4, 2, [] (P& p) { p.i (P::config2 + rc::data_index) = P::ring1; } },
        { "second output over the first ring", 4, 2, [] (P& p) { p.i (P::config1 + rc::data_index) = P::out2 + 100; } },
        { "first output over the second ring", 2, 2, [] (P& p) { p.i (P::config2 + rc::data_index) = P::out1 + 50; } },
        { "first ring over the input", 2, 1, [] (P& p) { p.i (P::config1 + rc::data_index) = P::input - 20; } },
        { "taps beyond the ring", 4, 2, [] (P& p) { p.i (P::config1 + rc::tap_count) = p.i (P::config2 + rc::tap_count) = 4 * 60; } },
        { "no interpolator for the factor", 3, 2, [] (P&) {} },
    };

    for (const Case& k : cases)
    {
        const std::int32_t taps = k.u == 8 ? 128 : (k.u == 3 ? 96 : 56 * k.u);
        PairImage pair (k.u, k.c, n, taps, r);
        k.change (pair);
        PairImage separate (k.u, k.c, n, taps, r);
        k.change (separate);

        for (int block = 0; block < 4; ++block)
        {
            for (PairImage* p : { &pair, &separate })
                p->randomise (PairImage::input, k.c * n, 10u + static_cast<unsigned> (block));

            upsample_pair (pair.image(), P::input, P::out1, P::config1, P::out2, P::config2);
            upsample (separate.image(), P::input, P::out1, P::config1);
            upsample (separate.image(), P::input, P::out2, P::config2);

            ASSERT_EQ (std::memcmp (pair.image(), separate.image(), sizeof (EngineMemory)), 0) << k.name << ", block " << block;
        }
    }
}
} // namespace
} // namespace engine::test
