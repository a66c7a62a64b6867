/*
 * Drives a whole processor through short synthetic signals and checks its output, reported
 * latency, level and needle, mostly by exact float comparison. Expected dry and bypassed output is
 * the input shifted by a fixed delay: 87, 119 or 152 samples by table set in "Original Match",
 * none in "Zero Latency". Parameters are set first, then audio is run; a mode change needs
 * processed audio, a reset or a preparation before it holds, so many tests run a settling signal
 * before they measure. Where no formula gives the answer, a second instance or a hand-driven
 * engine serves as the reference.
 */
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qxtest;
namespace ids = ParameterIds;

TEST (ProcessorLatency, FollowsTheTableSetAndTheMode)
{
    // Rate 0.0 leaves the processor unprepared, yet it must already report a latency: 87, the same
    // as the lowest table set.
    EXPECT_EQ (makeProcessor (0.0)->getLatencySamples(), 87);

    const struct
    {
        // Rates between or outside the standard ones must fall into one of three groups: 8000 and
        // 46050 share 87 with 44100 and 48000, 130000 shares 119 with 96000, and 384000 shares 152
        // with 192000.
        double rate;
        int latency;
    } cases[] = { { 44100, 87 }, { 48000, 87 }, { 46050, 87 }, { 8000, 87 }, { 96000, 119 },
                  { 88200, 119 }, { 130000, 119 }, { 176400, 152 }, { 192000, 152 }, { 384000, 152 } };
    for (const auto& c : cases)
    {
        auto p = makeProcessor (c.rate);
        EXPECT_EQ (p->getLatencySamples(), c.latency) << c.rate;
        // The figure given to the host and the one the processor keeps for itself must agree, or
        // the dry signal would be aligned to a different delay than the host compensates.
        EXPECT_EQ (p->engineLatency.load(), c.latency);
    }

    // Here the mode is chosen before the first preparation, so prepareToPlay alone must make it
    // active, with no block processed.
    auto zl = makeProcessor (0.0);
    setParameter (*zl, ids::latencyMode, 1.0f);
    zl->prepareToPlay (96000, 256);
    EXPECT_EQ (zl->getLatencySamples(), 0);
    EXPECT_TRUE (zl->zeroLatencyActive);
}

TEST (ProcessorLatency, ModeChangeReportsAtOnceAndSwitchesAtTheNextBlock)
{
    auto p = makeProcessor (96000);
    setParameter (*p, ids::latencyMode, 1.0f);
    // The host learns the new latency inside the parameter change itself, while zeroLatencyActive
    // still tells which mode the audio is in; the two disagree until a block is processed.
    EXPECT_EQ (p->getLatencySamples(), 0);
    EXPECT_FALSE (p->zeroLatencyActive);

    run (*p, testSignal (2, 64, 96000), 64);
    EXPECT_TRUE (p->zeroLatencyActive);

    setParameter (*p, ids::latencyMode, 0.0f);
    EXPECT_EQ (p->getLatencySamples(), 119);

    // Back in "Original Match" once the switch is over, the dry signal is
    // the input delayed by exactly the reported latency.
    setParameter (*p, ids::mix, 0.0f);
    const auto in = testSignal (2, 4096, 96000);
    const auto out = run (*p, in, 512);
    EXPECT_FALSE (p->zeroLatencyActive);
    // The first 2400 samples (25 ms at 96 kHz) are skipped because the switch back is still under
    // way in them.
    for (int i = 2400; i < 4096; ++i)
        ASSERT_EQ (out[0][(size_t) i], in[0][(size_t) i - 119]) << i;
}

TEST (ProcessorPaths, DrySignalIsExactAndAlignedInBothModes)
{
    for (bool zeroLatency : { false, true })
    {
        auto p = makeProcessor (48000);
        setParameter (*p, ids::latencyMode, zeroLatency ? 1.0f : 0.0f);
        setParameter (*p, ids::mix, 0.0f);
        // The reset also completes the pending mode switch, so even sample 0 below is already in
        // the requested mode.
        p->reset();    // snaps the mix instead of ramping to it
        const auto in = testSignal (2, 2000);
        const auto out = run (*p, in, 333);
        const int delay = zeroLatency ? 0 : 87;
        // The first 87 samples in "Original Match" must be exact zeros, because the dry line
        // starts empty. The block size 333 does not divide 2000, so the delay is also carried over
        // uneven block ends.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 2000; ++i)
                ASSERT_EQ (out[(size_t) c][(size_t) i], i < delay ? 0.0f : in[(size_t) c][(size_t) (i - delay)])
                    << "zl " << zeroLatency << " ch " << c << " i " << i;
    }
}

TEST (ProcessorPaths, FullMixIsExactlyTheEngineOutput)
{
    auto p = makeProcessor (48000);
    const auto in = testSignal (2, 3000);
    const auto out = run (*p, in, 256);

    auto reference = std::make_unique<EngineHost>();
    reference->prepare (48000, 2);
    // No parameter is set on the processor, so these values have to equal its defaults; changing a
    // default means changing them here and in the loop below.
    reference->reset (9092.0f / 32768.0f, 10547.0f / 32768.0f, false, true, 1);
    reference->beginBlock (256);
    for (int i = 0; i < 3000; ++i)
    {
        // processFrame works in place: the frame goes in as input and is compared as output.
        // Parameters are handed over before each frame, and one beginBlock covers all 3000 samples
        // although the processor gets them in blocks of 256.
        float frame[2] = { in[0][(size_t) i], in[1][(size_t) i] };
        reference->setParameters (9092.0f / 32768.0f, 10547.0f / 32768.0f, false, true, 1);
        reference->processFrame (frame);
        ASSERT_EQ (out[0][(size_t) i], frame[0]) << i;
        ASSERT_EQ (out[1][(size_t) i], frame[1]) << i;
    }
}

TEST (ProcessorPaths, WithoutATableSetTheInputPassesAlignedWithTheLatency)
{
    // Never prepared, so the engine holds no table set and must not run.
    auto p = makeProcessor (0.0);
    // Guards the premise: if construction ever loaded a table set, the checks below would no
    // longer exercise the path without an engine.
    ASSERT_FALSE (p->engine.hasTableSet());
    const auto in = testSignal (2, 600);
    const auto out = run (*p, in, 128);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 600; ++i)
            ASSERT_EQ (out[(size_t) c][(size_t) i], i < 87 ? 0.0f : in[(size_t) c][(size_t) (i - 87)]) << i;
    EXPECT_EQ (p->getLatencySamples(), 87);
}

TEST (ProcessorPaths, MixChangeRampsLinearlyOverTenMilliseconds)
{
    // Gain at its minimum makes the model's output practically silent (-81.7 dB),
    // so the output shows the dry weight 1 - m of the mix ramp.
    auto p = makeProcessor (48000);
    setParameter (*p, ids::latencyMode, 1.0f);
    setParameter (*p, ids::gain, 0.0f);
    const Signal ones (2, std::vector<float> (1200, 1.0f));
    // These 1200 samples (25 ms) let the mode switch finish at full mix, so that the ramp measured
    // next is the only thing moving.
    run (*p, ones, 600);

    setParameter (*p, ids::mix, 0.0f);
    const auto out = run (*p, ones, 1200);
    const int rampLength = 480;    // floor (0.01 * 48000)
    for (int i = 0; i < 1200; ++i)
    {
        // With an input of 1 the output is the dry weight: 1/480 at i = 0, 0.5 at i = 239 and 1 at
        // i = 479. The tolerance leaves room for the model's remainder, about 0.00008 at -81.7 dB.
        // From i = 480 on the wet part must be gone entirely, hence the exact comparison.
        if (i < rampLength)
            ASSERT_NEAR (out[0][(size_t) i], (float) (i + 1) / rampLength, 2e-4) << i;
        else
            ASSERT_EQ (out[0][(size_t) i], 1.0f) << i;
    }
}

TEST (ProcessorPaths, BypassAlignsWithTheReportedLatency)
{
    // Bypass can come from the host's bypassed call or from the parameter; both must give the same
    // delayed input, and the mix of 0.3 must have no influence on it.
    for (bool zeroLatency : { false, true })
        for (bool bypassedCall : { false, true })
        {
            auto p = makeProcessor (192000);
            setParameter (*p, ids::latencyMode, zeroLatency ? 1.0f : 0.0f);
            setParameter (*p, ids::mix, 0.3f);
            if (! bypassedCall)
                setParameter (*p, ids::masterBypass, 1.0f);
            // Lets the mode switch happen, and the bypass crossfade end.
            run (*p, testSignal (2, 8192, 192000), 256, bypassedCall);
            const float needle = p->needlePosition.load();

            const auto in = testSignal (2, 1000, 192000);
            const auto out = run (*p, in, 100, bypassedCall);
            const int delay = zeroLatency ? 0 : 152;
            for (int c = 0; c < 2; ++c)
                for (int i = delay + 16; i < 1000; ++i)
                    ASSERT_EQ (out[(size_t) c][(size_t) i], in[(size_t) c][(size_t) (i - delay)])
                        << "zl " << zeroLatency << " call " << bypassedCall << " i " << i;
            if (bypassedCall)
            {
                // Only the bypassed call is checked for this: it clears the output level but
                // leaves the needle where it stood.
                EXPECT_EQ (p->outputRms.load(), 0.0f);
                EXPECT_EQ (p->needlePosition.load(), needle);
            }
        }
}

TEST (ProcessorPaths, BypassHoldsTheNeedleWhileTheEngineAndTheModelRunOn)
{
    // Three instances on the same audio (loud, silent, loud): one never
    // bypassed, one bypassed in the middle, one that stops when the bypass
    // engages and only takes empty blocks. While bypassed the needle reads what
    // the stopped one reads, also after a switch of the meter mode; once
    // released it reads exactly what the never-bypassed one reads.
    const int block = 480, engage = 50, meterSwitch = 100, release = 150, total = 200;
    const auto loud = testSignal (2, block);
    const Signal quiet (2, std::vector<float> ((size_t) block, 0.0f));
    for (bool zeroLatency : { false, true })
    {
        std::unique_ptr<Processor> never, bypassed, stopped;
        for (auto* q : { &never, &bypassed, &stopped })
        {
            *q = makeProcessor (48000);
            setParameter (**q, ids::latencyMode, zeroLatency ? 1.0f : 0.0f);
            setParameter (**q, ids::peakReduct, 0.8f);
            (*q)->reset();
        }
        float largestMove = 0.0f;
        for (int b = 0; b < total; ++b)
        {
            // Silence in blocks 50 to 99 makes the running needle drift away from the held one,
            // and the loud blocks from 100 on give the engine a new state to have tracked by the
            // release at 150.
            const auto& in = b >= engage && b < meterSwitch ? quiet : loud;
            if (b == meterSwitch)
                for (auto* q : { &never, &bypassed, &stopped })
                    setParameter (**q, ids::meter, 0.0f);    // "+10"
            // Set before the block is run, so block 50 is already held and block 150 must already
            // read as if never bypassed.
            setParameter (*bypassed, ids::masterBypass, b >= engage && b < release ? 1.0f : 0.0f);
            run (*never, in, block);
            run (*bypassed, in, block);
            if (b < engage)
                run (*stopped, in, block);
            else if (b == meterSwitch)
            {
                // An empty block lets the stopped instance take up the new meter mode without any
                // audio time passing.
                juce::AudioBuffer<float> empty (2, 0);
                juce::MidiBuffer midi;
                stopped->processBlock (empty, midi);
            }

            const float needle = bypassed->needlePosition.load();
            const auto what = ::testing::Message() << "zl " << zeroLatency << " block " << b;
            if (b >= engage && b < release)
            {
                ASSERT_EQ (needle, stopped->needlePosition.load()) << what;
                largestMove = std::max (largestMove, std::abs (never->needlePosition.load() - needle));
            }
            else
                ASSERT_EQ (needle, never->needlePosition.load()) << what;
        }
        // Without this the test could pass on a needle that stands still anyway, which would prove
        // nothing about holding it.
        EXPECT_GT (largestMove, 0.05f) << "zl " << zeroLatency << ": the running needle should have moved";
    }
}

TEST (ProcessorPaths, OutputIndependentOfHostBlockSize)
{
    for (bool zeroLatency : { false, true })
    {
        Signal reference;
        for (int blockSize : { 1, 7, 64, 513, 4096 })
        {
            auto p = makeProcessor (44100);
            setParameter (*p, ids::latencyMode, zeroLatency ? 1.0f : 0.0f);
            setParameter (*p, ids::mix, 0.6f);
            setParameter (*p, ids::peakReduct, 0.7f);
            // One large block first: later blocks never grow past it, so the
            // engine keeps its partly filled frame between blocks.
            run (*p, Signal (2, std::vector<float> (4096, 0.0f)), 4096);
            const auto out = run (*p, testSignal (2, 4096, 44100), blockSize);
            for (const auto& ch : out)
                for (float v : ch)
                    ASSERT_TRUE (std::isfinite (v));
            // The run with one-sample blocks comes first and becomes the reference; the larger
            // sizes must then match it bit for bit.
            if (reference.empty())
                reference = out;
            else
                EXPECT_EQ (out, reference) << "zl " << zeroLatency << " block " << blockSize;
        }
    }
}

TEST (ProcessorPaths, EmptyBlockCountsAndKeepsOrClearsTheLevel)
{
    for (bool zeroLatency : { false, true })
    {
        auto p = makeProcessor (48000);
        setParameter (*p, ids::latencyMode, zeroLatency ? 1.0f : 0.0f);
        run (*p, testSignal (2, 512), 512);
        const float rms = p->outputRms.load();
        const auto blocks = p->blockCounter.load();
        if (! zeroLatency)
        {
            // A level of zero here would make the "keeps" half of the check below pass for the
            // wrong reason.
            ASSERT_GT (rms, 0.0f);
        }

        juce::AudioBuffer<float> empty (2, 0);
        juce::MidiBuffer midi;
        p->processBlock (empty, midi);
        EXPECT_EQ (p->blockCounter.load(), blocks + 1);
        EXPECT_EQ (p->outputRms.load(), zeroLatency ? 0.0f : rms);
    }
}

TEST (ProcessorPaths, MonoAndExtraChannels)
{
    auto mono = makeProcessor (48000, 1);
    EXPECT_EQ (mono->engine.numChannels, 1);
    setParameter (*mono, ids::mix, 0.0f);
    mono->reset();
    const auto in = testSignal (1, 500);
    const auto out = run (*mono, in, 128);
    for (int i = 87; i < 500; ++i)
        ASSERT_EQ (out[0][(size_t) i], in[0][(size_t) (i - 87)]);

    // Channels beyond the second are left as they came.
    auto p = makeProcessor (48000);
    setParameter (*p, ids::latencyMode, 1.0f);
    const auto wide = testSignal (3, 300);
    const auto result = run (*p, wide, 300);
    EXPECT_EQ (result[2], wide[2]);
    // Shows that the block was really processed, so the untouched third channel is not just the
    // result of nothing happening.
    EXPECT_NE (result[0], wide[0]);
}

TEST (ProcessorPaths, ZeroLatencyNeedleAndNonFiniteInput)
{
    auto p = makeProcessor (48000);
    setParameter (*p, ids::latencyMode, 1.0f);
    run (*p, Signal (2, std::vector<float> (4800, 0.0f)), 512);
    // No reduction rests where the engine's "GR" needle rests.
    EXPECT_NEAR (p->needlePosition.load(), 0.599f, 0.001f);

    // On this scale the needle follows the output level, so a NaN that got through to the output
    // could show in it as well.
    setParameter (*p, ids::meter, 0.0f);    // "+10"
    run (*p, testSignal (2, 4800), 480);

    Signal bad = testSignal (2, 256);
    bad[0][10] = std::numeric_limits<float>::quiet_NaN();
    bad[1][20] = std::numeric_limits<float>::infinity();
    const auto out = run (*p, bad, 256);
    for (const auto& ch : out)
        for (float v : ch)
            ASSERT_TRUE (std::isfinite (v));
    EXPECT_TRUE (std::isfinite (p->needlePosition.load()));
    EXPECT_TRUE (std::isfinite (p->outputRms.load()));
}

TEST (ProcessorPaths, SamePreparationOnlyClearsTheDryPath)
{
    auto p = makeProcessor (48000);
    // Bypass plays the dry line without the engine's sound, so leftovers in the line can be seen
    // directly in the output.
    setParameter (*p, ids::masterBypass, 1.0f);
    const auto in = testSignal (2, 200);
    run (*p, in, 200);

    // Same rate and layout: the dry line, which the bypass also plays from,
    // starts again from silence.
    p->prepareToPlay (48000, 512);
    // Had the line kept its contents, the first 87 samples would be the end of the previous run
    // instead of zeros.
    const auto out = run (*p, in, 200);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ (out[0][(size_t) i], i < 87 ? 0.0f : in[0][(size_t) (i - 87)]);

    // A new rate prepares fully and resets, clearing it.
    run (*p, in, 200);
    p->prepareToPlay (44100, 512);
    // Silence goes in, so any nonzero sample could only be left over from before the rate change.
    const auto cleared = run (*p, Signal (2, std::vector<float> (200, 0.0f)), 200);
    for (float v : cleared[0])
        ASSERT_EQ (v, 0.0f);
}

TEST (ProcessorPaths, SubnormalResultsAreFlushedInsideTheBlockOnly)
{
    // A half mix of a subnormal dry sample is itself subnormal; inside the
    // block it must come out as zero, and the caller's floating-point mode
    // must be the same afterwards.
    auto p = makeProcessor (48000);
    setParameter (*p, ids::latencyMode, 1.0f);
    setParameter (*p, ids::power, 0.0f);
    setParameter (*p, ids::mix, 0.5f);
    run (*p, Signal (2, std::vector<float> (4096, 0.0f)), 512);

    // Eight times the smallest subnormal: half of it is four times the smallest, still exact and
    // nonzero unless the processor flushes it.
    const float tiny = std::numeric_limits<float>::denorm_min() * 8.0f;
    // volatile makes both multiplications happen at run time, each under the floating-point mode
    // in force at that moment, rather than being worked out by the compiler.
    volatile float probe = tiny;
    const float beforeHalf = probe * 0.5f;
    ASSERT_NE (beforeHalf, 0.0f) << "the test itself runs with subnormals enabled";

    const auto out = run (*p, Signal (2, std::vector<float> (64, tiny)), 64);
    for (const auto& channel : out)
        for (float x : channel)
            EXPECT_EQ (x, 0.0f);

    // If the block had left flushing switched on, this product would now be zero and differ from
    // the one taken before.
    EXPECT_EQ (probe * 0.5f, beforeHalf);
}
