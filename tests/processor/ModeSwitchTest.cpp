// What a processing-mode switch leaves to the host's own calls and to the
// meter: a preparation or a reset in the middle of a switch ends it at once
// in the requested mode, and the needle carries across it.
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

using namespace qxtest;
namespace ids = ParameterIds;

namespace
{
Signal tone (int samples, double rate, float peak)
{
    Signal s (2, std::vector<float> ((size_t) samples));
    for (auto& ch : s)
        for (int i = 0; i < samples; ++i)
            ch[(size_t) i] = peak * (float) std::sin (2 * 3.14159265358979 * 1000.0 * i / rate);
    return s;
}

Signal part (const Signal& s, int from, int to)
{
    Signal r;
    for (auto& ch : s)
        r.emplace_back (ch.begin() + from, ch.begin() + to);
    return r;
}

// The first sample where two outputs differ, or -1.
int firstDifference (const Signal& a, const Signal& b)
{
    for (size_t c = 0; c < a.size(); ++c)
        for (size_t i = 0; i < a[c].size(); ++i)
            if (a[c][i] != b[c][i])
                return (int) i;
    return -1;
}

std::unique_ptr<Processor> inMode (float mode, float peakReduct)
{
    auto p = makeProcessor (0.0);
    setParameter (*p, ids::latencyMode, mode);
    setParameter (*p, ids::peakReduct, peakReduct);
    p->prepareToPlay (48000, 512);
    return p;
}
} // namespace

TEST (ModeSwitch, APreparationOrAResetEndsASwitchInTheRequestedMode)
{
    // Caught 100 samples into the new mode's warm-up or 800 samples in (its
    // crossfade), a preparation at the same rate or the host's reset leaves
    // the processor exactly as a fresh one in the requested mode.
    const auto input = testSignal (2, 24000);
    for (float from : { 0.0f, 1.0f })
        for (int caught : { 100, 800 })
            for (bool prepare : { true, false })
            {
                const float to = 1.0f - from;
                const auto what = ::testing::Message() << "to " << (to > 0.5f ? "Zero Latency" : "Original Match") << " after "
                                                       << caught << " samples, " << (prepare ? "prepareToPlay" : "reset");
                auto p = inMode (from, 0.7f);
                run (*p, part (input, 0, 9600), 480);
                setParameter (*p, ids::latencyMode, to);
                run (*p, part (input, 9600, 9600 + caught), caught);
                if (prepare)
                    p->prepareToPlay (48000, 512);
                else
                    p->reset();
                EXPECT_EQ (p->zeroLatencyActive.load(), to > 0.5f) << what;

                auto fresh = inMode (to, 0.7f);
                const auto rest = part (input, 9600 + caught, 24000);
                EXPECT_EQ (firstDifference (run (*p, rest, 480), run (*fresh, rest, 480)), -1) << what;
            }
}

TEST (ModeSwitch, TheNeedleCarriesAcrossASwitch)
{
    // A steady 1 kHz tone at -6 dBFS, Peak Reduct 0.5 (about 12 dB of
    // reduction), in each meter mode: across a switch either way the needle
    // moves by no more than 0.01 from one 128-sample block to the next (it
    // neither jumps to its rest nor falls from a fresh engine's zero), and
    // ends where it reads in the new mode alone.
    const int blockSize = 128, blocks = 560, switchBlock = 375;
    const auto input = tone (blockSize * blocks, 48000, 0.5012f);
    for (float meter : { 0.0f, 0.5f, 1.0f })
        for (float from : { 0.0f, 1.0f })
        {
            const auto what = ::testing::Message() << "meter " << meter << ", from " << (from > 0.5f ? "Zero Latency" : "Original Match");
            auto p = inMode (from, 0.5f), alone = inMode (1.0f - from, 0.5f);
            setParameter (*p, ids::meter, meter);
            setParameter (*alone, ids::meter, meter);
            float last = 0.0f, largestMove = 0.0f;
            for (int b = 0; b < blocks; ++b)
            {
                if (b == switchBlock)
                    setParameter (*p, ids::latencyMode, 1.0f - from);
                const auto piece = part (input, b * blockSize, (b + 1) * blockSize);
                run (*p, piece, blockSize);
                run (*alone, piece, blockSize);
                const float needle = p->needlePosition.load();
                if (b > switchBlock - 10)
                    largestMove = std::max (largestMove, std::abs (needle - last));
                last = needle;
            }
            EXPECT_LE (largestMove, 0.01f) << what;
            EXPECT_NEAR (last, alone->needlePosition.load(), 0.01f) << what;
        }
}
