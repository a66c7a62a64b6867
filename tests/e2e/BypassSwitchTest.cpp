// Master Bypass switched while audio runs, by the user or by the host's own
// bypass: every switch crossfades between the processed and the
// latency-aligned dry signal, never steps, never plays audio older than the
// latency, and settles into an exact bypass or into the very stream the
// plug-in makes when it is never bypassed.
#include "Checks.h"

using namespace e2e;

namespace
{
constexpr double rate = 48000;
constexpr int second = 48000;
// The longest a bypass crossfade may take (30 ms).
constexpr int fadeBound = second * 3 / 100;

enum class Via { masterBypass, hostCall, nothing };

// Runs the input in blocks taken in turn from blockSizes, switching the bypass
// on and off at the given samples (a block is split where one falls, as with
// a host's sample-accurate automation), through Master Bypass or the host's
// own bypassed call; `nothing` splits the blocks alike but never bypasses.
Channels runSwitching (Rig& rig, Channels signal, const std::vector<int>& blockSizes, const std::vector<int>& switches,
                       Via via = Via::masterBypass)
{
    juce::MidiBuffer midi;
    size_t turn = 0, passed = 0;
    for (int start = 0, total = (int) signal[0].size(); start < total;)
    {
        while (passed < switches.size() && switches[passed] <= start)
            ++passed;
        const bool bypassed = passed % 2 == 1 && via != Via::nothing;
        int n = std::min (blockSizes[turn++ % blockSizes.size()], total - start);
        if (passed < switches.size())
            n = std::min (n, switches[passed] - start);
        float* channels[] = { signal[0].data() + start, signal[1].data() + start };
        juce::AudioBuffer<float> buffer (channels, 2, n);
        if (via == Via::hostCall && bypassed)
            rig.plugin->processBlockBypassed (buffer, midi);
        else
        {
            if (via == Via::masterBypass)
                rig.set ("Master Bypass", bypassed ? 1.0f : 0.0f);
            rig.plugin->processBlock (buffer, midi);
        }
        start += n;
    }
    return signal;
}

const char* modeName (float mode) { return mode == originalMatch ? "Original Match" : "Zero Latency"; }
} // namespace

TEST_P (ByLoad, MasterBypassNeverStepsWhenItEngagesOrReleases)
{
    // A -6 dBFS sine under heavy reduction, bypassed from 1 s to 2 s. Around
    // each switch the largest second difference of the output stays within
    // twice that of the steady signal on either side of it.
    const struct
    {
        bool engage;
        float mode;
        double frequency;
    } cases[] = {
        { true, originalMatch, 100 },  { true, originalMatch, 1000 },  { false, originalMatch, 100 },
        { false, originalMatch, 1000 }, { true, zeroLatency, 100 },     { true, zeroLatency, 1000 },
        { false, zeroLatency, 100 },   { false, zeroLatency, 1000 },
    };
    for (const auto& c : cases)
    {
        const auto what = ::testing::Message() << (c.engage ? "engage" : "release") << ", " << modeName (c.mode) << ", "
                                               << c.frequency << " Hz";
        Rig rig (GetParam(), rate, 2);
        rig.set ("Processing Mode", c.mode);
        rig.set ("Peak Reduct", 0.8f);
        rig.plugin->reset();
        // Each switch where the delayed input is at a crest, where a step is largest.
        const int crest = (int) (rate / c.frequency / 4) + rig.latency();
        const int on = second + crest, off = 2 * second + crest;
        const auto out = runSwitching (rig, tone (2, second * 5 / 2, rate, c.frequency, 0.5012f), { 480 }, { on, off });

        const int at = c.engage ? on : off;
        const double steady = std::max (largestSecondDifference (out, at - second * 3 / 10, at - second / 20),
                                        largestSecondDifference (out, at + second * 3 / 20, at + second * 2 / 5));
        const double around = largestSecondDifference (out, at - second / 20, at + second * 3 / 20);
        RecordProperty (juce::String (what.GetString()).replaceCharacters (" ,", "__").toStdString(),
                        juce::String (around / steady, 3).toStdString());
        EXPECT_LE (around, 2.0 * steady) << what << ": " << around / steady << " times the steady signal's";
    }
}

TEST_P (ByLoad, ASwitchBackBeforeTheCrossfadeEndsTurnsItWithoutACorner)
{
    // Bypass engaged and released again 1 to 15 ms later, as a double click
    // does: the output turns back towards the processed signal without a
    // corner. Its largest second difference stays within twice the larger of
    // the two signals' own (the quieter processed one on either side, the
    // louder dry one between).
    for (int gap : { 48, 240, 480, 720 })
        for (float mode : { originalMatch, zeroLatency })
            for (double frequency : { 100.0, 1000.0 })
            {
                const auto what = ::testing::Message() << "back after " << gap << " samples, " << modeName (mode) << ", "
                                                       << frequency << " Hz";
                Rig rig (GetParam(), rate, 2);
                rig.set ("Processing Mode", mode);
                rig.set ("Peak Reduct", 0.8f);
                rig.plugin->reset();
                const int on = second + (int) (rate / frequency / 4) + rig.latency(), off = on + gap;
                const auto input = tone (2, second * 3 / 2, rate, frequency, 0.5012f);
                const auto out = runSwitching (rig, input, { 480 }, { on, off });

                const double own = std::max ({ largestSecondDifference (out, on - second * 3 / 10, on - second / 20),
                                               largestSecondDifference (out, off + second * 3 / 20, off + second * 2 / 5),
                                               largestSecondDifference (input, on - second * 3 / 10, on - second / 20) });
                const double around = largestSecondDifference (out, on - second / 20, off + second * 3 / 20);
                EXPECT_LE (around, 2.0 * own) << what << ": " << around / own << " times the signals' own";
            }
}

TEST_P (ByLoad, ReleasingBypassAfterSilencePlaysNothingFromBeforeIt)
{
    // Loud until bypass engages, then a second of silence under bypass; when
    // it is released only processed silence may follow.
    const auto input = concat (tone (2, second, rate, 1000, 0.74f), silence (2, second * 3 / 2));
    for (float mode : { originalMatch, zeroLatency })
    {
        Rig rig (GetParam(), rate, 2);
        rig.set ("Processing Mode", mode);
        rig.set ("Peak Reduct", 0.8f);
        rig.plugin->reset();
        const auto out = runSwitching (rig, input, { 480 }, { second, 2 * second });
        EXPECT_LT (peak (out, 2 * second, (int) input[0].size()), 1e-5f) << modeName (mode);
    }
}

TEST_P (ByLoad, AfterItsCrossfadeBypassIsExactAndReleaseRejoinsTheProcessedStream)
{
    // Bypass engaged twice, in odd block sizes, by Master Bypass and (in
    // process) by the host's own bypassed call. Once a crossfade is over, a
    // bypassed sample is the input exactly `latency` samples late (0 in
    // "Zero Latency"), and a released one is exactly what an instance that was
    // never bypassed plays.
    const auto input = concat (sines (2, second, rate, 0.6f), noise (2, second * 2, 0.5f, 5));
    const std::vector<int> blocks { 64, 333, 512, 17 };
    const std::vector<int> switches { second / 4 + 5, second + 100, second * 3 / 2 + 7, second * 2 + 300 };
    for (bool hostCall : { false, true })
        for (float mode : { originalMatch, zeroLatency })
        {
            if (hostCall && GetParam() == Load::bundle)
                continue;    // through VST3 the host's bypass is the parameter itself
            const auto what = ::testing::Message() << modeName (mode) << (hostCall ? ", host's bypassed call" : "");
            auto makeRig = [&] {
                auto rig = std::make_unique<Rig> (GetParam(), rate, 2);
                rig->set ("Processing Mode", mode);
                rig->set ("Mix", 0.5f);
                rig->set ("Peak Reduct", 0.7f);
                rig->plugin->reset();
                return rig;
            };
            auto never = makeRig();
            const auto reference = runSwitching (*never, input, blocks, switches, Via::nothing);
            auto rig = makeRig();
            const int latency = rig->latency();
            const auto out = runSwitching (*rig, input, blocks, switches, hostCall ? Via::hostCall : Via::masterBypass);

            EXPECT_TRUE (isSane (out, 32.0f)) << what;
            for (size_t k = 0; k < switches.size(); k += 2)
            {
                const int on = switches[k] + fadeBound, off = switches[k + 1];
                EXPECT_TRUE (isIdentical (slice (out, on, off), slice (input, on - latency, off - latency)))
                    << what << ", bypassed from " << switches[k];
                const int back = off + fadeBound, next = k + 2 < switches.size() ? switches[k + 2] : (int) input[0].size();
                EXPECT_TRUE (isIdentical (slice (out, back, next), slice (reference, back, next)))
                    << what << ", released at " << off;
            }
        }
}

TEST_P (ByLoad, TheBypassCrossfadeTakesTwentyMilliseconds)
{
    // The dry signal's weight in the output across a switch, read back from
    // the output, the never-bypassed output P and the latency-aligned input D
    // (out = (1 - w) P + w D): a smoothstep over 20 ms, 882, 960 and 3,840
    // samples, on the dry side exactly from its last sample on and not yet one
    // sample before it.
    const struct
    {
        double rate;
        int length;
        float mode;
    } cases[] = { { 44100, 882, zeroLatency }, { 48000, 960, zeroLatency }, { 192000, 3840, zeroLatency },
                  { 44100, 882, originalMatch } };
    for (const auto& c : cases)
        for (bool engage : { true, false })
        {
            const auto what = ::testing::Message() << c.rate << " Hz, " << modeName (c.mode) << (engage ? ", engaging" : ", releasing");
            auto makeRig = [&] {
                auto rig = std::make_unique<Rig> (GetParam(), c.rate, 2);
                rig->set ("Processing Mode", c.mode);
                rig->set ("Peak Reduct", 1.0f);
                rig->plugin->reset();
                return rig;
            };
            // A 100 Hz tone under heavy reduction, so that P and D differ
            // widely; the fade's last sample falls on a crest of D.
            auto rig = makeRig();
            const int latency = rig->latency();
            const int period = (int) (c.rate / 100);
            const int at = 12 * period + period / 4 + latency - (c.length - 1);
            const int samples = at + c.length + period;
            Channels input (2, std::vector<float> ((size_t) samples));
            for (int i = 0; i < samples; ++i)
                input[0][(size_t) i] = input[1][(size_t) i] = 0.9f * (float) std::sin (2 * juce::MathConstants<double>::pi * i / period);

            const std::vector<int> switches = engage ? std::vector<int> { at } : std::vector<int> { at - 2 * c.length - period, at };
            const auto out = runSwitching (*rig, input, { 256 }, switches);
            auto never = makeRig();
            const auto processed = runSwitching (*never, input, { 256 }, switches, Via::nothing);
            const auto dry = [&] (int i) { return i < latency ? 0.0f : input[0][(size_t) (i - latency)]; };

            const auto expectedWeight = [&] (int i) {
                const double s = (double) (i - at + 1) / c.length;
                const double rising = s * s * (3.0 - 2.0 * s);
                return engage ? rising : 1.0 - rising;
            };
            for (int quarter = 1; quarter <= 3; ++quarter)
            {
                // The sample near this point of the fade where P and D differ most.
                int best = at + c.length * quarter / 4;
                for (int i = best - period / 4; i < best + period / 4; ++i)
                    if (std::abs (dry (i) - processed[0][(size_t) i]) > std::abs (dry (best) - processed[0][(size_t) best]))
                        best = i;
                const double weight = (out[0][(size_t) best] - processed[0][(size_t) best]) / (double) (dry (best) - processed[0][(size_t) best]);
                EXPECT_NEAR (weight, expectedWeight (best), 1e-4) << what << ", " << quarter << "/4 into the fade";
            }

            const int last = at + c.length - 1;
            const auto restingOn = [&] (int i) { return engage ? dry (i) : processed[0][(size_t) i]; };
            EXPECT_NE (out[0][(size_t) last - 1], restingOn (last - 1)) << what << ": at rest a sample early";
            for (int i = last; i < samples; ++i)
                ASSERT_EQ (out[0][(size_t) i], restingOn (i)) << what << ": not at rest " << i - last << " samples after the fade";
        }
}
