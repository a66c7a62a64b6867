/*
 * Drives an engine host sample by sample and checks both the audio it returns and the words of its
 * memory image. Most tests build the small Host wrapper, which prepares and resets an engine on
 * the fixture tables, then feed it frames or knob values and read the image through index helpers
 * relative to the engine's base index. The order prepare, reset, then processing matters: the
 * lifecycle test shows that leaving out a step gives silence. The expected numbers rest on the
 * fixture's pass-through values, so another table block would need other expectations.
 */
#include "engine/EngineHost.h"
#include "engine/EngineTables.h"
#include "engine/EngineWords.h"
#include "tests/engine_host/FixtureStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace engine;

namespace
{
// Both defaults are whole steps of 1/32768 (9092 and 10547), so quantising leaves them unchanged,
// and 10547 is the index at which the gain curve is read.
constexpr float defaultPeak = 0.2774658203125f;
constexpr float defaultGain = 0.321868896484375f;

struct Host
{
    explicit Host (double rate = 44100.0, int channels = 2, bool power = true)
    {
        host.prepare (fixtureStore(), rate, channels);
        host.reset (defaultPeak, defaultGain, false, power, 1);
    }

    Image m() { return host.memory.data(); }
    int e() const { return host.engineIndex; }
    // The accessors return references into the live image, so a value needed for a later
    // comparison must be copied before more frames run.
    float& p (int s) { return floatAt (m(), bankIndex (e(), s)); }
    float& pending (int s) { return floatAt (m(), e() + word::pendingBank + s); }
    std::int32_t counter() { return intAt (m(), e() + word::changeCounter); }

    // The engine works once per blockSize calls, so a frame here means that many single-sample
    // calls, 32 at 44100 Hz.
    void runFrames (int frames)
    {
        float frame[2] = { 0.0f, 0.0f };
        for (int k = 0; k < frames * host.blockSize; ++k)
            host.processFrame (frame);
    }

    EngineHost host;
};
} // namespace

TEST (EngineHostPrepare, PicksTheNearestSetWithTiesToTheEarlier)
{
    // 46050 lies 1950 Hz from both 44100 and 48000, which makes it the tie; 8000 and 384000 fall
    // beyond the ends and take the first and last set. With a frame of 32 the I/O table starts at
    // 4 * 32 + 32768 = 32896, the context at 32902 and the engine 512 words later at 33414.
    const struct { double rate; int set; int blockSize, latency, e; } cases[] = {
        { 44100, 0, 32, 87, 33414 },  { 46050, 0, 32, 87, 33414 },    { 8000, 0, 32, 87, 33414 },
        { 48000, 1, 32, 87, 33414 },  { 88200, 2, 64, 119, 33542 },   { 130000, 3, 64, 119, 33542 },
        { 176400, 4, 64, 152, 33542 }, { 384000, 5, 64, 152, 33542 },
    };
    for (const auto& c : cases)
    {
        EngineHost host;
        EXPECT_EQ (host.prepare (c.rate, 2), c.e) << c.rate;
        EXPECT_EQ (host.tableSet, &EngineTables::getInstance().sets[(size_t) c.set]) << c.rate;
        EXPECT_EQ (host.blockSize, c.blockSize);
        EXPECT_EQ (host.latencySamples, c.latency);
        EXPECT_EQ (host.ioTableIndex, 4 * c.blockSize + 32768);
        EXPECT_EQ (host.contextIndex, host.ioTableIndex + 6);
    }

    EngineHost host;
    // Channel counts outside the supported range are clamped to 1 or 2 rather than refused.
    host.prepare (48000, 4);
    EXPECT_EQ (host.numChannels, 2);
    host.prepare (48000, 0);
    EXPECT_EQ (host.numChannels, 1);
}

TEST (EngineHostReset, BuildsTheImageOfTheSet)
{
    Host h (44100.0, 2);
    Image m = h.m();
    const int e = h.e();
    // The first four entries are consecutive one-frame buffers, 32 words apart from 32768 on.
    const std::int32_t io[] = { 32768, 32800, 32832, 32864, e + 4592, e + 5722 };
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (intAt (m, h.host.ioTableIndex + k), io[k]);
    EXPECT_EQ (intAt (m, h.host.contextIndex + 130), e + 1636);
    EXPECT_EQ (intAt (m, h.host.contextIndex + 0), e + 5850);
    EXPECT_EQ (intAt (m, e + 1), 2);
    EXPECT_EQ (intAt (m, e + 5), 44100);
    EXPECT_EQ (floatAt (m, e + 32), 1.0f);
    EXPECT_EQ (intAt (m, e + 65), 1);
    EXPECT_EQ (intAt (m, e + 66), e + 96);
    EXPECT_EQ (intAt (m, e + 87), e + 2652);
    EXPECT_EQ (floatAt (m, e + 70), 4.0f);
    EXPECT_EQ (intAt (m, e + 77), 2948);
    EXPECT_EQ (intAt (m, e + 94), 6);
    EXPECT_EQ (intAt (m, e + 278), -1);
    // This is the first word of the set's data block, which is copied into the image from e +
    // 1636. The coefficients begin 2528 words into it, hence the e + 4164 in the records below.
    EXPECT_EQ (intAt (m, e + 1636), 0x48000504);

    // Resampler records: data index, position, frame, taps, ring, factor, coefficients, channels - 1.
    const std::int32_t records[4][8] = {
        { e + 324, 0, 32, 224, 116, 4, e + 4164, 1 },  { e + 590, 0, 32, 224, 116, 4, e + 4164, 1 },
        { e + 856, 0, 32, 224, 448, 4, e + 4164, 1 },  { e + 1378, 0, 32, 56, 112, 4, 0, 1 },
    };
    // Each record has eight header words with its data right behind them, so its data index is its
    // base + 8, as in 316 + 8 = 324.
    const int bases[] = { 316, 582, 848, 1370 };
    for (int r = 0; r < 4; ++r)
        for (int w = 0; w < 8; ++w)
            EXPECT_EQ (intAt (m, e + bases[r] + w), records[r][w]) << "record " << r + 1 << " word " << w;

    // The pending bank mirrors P[0..31]; the "Gain" default reaches P[23].
    for (int s = 0; s < 32; ++s)
        EXPECT_EQ (h.pending (s), h.p (s));
    EXPECT_EQ (h.p (23), fixtureStore().gainCurve[10547]);
    EXPECT_EQ (h.p (0), 0.0f);
    EXPECT_EQ (h.p (1), 1.0f);
    EXPECT_EQ (intAt (m, bankIndex (e, 141)), 1);
}

// Records 3 and 4 drop to exactly half their stereo size at 44100 Hz, 448 to 224 and 112 to 56.
// The first two hold 60, not the 58 that half of 116 would give, so the sizes cannot be derived by
// halving alone.
TEST (EngineHostReset, HalvesTheRingsOfAMonoEngine)
{
    const struct { double rate; int rings[4]; } cases[] = {
        { 44100, { 60, 60, 224, 56 } }, { 96000, { 60, 60, 112, 56 } }, { 192000, { 90, 90, 90, 90 } },
    };
    for (const auto& c : cases)
    {
        Host h (c.rate, 1);
        const int bases[] = { 316, 582, 848, 1370 };
        for (int r = 0; r < 4; ++r)
        {
            EXPECT_EQ (intAt (h.m(), h.e() + bases[r] + 4), c.rings[r]) << c.rate << " record " << r + 1;
            EXPECT_EQ (intAt (h.m(), h.e() + bases[r] + 7), 0);
        }
        // In mono the second I/O entry points at the first buffer again instead of the one after
        // it.
        EXPECT_EQ (intAt (h.m(), h.host.ioTableIndex + 1), 32768);
    }
}

TEST (EngineHostQueue, ReturnsEachSampleOneFrameLengthMinusOneCallsLater)
{
    Host h (44100.0, 2, false); // power off: the engine passes its dry path through
    std::vector<float> left;
    for (int k = 0; k < 200; ++k)
    {
        // The ramp starts at 1, so an output of 0 can only mean that no input has arrived yet, and
        // any other value names the call it came from.
        float frame[2] = { (float) (k + 1), -(float) (k + 1) };
        h.host.processFrame (frame);
        left.push_back (frame[0]);
    }
    for (int k = 0; k < 31; ++k)
        EXPECT_EQ (left[(size_t) k], 0.0f);
    // 31 calls of queue plus 56 frames of dry delay: input k leaves at call k + 87.
    for (int k = 31; k < 87; ++k)
        EXPECT_EQ (left[(size_t) k], 0.0f) << k;
    for (int k = 87; k < 200; ++k)
        EXPECT_EQ (left[(size_t) k], (float) (k - 87 + 1)) << k;
}

TEST (EngineHostQueue, AGrowingHostBlockLosesNoSamples)
{
    Host h (44100.0, 2, false);
    std::vector<float> left;
    int t = 0;
    // Sizes rise and fall on purpose: 40, 300 and 512 each exceed all before them while samples
    // are still queued. The count t runs on across blocks, so a sample lost or repeated at any
    // change shifts the rest of the ramp.
    for (int blockSize : { 16, 16, 40, 7, 300, 64, 512, 100 })
    {
        h.host.beginBlock (blockSize);
        for (int k = 0; k < blockSize; ++k, ++t)
        {
            float frame[2] = { (float) (t + 1), 0.0f };
            h.host.processFrame (frame);
            left.push_back (frame[0]);
        }
    }
    EXPECT_EQ (h.host.maxBlockSize, 512);
    for (int k = 87; k < t; ++k)
        ASSERT_EQ (left[(size_t) k], (float) (k - 87 + 1)) << k;

    // Clearing puts the read position one frame ahead of the write position and forgets the
    // largest block, so the next call returns silence instead of an old sample.
    h.host.clearBuffers();
    EXPECT_EQ (h.host.readPosition, 32);
    EXPECT_EQ (h.host.writePosition, 0);
    EXPECT_EQ (h.host.maxBlockSize, 0);
    float frame[2] = { 5.0f, 5.0f };
    h.host.processFrame (frame);
    EXPECT_EQ (frame[0], 0.0f);
    EXPECT_EQ (floatAt (h.m(), 32768 + 3 * 32 + 31), 0.0f);
}

TEST (EngineHostParameters, WritesTheBankDirectlyUntilTheFirstFrame)
{
    Host h;
    h.host.setParameters (0.9f, 0.5f, true, true, 1);
    EXPECT_EQ (h.counter(), 0);
    // 0.9 * 32768 is 29491.2, cut to 29491, so the stored value is about 0.899994.
    EXPECT_EQ (h.p (24), (float) (int) (0.9f * 32768.0f) / 32768.0f);
    EXPECT_EQ (h.p (21), 0.99f);
    EXPECT_EQ (h.pending (24), h.p (24));
    EXPECT_EQ (h.pending (21), 0.99f);
}

TEST (EngineHostParameters, PostsChangesOfSmoothedSlotsOnceRunning)
{
    Host h;
    h.runFrames (1);
    const float p24 = h.p (24);

    // Within one quantisation step: nothing is written.
    const float knob = 0.5f;
    h.host.setParameters (knob, defaultGain, false, true, 1);
    EXPECT_EQ (h.counter(), 1);
    const float posted = h.pending (24);
    EXPECT_NE (posted, p24);
    // A posted value waits in the pending bank; the bank in use keeps the old one until further
    // frames run.
    EXPECT_EQ (h.p (24), p24);
    EXPECT_EQ (intAt (h.m(), h.e() + 281), 1);
    // The extra 0.00001 is about a third of a step, so the knob still quantises to 16384 and
    // nothing new is posted.
    h.host.setParameters (knob + 1.0f / 100000.0f, defaultGain, false, true, 1);
    EXPECT_EQ (h.counter(), 1);

    // The meter mode goes straight into P[141] and is never counted.
    h.host.setParameters (knob, defaultGain, false, true, 7);
    EXPECT_EQ (intAt (h.m(), bankIndex (h.e(), 141)), 2);
    h.host.setParameters (knob, defaultGain, false, true, -3);
    EXPECT_EQ (intAt (h.m(), bankIndex (h.e(), 141)), 0);
    EXPECT_EQ (h.counter(), 1);

    // NaN and out-of-range knobs clamp.
    h.host.setParameters (std::numeric_limits<float>::quiet_NaN(), 7.0f, false, true, 0);
    EXPECT_EQ (h.pending (24), 0.0f);
    EXPECT_EQ (h.pending (23), fixtureStore().gainCurve[32768]);
    // Peak and gain both changed in this one call, yet the counter rose by one: it counts calls
    // that post something, not slots.
    EXPECT_EQ (h.counter(), 2);
}

TEST (EngineHostParameters, PowerOffKeepsTheChainRunningUntilTheProcessedWeightIsZero)
{
    Host h;
    h.runFrames (2);
    h.host.setParameters (defaultPeak, defaultGain, false, false, 1);
    // Slots 0 and 1 are the dry and processed weights. Only their targets swap here, so the switch
    // fades instead of jumping.
    EXPECT_EQ (h.pending (0), 1.0f);
    EXPECT_EQ (h.pending (1), 0.0f);
    EXPECT_EQ (h.p (1), 1.0f);

    int framesWithFlag = 0;
    // The limit of 80 ends the loop should the flag never clear. The 69 frames match the fixture's
    // smoothing length: 69 * 32 samples is about 50 ms at 44100 Hz.
    for (int block = 0; block < 80 && intAt (h.m(), h.e() + 65) == 1; ++block, ++framesWithFlag)
        h.runFrames (1);
    EXPECT_EQ (framesWithFlag, 69);
    EXPECT_EQ (h.p (1), 0.0f);
    EXPECT_EQ (h.p (0), 1.0f);
}

TEST (EngineHostNeedle, ClampsTheNeedleWord)
{
    Host h;
    const struct { float word, position; } cases[] = { { 0.25f, 0.25f }, { 1.5f, 1.0f }, { -0.5f, 0.0f },
                                                       { std::numeric_limits<float>::quiet_NaN(), 0.0f } };
    for (const auto& c : cases)
    {
        floatAt (h.m(), h.e() + 34) = c.word;
        EXPECT_EQ (h.host.getNeedlePosition(), c.position);
    }
}

TEST (EngineHostLifecycle, StaysSilentUntilTheImageIsBuilt)
{
    EngineHost host;
    host.reset (0.5f, 0.5f, false, true, 1);
    host.setParameters (0.5f, 0.5f, false, true, 1);
    float frame[2] = { 1.0f, 1.0f };
    for (int k = 0; k < 100; ++k)
    {
        host.processFrame (frame);
        EXPECT_EQ (frame[0], 0.0f);
    }

    // Prepared again for a new frame length but not yet reset: the old image does
    // not fit the new geometry, so nothing runs.
    host.prepare (44100.0, 2);
    host.reset (0.5f, 0.5f, false, true, 1);
    // The frame length goes from 32 to 64, which moves the engine base from 33414 to 33542, so
    // indices into the old image would point at the wrong words.
    host.prepare (96000.0, 2);
    for (int k = 0; k < 200; ++k)
    {
        host.processFrame (frame);
        EXPECT_EQ (frame[0], 0.0f);
    }
}

TEST (EngineHostQueue, TakesSamplesThatAreNotFiniteAsSilence)
{
    auto run = [] (float odd, bool power)
    {
        Host h (96000.0, 2, power);
        std::vector<float> out;
        for (int t = 0; t < 2000; ++t)
        {
            // The odd value hits the right channel at 300 and, negated, the left at 301, so
            // infinity is tried with both signs. The reference run has zeros in the same places.
            float frame[2] = { 0.3f * std::sin (0.01f * (float) t), t == 300 ? odd : 0.1f };
            if (t == 301)
                frame[0] = -odd;
            h.host.processFrame (frame);
            out.push_back (frame[0]);
            out.push_back (frame[1]);
        }
        return out;
    };
    for (bool power : { true, false })
    {
        const auto reference = run (0.0f, power);
        // A NaN never equals itself, so one surviving to the output fails the comparison, as does
        // any lasting trace in the samples that follow.
        EXPECT_EQ (run (std::numeric_limits<float>::quiet_NaN(), power), reference);
        EXPECT_EQ (run (std::numeric_limits<float>::infinity(), power), reference);
    }
}
