// A fresh engine image handed a reduction and a needle reading by the other
// processing mode starts from the steady state that holds them.
#include "engine/EngineHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
constexpr double rate = 48000;

std::unique_ptr<EngineHost> engineAt (float peakReduct)
{
    auto host = std::make_unique<EngineHost>();
    host->prepare (rate, 2);
    host->reset (peakReduct, 0.321868896484375f, false, true, 1);
    return host;
}

// Feeds a -6 dBFS 1 kHz sine from sample `from` for `samples` samples.
void feed (EngineHost& host, long from, int samples)
{
    for (long i = from; i < from + samples; ++i)
    {
        const float x = 0.5012f * (float) std::sin (2 * 3.14159265358979 * 1000.0 * (double) i / rate);
        float frame[2] = { x, x };
        host.processFrame (frame);
    }
}

double db (float gain) { return 20.0 * std::log10 (gain); }
} // namespace

TEST (EngineHandOver, AHeldReductionIsTheBalanceTheSignalKeepsUp)
{
    // An engine that has run a steady tone for a second reads its own
    // reduction back from its slow cell; a fresh one that held that reduction
    // through 20 ms of the tone keeps it, released, within 0.25 dB.
    auto settled = engineAt (0.8f);
    feed (*settled, 0, (int) rate);
    const float gain = settled->getGain();
    EXPECT_LT (db (gain), -20.0);
    EXPECT_NEAR (db (settled->getSlowGain()), db (gain), 0.25);

    auto fresh = engineAt (0.8f);
    fresh->holdReduction (gain, gain);
    EXPECT_EQ (fresh->getGain(), gain);
    feed (*fresh, (long) rate, (int) (rate * 0.02));
    fresh->releaseReduction();
    for (int k = 0; k < 20; ++k)
    {
        feed (*fresh, (long) (rate * 1.02) + k * 480, 480);
        feed (*settled, (long) (rate * 1.02) + k * 480, 480);
        ASSERT_NEAR (db (fresh->getGain()), db (settled->getGain()), 0.25) << "after " << (k + 1) * 10 << " ms";
    }

    // Nothing is held before an image is built, nor a gain that is no gain.
    EngineHost unprepared;
    unprepared.holdReduction (0.1f, 0.1f);
    EXPECT_EQ (unprepared.getSlowGain(), 1.0f);
    fresh->holdReduction (std::nanf (""), 0.1f);
    feed (*fresh, 0, 480);
    EXPECT_TRUE (std::isfinite (fresh->getGain()));
}

TEST (EngineHandOver, AHeldNeedleStartsWhereItIsSetAndMovesOnlyAsTheMeterDoes)
{
    // Set to where the current level holds it, the needle stays; set
    // elsewhere, it starts there and glides with the ballistics.
    auto host = engineAt (0.8f);
    feed (*host, 0, (int) rate * 2);
    const float steady = host->getNeedlePosition();
    host->holdNeedle (steady);
    feed (*host, (long) rate * 2, 4800);
    EXPECT_NEAR (host->getNeedlePosition(), steady, 0.002f);

    host->holdNeedle (0.5f);
    EXPECT_EQ (host->getNeedlePosition(), 0.5f);
    feed (*host, (long) rate * 2 + 4800, 64);
    EXPECT_NEAR (host->getNeedlePosition(), 0.5f, 0.01f);
    feed (*host, (long) rate * 2 + 4864, (int) rate * 2);
    EXPECT_NEAR (host->getNeedlePosition(), steady, 0.002f);
}
