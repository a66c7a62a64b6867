// Audio a DAW throws at the plug-in: every factory program and the extreme knob
// corners on full-scale noise and silence, every table rate and odd ones, mono
// and stereo, block sizes from 1 to 4096 with empty calls between blocks, and
// samples that are not finite.
#include "Checks.h"

using namespace e2e;

namespace
{
// Generous: 0 dBFS noise with gain at its top may come out well above 0 dBFS.
constexpr float outputBound = 32.0f;
} // namespace

TEST_P (ByLoad, EveryProgramAndKnobCornerStaysFiniteAndFallsSilent)
{
    const double rate = 48000;
    // A second of silence: the engine's first-order DC blockers (a couple of
    // hertz) ring out slowly, audible or not, when the gain is at its top.
    const auto input = concat (noise (2, 9600, 1.0f), silence (2, 48000));
    const int tail = (int) input[0].size() - 480;

    struct Setting
    {
        int program;    // -1: the knobs below instead
        float peakReduct, gain, limit;
    };
    std::vector<Setting> settings;
    for (int p = 0; p < 29; ++p)
        settings.push_back ({ p, 0, 0, 0 });
    for (float pr : { 0.0f, 1.0f })
        for (float g : { 0.0f, 1.0f })
            for (float l : { 0.0f, 1.0f })
                settings.push_back ({ -1, pr, g, l });

    for (float mode : { originalMatch, zeroLatency })
    {
        Rig rig (GetParam(), rate, 2);
        rig.set ("Processing Mode", mode);
        for (const auto& s : settings)
        {
            if (s.program >= 0)
                rig.plugin->setCurrentProgram (s.program);
            else
            {
                rig.set ("Peak Reduct", s.peakReduct);
                rig.set ("Gain", s.gain);
                rig.set ("Comp/Limit", s.limit);
            }
            rig.plugin->reset();
            const auto out = rig.run (input, 64);
            const auto what = ::testing::Message() << "mode " << mode << ", program " << s.program << ", knobs "
                                                   << s.peakReduct << "/" << s.gain << "/" << s.limit;
            EXPECT_TRUE (isSane (out, outputBound)) << what;
            EXPECT_LT (peak (out, tail, (int) input[0].size()), 1e-3f) << what << ": no silence after the noise";
        }
    }
}

TEST_P (ByLoad, BlockSizesAndEmptyCallsChangeNothingAtAnyRateAndLayout)
{
    // The reference runs in blocks of 512; every other size, with an empty call
    // after each block, must give the same samples, and the dry path must be
    // the input delayed by exactly the latency the host sees.
    for (double rate : { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 })
        for (int channels : { 1, 2 })
            for (float mode : { originalMatch, zeroLatency })
            {
                const auto what = ::testing::Message() << rate << " Hz, " << channels << " channels, mode " << mode;
                const int samples = (int) (rate * 0.08);
                const auto input = sines (channels, samples, rate, 0.7f);

                Rig rig (GetParam(), rate, channels, 4096);
                rig.set ("Processing Mode", mode);
                rig.set ("Mix", 0.7f);
                rig.plugin->reset();
                const int latency = rig.latency();
                EXPECT_EQ (latency, mode == zeroLatency ? 0 : expectedLatency (rate)) << what;
                const auto reference = rig.run (input, 512);
                EXPECT_TRUE (isSane (reference, outputBound)) << what;

                for (int block : { 1, 7, 64, 4096 })
                {
                    rig.plugin->reset();
                    EXPECT_TRUE (isIdentical (rig.run (input, block, true), reference)) << what << ", block " << block;
                }
                // Sizes that keep changing, the largest seen growing mid-stream.
                rig.plugin->reset();
                EXPECT_TRUE (isIdentical (rig.run (input, std::vector<int> { 3, 64, 1, 513, 7, 2000, 32, 4096 }, true), reference))
                    << what << ", changing blocks";

                rig.set ("Mix", 0.0f);
                rig.plugin->reset();
                EXPECT_TRUE (isDelayedCopy (rig.run (input, 7), input, latency)) << what << ", dry";
            }
}

TEST_P (ByLoad, SamplesThatAreNotFiniteLeaveNoTrace)
{
    // A burst of bad samples (a whole block, and single ones inside a block) in
    // the middle of music: the output stays finite throughout and, once the
    // music has played on, is as loud as an instance that never saw them.
    const double rate = 48000;
    const int total = 96000, burst = 9600;
    const auto music = sines (2, total, rate, 0.5f);
    for (float mode : { originalMatch, zeroLatency })
        for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity() })
        {
            const auto what = ::testing::Message() << "mode " << mode << ", input " << bad;
            auto input = music;
            for (auto& ch : input)
            {
                std::fill (ch.begin() + burst, ch.begin() + burst + 64, bad);
                ch[(size_t) burst + 200] = bad;
                ch[(size_t) burst + 333] = bad;
            }

            Rig clean (GetParam(), rate, 2), dirty (GetParam(), rate, 2);
            for (auto* rig : { &clean, &dirty })
            {
                rig->set ("Processing Mode", mode);
                rig->plugin->reset();
            }
            const auto reference = clean.run (music, 256);
            const auto out = dirty.run (input, 256);
            EXPECT_TRUE (isSane (out, outputBound)) << what;
            EXPECT_NEAR (rmsDb (out, total - 9600, total), rmsDb (reference, total - 9600, total), 1.0) << what;
        }
}

INSTANTIATE_TEST_SUITE_P (E2E, ByLoad, ::testing::Values (hereLoad), loadName);

TEST_P (ByLoad, ARunningInstanceMovesToAnotherRateAndLayout)
{
    // A session moved between rates and from stereo to mono and back: each
    // preparation brings the latency of the new rate, and the dry path lines
    // up with it from the first block.
    Rig rig (GetParam(), 44100, 2);
    rig.set ("Mix", 0.0f);
    rig.run (silence (2, 1024), 512);    // the mix ramp ends in silence
    const struct
    {
        double rate;
        int channels;
    } steps[] = { { 44100, 2 }, { 96000, 2 }, { 96000, 1 }, { 22050, 1 }, { 192000, 2 }, { 44100, 2 } };
    for (const auto& step : steps)
    {
        const auto what = ::testing::Message() << step.rate << " Hz, " << step.channels << " channels";
        if (step.channels != rig.channels)
        {
            rig.plugin->releaseResources();
            const auto set = step.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (set);
            layout.outputBuses.add (set);
            ASSERT_TRUE (rig.plugin->setBusesLayout (layout)) << what;
            rig.channels = step.channels;
        }
        rig.prepare (step.rate, 512);
        const int latency = rig.latency();
        EXPECT_EQ (latency, expectedLatency (step.rate)) << what;
        const auto input = sines (step.channels, 4096, step.rate, 0.5f);
        EXPECT_TRUE (isDelayedCopy (rig.run (input, 512), input, latency)) << what;
    }
}

#if ! QX_E2E_BUNDLE
TEST (AudioStress, BuffersWithOtherChannelCountsThanTheLayout)
{
    // Some hosts hand a stereo instance fewer or more channels than its
    // layout: the first two are processed, the rest left as they came.
    for (float mode : { originalMatch, zeroLatency })
        for (int channels : { 0, 1, 3, 4 })
        {
            const auto what = ::testing::Message() << "mode " << mode << ", " << channels << " channels";
            Rig rig (Load::inProcess, 48000, 2);
            rig.set ("Processing Mode", mode);
            rig.plugin->reset();
            const auto input = noise (std::max (channels, 1), 4800, 0.8f, 9);
            auto out = input;
            juce::MidiBuffer midi;
            for (int start = 0; start < 4800; start += 480)
            {
                std::vector<float*> pointers;
                for (int c = 0; c < channels; ++c)
                    pointers.push_back (out[(size_t) c].data() + start);
                juce::AudioBuffer<float> buffer (pointers.data(), channels, 480);
                rig.plugin->processBlock (buffer, midi);
            }
            EXPECT_TRUE (isSane (out, 32.0f)) << what;
            for (int c = 2; c < channels; ++c)
                EXPECT_EQ (out[(size_t) c], input[(size_t) c]) << what << ": channel " << c << " was touched";
        }
}
#endif
