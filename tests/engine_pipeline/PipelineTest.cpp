/*
 * Runs a whole engine host on fixture tables and checks the pipeline from two sides. The stage
 * tests run one block with a recorder attached and compare the order of the routines and their
 * buffer indices, which are offsets from the engine block, with written-out expectations. The
 * signal tests push frames through processFrame and compare samples, bank slots and state words
 * with the delayed input or a recomputed ramp. The host's image carries all state between blocks,
 * so parameter changes are made on block boundaries, where the expected ramps start.
 */
#include "engine/EngineHost.h"
#include "engine/EngineTables.h"
#include "engine/EngineWords.h"
#include "engine/Pipeline.h"
#include "tests/engine_host/FixtureStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace
{
constexpr float defaultPeak = 0.2774658203125f;
constexpr float defaultGain = 0.321868896484375f;

struct Call
{
    std::string routine;
    std::vector<std::int64_t> args;
};

// Passed to run_pipeline as its observer; keeps the calls in the order they arrive.
struct Recorder : PipelineObserver
{
    void stage (const char* routine, std::initializer_list<std::int64_t> arguments) override
    {
        calls.push_back ({ routine, arguments });
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> n;
        for (const auto& c : calls)
            n.push_back (c.routine);
        return n;
    }

    // Finds the k-th call of a routine, counted from 0; k drops only on a name match because &&
    // stops early. Without a match it returns an empty call, whose args must not be indexed, so
    // the names are checked first.
    const Call& nth (const std::string& routine, int k = 0) const
    {
        for (const auto& c : calls)
            if (c.routine == routine && k-- == 0)
                return c;
        static const Call none;
        return none;
    }

    std::vector<Call> calls;
};

// A prepared and reset host, heap-allocated: the image is 160 kB.
std::unique_ptr<EngineHost> makeHost (double rate, int channels, bool power = true)
{
    // Prepare comes before reset: it sets the host up for the rate and channel count, and reset
    // then applies the starting parameters.
    auto host = std::make_unique<EngineHost>();
    host->prepare (fixtureStore(), rate, channels);
    host->reset (defaultPeak, defaultGain, false, power, 1);
    return host;
}

// One block through the pipeline as processFrame runs it, with a recorder.
Recorder recordBlock (EngineHost& host)
{
    // Calls the pipeline directly, so one block runs without feeding a block of frames through
    // processFrame.
    Recorder recorder;
    run_pipeline (host.memory.data(), host.engineIndex, host.ioTableIndex, host.contextIndex, host.blockSize, &recorder);
    return recorder;
}

float signal (int channel, int t)
{
    // The first frequency depends on the channel, so swapped channels fail the comparison. The
    // amplitude stays within 0.75.
    return 0.5f * std::sin (0.013f * (float) t * (float) (channel + 1)) + 0.25f * std::sin (0.21f * (float) t);
}

using Names = std::vector<std::string>;
} // namespace

TEST (PipelineStages, RunInOrderWithTheirBuffersForEachLayoutAndRate)
{
    // Stereo interleaves first and converts pairs. Mono converts single samples and doubles them
    // afterwards, which is why its interleave_gain_ramp comes after both upsample calls.
    const Names stereo4 = { "smoothing_start", "dry_delay_line", "interleave_gain_ramp", "filter_section", "upsample",
                            "upsample", "filter_bank", "model_core", "meter_detector", "filter_section", "filter_section",
                            "curve_lookup", "gain_ramp_stereo", "filter_section", "downsample", "filter_section",
                            "deinterleave_gain_ramp", "crossfade_ramp", "crossfade_ramp", "smoothing_advance" };
    const Names mono4 = { "smoothing_start", "dry_delay_line", "filter_section", "upsample", "upsample",
                          "interleave_gain_ramp", "filter_bank_step", "model_core", "meter_detector", "filter_section",
                          "filter_section", "curve_lookup", "gain_ramp_stereo", "filter_section", "downsample",
                          "filter_section", "crossfade_ramp", "smoothing_advance" };
    Names stereo1 = stereo4, mono1 = mono4;
    // Where the model block is as long as the host block, both up-conversion places call
    // downsample instead. The changed entries are 4 and 5 in stereo, 3 and 4 in mono.
    stereo1[4] = stereo1[5] = mono1[3] = mono1[4] = "downsample";

    // n is the model's frame count: 128 for a block of 32 at 44.1 kHz, four times the rate. The
    // mono side chain is first written at 5402 = 5146 + 2 * 128, right behind the room its doubled
    // form needs.
    const struct { double rate; int channels; const Names& names; int n, modelOut, side; } cases[] = {
        { 44100, 2, stereo4, 128, 4630, 5146 }, { 44100, 1, mono4, 128, 4627, 5402 },
        { 96000, 2, stereo4, 128, 4626, 5146 }, { 192000, 2, stereo1, 64, 4624, 5146 },
        { 176400, 1, mono1, 64, 4624, 5402 },
    };
    for (const auto& c : cases)
    {
        auto host = makeHost (c.rate, c.channels);
        const int e = host->engineIndex, bs = host->blockSize, ch = c.channels;
        const auto rec = recordBlock (*host);
        ASSERT_EQ (rec.names(), c.names) << c.rate << " Hz, " << ch << " channels";

        // The second up-conversion writes the side chain (mono: before doubling).
        const auto& side = rec.nth (c.n == bs ? "downsample" : "upsample", 1);
        EXPECT_EQ (side.args[1], e + c.side);
        EXPECT_EQ (side.args[2], e + 582);

        const auto& model = rec.nth ("model_core");
        // The output starts 2 to 8 words below the main stream at 4632 and the control words 2
        // below the side chain, so both overlap input that the core has to read first.
        const std::vector<std::int64_t> modelArgs = { e, e + 4632, e + 5146, e + c.modelOut, e + 5144, ch - 1, c.n };
        EXPECT_EQ (model.args, modelArgs);

        const auto& curve = rec.nth ("curve_lookup");
        EXPECT_EQ (curve.args[3], c.n * ch);
        // This routine counts pairs, so a mono buffer of 128 samples is handled as 64 pairs.
        EXPECT_EQ (rec.nth ("gain_ramp_stereo").args[2], c.n * ch / 2);

        // Sections: input, meter, two at the model rate, base-rate output.
        const std::uint32_t flags = ch == 2 ? sectionStereo : sectionMono;
        // Listed in call order; the first three arguments are source, destination and count. All
        // but the mono input section work in place; that one reads the host's input buffer
        // directly because nothing was interleaved before it.
        const std::vector<std::int64_t> sections[] = {
            { ch == 2 ? e + 5594 : 32768, e + 5594, bs, e + 202, e + 45, flags },
            { e + 5144, e + 5144, c.n, e + 230, e + 61, 0 },
            { e + 4624, e + 4624, c.n, e + 216, e + 53, flags },
            { e + 4624, e + 4624, c.n, e + 223, e + 57, flags },
            { e + 4624, e + 4624, bs, e + 209, e + 49, flags },
        };
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ (rec.nth ("filter_section", k).args, sections[k]) << "section " << k;

        // The first and third arguments are the same output buffer, so the processed signal is
        // blended over the dry signal in place.
        const auto& fade = rec.nth ("crossfade_ramp");
        EXPECT_EQ (fade.args, (std::vector<std::int64_t> { 32768 + 2 * bs, e + 4624, 32768 + 2 * bs, bs }));
        // Word 2 of these four records is the block size, as in the delay line's record.
        for (int r : { 316, 582, 848, 1370 })
            EXPECT_EQ (intAt (host->memory.data(), e + r + 2), bs);
    }
}

TEST (PipelineStages, PowerOffFromResetTakesTheShortPathAtOnce)
{
    // Exactly the ring words of records 1 and 3 are cleared, whatever the layout.
    const struct { double rate; int channels, ring1, ring3; } cases[] = {
        { 44100, 2, 116, 448 }, { 44100, 1, 60, 224 }, { 192000, 1, 90, 90 }, { 88200, 2, 116, 224 },
    };
    for (const auto& c : cases)
    {
        auto host = makeHost (c.rate, c.channels, false);
        Image m = host->memory.data();
        const int e = host->engineIndex;
        // Fills one word more than the ring holds. That last word has to stay 1.0, which shows
        // that clearing stops at the ring's end; the ring starts eight words into its record.
        for (int k = 0; k <= c.ring1; ++k)
            floatAt (m, e + 324 + k) = 1.0f;
        for (int k = 0; k <= c.ring3; ++k)
            floatAt (m, e + 856 + k) = 1.0f;
        floatAt (m, e + 590) = 1.0f; // record 2 keeps its history
        // State of the meter's filter section, set to a nonzero value so that the short path has
        // something to let fall.
        floatAt (m, e + 61) = 0.5f;

        const auto rec = recordBlock (*host);
        ASSERT_EQ (rec.names(), (Names { "smoothing_start", "dry_delay_line", "filter_section", "smoothing_advance" }));
        for (int k = 0; k < c.ring1; ++k)
            ASSERT_EQ (floatAt (m, e + 324 + k), 0.0f) << k;
        for (int k = 0; k < c.ring3; ++k)
            ASSERT_EQ (floatAt (m, e + 856 + k), 0.0f) << k;
        EXPECT_EQ (floatAt (m, e + 324 + c.ring1), 1.0f) << c.rate;
        EXPECT_EQ (floatAt (m, e + 856 + c.ring3), 1.0f) << c.rate;
        EXPECT_EQ (floatAt (m, e + 590), 1.0f);
        // The fixture's identity ballistics pass the zeroed buffer: the needle falls to 0.
        EXPECT_EQ (floatAt (m, e + 34), 0.0f);
        // The model core did not run, so its gain word keeps the value from the reset.
        EXPECT_EQ (floatAt (m, e + 32), 1.0f);
    }
}

TEST (PipelineSignal, TheProcessedPathLinesUpWithTheLatencyAtEveryRate)
{
    // The fixture tables make every stage a pass-through, so the engine's output
    // is its input delayed by the set's latency (to the curve's rounding).
    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
        for (int channels : { 1, 2 })
        {
            auto host = makeHost (rate, channels);
            const int latency = host->latencySamples;
            std::vector<float> out[2];
            // processFrame replaces the frame by the output due at that moment, so waiting for a
            // block to fill is part of the measured latency.
            for (int t = 0; t < 1200; ++t)
            {
                float frame[2] = { signal (0, t), signal (1, t) };
                host->processFrame (frame);
                out[0].push_back (frame[0]);
                out[1].push_back (frame[1]);
            }
            // In mono the second output is not checked. Samples before the latency are skipped
            // because they come from the empty buffers.
            for (int c = 0; c < channels; ++c)
                for (int t = latency; t < 1200; ++t)
                    ASSERT_NEAR (out[c][(size_t) t], signal (c, t - latency), 2.0e-6f)
                        << rate << " Hz, " << channels << " channels, channel " << c << ", sample " << t;
        }
}

TEST (PipelineSignal, PowerOffFadesOverSixtyNineBlocksThenOutputsTheDelayedInputExactly)
{
    auto host = makeHost (44100, 2);
    Image m = host->memory.data();
    const int e = host->engineIndex;
    // A processed path that differs from the dry one: half the fixed output gain.
    floatAt (m, bankIndex (e, slot::outputGain)) = 0.5f;

    std::vector<float> in[2], out[2];
    int t = 0;
    auto runBlock = [&]
    {
        for (int k = 0; k < 32; ++k, ++t)
        {
            float frame[2] = { signal (0, t), signal (1, t) };
            in[0].push_back (frame[0]);
            in[1].push_back (frame[1]);
            host->processFrame (frame);
            out[0].push_back (frame[0]);
            out[1].push_back (frame[1]);
        }
    };

    for (int b = 0; b < 10; ++b)
        runBlock();
    host->setParameters (defaultPeak, defaultGain, false, false, 1);

    // Word 277 is the ramp's scale, word 3 of the smoothing record at e + 274.
    const float scale = floatAt (m, e + 277);
    float p0 = 0.0f;
    for (int b = 1; b <= 69; ++b)
    {
        runBlock();
        if (b < 69)
        {
            // Bank slot 0 rises from 0 to 1 while slot 1 falls to 0. The sum is built with the
            // same additions as the bank, so the comparison can be exact.
            p0 = p0 + 32.0f * scale;
            ASSERT_EQ (floatAt (m, bankIndex (e, 0)), p0) << b;
            // The word stays 1 while the fade runs and is 0 after block 69, once the processed
            // path is no longer needed.
            ASSERT_EQ (intAt (m, e + 65), 1) << b;
        }
    }
    EXPECT_NEAR (p0, 0.98551f, 1e-5f);
    EXPECT_EQ (floatAt (m, bankIndex (e, 0)), 1.0f);
    EXPECT_EQ (floatAt (m, bankIndex (e, 1)), 0.0f);
    EXPECT_EQ (intAt (m, e + 65), 0);

    const float gainA = floatAt (m, e + 32);
    const int fadeEnd = t;
    for (int b = 0; b < 20; ++b)
        runBlock();
    // The input goes on for 20 blocks, yet the gain word stands still because the short path
    // leaves out the model core.
    EXPECT_EQ (floatAt (m, e + 32), gainA);

    // The block in which the fade reaches its end was still blended; from the
    // next one on the output is the input, 87 samples late, bit for bit.
    const int firstExact = fadeEnd + 31;
    for (int c = 0; c < 2; ++c)
    {
        for (int s = firstExact; s < t; ++s)
            ASSERT_EQ (out[c][(size_t) s], in[c][(size_t) (s - 87)]) << "channel " << c << " sample " << s;
        // Forty samples earlier the output still comes from a faded block, so it has to differ
        // from the input.
        EXPECT_NE (out[c][(size_t) (firstExact - 40)], in[c][(size_t) (firstExact - 40 - 87)]);
    }
}

TEST (PipelineSignal, AKnobPostRampsEverySmoothedSlotByOneBlockPerBlock)
{
    auto host = makeHost (44100, 2);
    Image m = host->memory.data();
    const int e = host->engineIndex;
    float frame[2] = { 0.1f, -0.1f };
    // 64 frames are two whole blocks, so the post below falls on a block boundary.
    for (int k = 0; k < 64; ++k)
        host->processFrame (frame);

    const float start23 = floatAt (m, bankIndex (e, 23)), start24 = floatAt (m, bankIndex (e, 24));
    host->setParameters (0.75f, 0.6f, false, true, 1);
    // The index is truncated: 0.6 * 32768 = 19660.8 gives entry 19660.
    const float target23 = fixtureStore().gainCurve[(int) (0.6f * 32768.0f)];
    // The posted targets start at e + 282, eight words into the smoothing record.
    const float target24 = floatAt (m, e + 282 + 24);

    for (int k = 0; k < 32; ++k)
        host->processFrame (frame);
    // The model core steps P[18..31] inside the block; only smoothing_advance's move lasts.
    const float inc23 = floatAt (m, e + 242 + 23), inc24 = floatAt (m, e + 242 + 24);
    EXPECT_EQ (inc23, (target23 - start23) * floatAt (m, e + 277));
    EXPECT_EQ (floatAt (m, bankIndex (e, 23)), start23 + 32.0f * inc23);
    EXPECT_EQ (floatAt (m, bankIndex (e, 24)), start24 + 32.0f * inc24);

    for (int b = 1; b < 69; ++b)
    {
        // Checked before each further block, so the target must not be reached after 1 to 68
        // blocks; the loop's last pass runs block 69.
        EXPECT_NE (floatAt (m, bankIndex (e, 23)), target23) << b;
        for (int k = 0; k < 32; ++k)
            host->processFrame (frame);
    }
    EXPECT_EQ (floatAt (m, bankIndex (e, 23)), target23);
    EXPECT_EQ (floatAt (m, bankIndex (e, 24)), target24);
    EXPECT_EQ (floatAt (m, e + 242 + 23), 0.0f);
}
