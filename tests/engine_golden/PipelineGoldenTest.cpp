#include "engine/EngineHost.h"
#include "engine/EngineWords.h"
#include "tests/engine_golden/GoldenTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// The whole "Original Match" pipeline against output words recorded from a
// reference build: any change to the engine's arithmetic, however small, shows
// here. Blocks of odd sizes, parameter moves, power off and on, "Limit",
// silence and non-finite samples all pass through.
namespace
{
struct Lcg
{
    std::uint32_t s;
    std::uint32_t next() { return s = s * 1664525u + 1013904223u; }
    // Uniform in [-1, 1), from the top 24 bits.
    float uniform() { return (float) (std::int32_t) (next() >> 8) / 8388608.0f - 1.0f; }
};

struct Fnv
{
    std::uint64_t h = 14695981039346656037ull;
    void add (float v)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v, 4);
        for (int b = 0; b < 4; ++b)
        {
            h ^= (bits >> (8 * b)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
};

struct Outcome
{
    std::uint64_t hash;
    double energy;
    float lowestGain; // of the model's gain A after each block
};

Outcome runPipeline (double rate, int channels)
{
    EngineHost host;
    host.prepare (golden::store(), rate, channels);
    float peak = 0.2774658203125f, gain = 0.321868896484375f;
    bool limit = false, power = true;
    int meter = 1;
    host.reset (peak, gain, limit, power, meter);

    Lcg noise { 12345u }, sizes { 777u };
    Fnv fnv;
    Outcome run { 0, 0.0, 1.0f };
    int sample = 0;
    const int total = 6000;
    for (int block = 0; sample < total; ++block)
    {
        const int n = block == 3 ? 0 : block == 4 ? 1 : (int) (sizes.next() >> 24) + 1; // 1..256
        switch (block % 9)
        {
            case 2: peak = 0.1f + 0.05f * (float) (block % 13); break;
            case 4: gain = 0.25f + 0.02f * (float) (block % 7); break;
            case 6: limit = ! limit; break;
            case 8: meter = (meter + 1) % 3; break;
            default: break;
        }
        power = ! (block >= 20 && block < 24);
        host.beginBlock (n);
        host.setParameters (peak, gain, limit, power, meter);

        for (int i = 0; i < n; ++i, ++sample)
        {
            // Loud and quiet passages so that the gain moves, a stretch of digital
            // silence, and one NaN and one infinity.
            const float level = (sample / 700) % 3 == 0 ? 0.9f : (sample / 700) % 3 == 1 ? 0.05f : 0.4f;
            float frame[2] = { level * noise.uniform(), level * noise.uniform() };
            if (sample >= 3000 && sample < 3600)
                frame[0] = frame[1] = 0.0f;
            if (sample == 1234)
                frame[0] = std::numeric_limits<float>::quiet_NaN();
            if (sample == 2345)
                frame[channels - 1] = std::numeric_limits<float>::infinity();
            host.processFrame (frame);
            for (int c = 0; c < channels; ++c)
            {
                fnv.add (frame[c]);
                if (std::isfinite (frame[c]))
                    run.energy += (double) frame[c] * frame[c];
            }
        }
        fnv.add (host.getNeedlePosition());
        run.lowestGain = std::min (run.lowestGain, engine::floatAt (host.memory.data(), host.engineIndex + engine::word::gainPair));
    }
    run.hash = fnv.h;
    return run;
}
} // namespace

TEST (PipelineGolden, OutputWordsMatchTheReference)
{
    const struct { double rate; int channels; std::uint64_t hash; } cases[] = {
        { 44100, 2, 0xdf73ac10db5c3841 },  { 44100, 1, 0x2cec9043d7dfe602 }, { 48000, 2, 0x8ac42f12d1445fe2 },
        { 96000, 2, 0xf592d3a56699ced2 },  { 96000, 1, 0x9c23b3c037f464bc }, { 192000, 2, 0x2c53acb0dcff5f74 },
        { 192000, 1, 0xf769890dd38e8133 },
    };
    for (const auto& c : cases)
    {
        const Outcome run = runPipeline (c.rate, c.channels);
        // The tables make the model work: the gain moves well away from unity.
        EXPECT_LT (run.lowestGain, 0.9f) << c.rate << " Hz, " << c.channels << " channels";
        EXPECT_GT (run.energy, 0.1) << c.rate << " Hz, " << c.channels << " channels";
        EXPECT_EQ (run.hash, c.hash) << c.rate << " Hz, " << c.channels << " channels: 0x" << std::hex << run.hash;
    }
}
