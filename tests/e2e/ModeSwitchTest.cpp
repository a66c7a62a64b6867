// The processing mode switched while audio plays, as a user compares the two
// modes: the mode switched to takes over the reduction the other holds, so the
// output never rises above the louder mode's own level, never steps, survives
// a switch back and a bypass in the middle, and settles into the new mode.
#include "Checks.h"

using namespace e2e;

namespace
{
enum class Kind
{
    low,     // 100 Hz
    mid,     // 1 kHz
    pink
};

const char* kindName (Kind k) { return k == Kind::low ? "100 Hz" : k == Kind::mid ? "1 kHz" : "pink noise"; }
const char* modeName (float mode) { return mode == originalMatch ? "Original Match" : "Zero Latency"; }

// -6 dBFS peak.
Channels signalOf (Kind kind, double rate, int samples)
{
    return kind == Kind::pink ? pinkNoise (2, samples, 0.5012f, 9) : tone (2, samples, rate, kind == Kind::low ? 100.0 : 1000.0, 0.5012f);
}

std::unique_ptr<Rig> makeRig (Load load, double rate, float mode, float peakReduct, bool limit, float mix = 1.0f)
{
    auto rig = std::make_unique<Rig> (load, rate, 2);
    rig->set ("Processing Mode", mode);
    rig->set ("Peak Reduct", peakReduct);
    rig->set ("Comp/Limit", limit ? 1.0f : 0.0f);
    rig->set ("Mix", mix);
    rig->plugin->reset();
    return rig;
}

constexpr int block = 512;

// The switched output against the two modes run alone on the same input, from
// `from` on: the most any 5 ms window is above the louder of the two in that
// window (dB), and the largest second difference over the first `stepSpan`
// samples as a multiple of the larger of theirs.
struct Figures
{
    double excessDb;
    double stepRatio;
};

Figures measure (const Channels& out, const Channels& om, const Channels& zl, double rate, int from, int to, int stepSpan)
{
    const int window = (int) (rate * 0.005);
    Figures f { -1000.0, 0.0 };
    for (int a = from; a + window <= to; a += window)
        f.excessDb = std::max (f.excessDb, rmsDb (out, a, a + window) - std::max (rmsDb (om, a, a + window), rmsDb (zl, a, a + window)));
    const double steady = std::max (largestSecondDifference (om, from, from + stepSpan), largestSecondDifference (zl, from, from + stepSpan));
    f.stepRatio = largestSecondDifference (out, from, from + stepSpan) / steady;
    return f;
}

std::string propertyName (const ::testing::Message& m)
{
    return juce::String (m.GetString()).replaceCharacters (" ,.", "___").toStdString();
}
} // namespace

TEST_P (ByLoad, AModeSwitchNeitherBlastsNorSteps)
{
    // Both directions at 44.1 and 96 kHz, on 100 Hz, 1 kHz and pink noise at
    // -6 dBFS, Peak Reduct 0 to 1, Comp and Limit. In every 5 ms window of
    // the 300 ms after the switch the output is at most 1 dB above the louder
    // mode's own level in that window; the largest second difference in the
    // first 100 ms is within three times theirs. Also at Mix 50 %, where each
    // mode blends with its own dry signal. Through the bundle a subset.
    struct Case
    {
        double rate;
        Kind kind;
        float peakReduct;
        bool limit;
        float mix = 1.0f;
    };
    std::vector<Case> cases;
    if (GetParam() == Load::inProcess)
    {
        for (double rate : { 44100.0, 96000.0 })
            for (Kind kind : { Kind::low, Kind::mid, Kind::pink })
                for (float peakReduct : { 0.0f, 0.5f, 0.8f, 1.0f })
                    for (bool limit : { false, true })
                        cases.push_back ({ rate, kind, peakReduct, limit });
        for (Kind kind : { Kind::low, Kind::mid })
            cases.push_back ({ 44100, kind, 0.8f, false, 0.5f });
    }
    else
    {
        cases = { { 44100, Kind::mid, 0.8f, false }, { 44100, Kind::pink, 0.5f, true }, { 96000, Kind::low, 1.0f, true, 0.5f } };
    }

    for (const auto& c : cases)
    {
        const int at = (int) (c.rate / 4), end = at + (int) (c.rate * 0.3);
        const auto input = signalOf (c.kind, c.rate, end);
        const auto om = makeRig (GetParam(), c.rate, originalMatch, c.peakReduct, c.limit, c.mix)->run (input, block);
        const auto zl = makeRig (GetParam(), c.rate, zeroLatency, c.peakReduct, c.limit, c.mix)->run (input, block);
        for (float from : { originalMatch, zeroLatency })
        {
            const float to = from == originalMatch ? zeroLatency : originalMatch;
            const auto what = ::testing::Message() << modeName (from) << " to " << modeName (to) << ", " << c.rate << " Hz, "
                                                   << kindName (c.kind) << ", Peak Reduct " << c.peakReduct << (c.limit ? ", Limit" : ", Comp")
                                                   << ", Mix " << c.mix;
            const auto out = makeRig (GetParam(), c.rate, from, c.peakReduct, c.limit, c.mix)
                                 ->run (input, block, { { at, "Processing Mode", to } });
            const auto f = measure (out, om, zl, c.rate, at, end, (int) (c.rate / 10));
            RecordProperty (propertyName (what), (juce::String (f.excessDb, 2) + " dB, " + juce::String (f.stepRatio, 2)).toStdString());
            EXPECT_LE (f.excessDb, 1.0) << what;
            EXPECT_LE (f.stepRatio, 3.0) << what;
        }
    }
}

TEST_P (ByLoad, ASwitchBackDuringASwitchNeitherClicksNorBlasts)
{
    // The mode switched and switched back 1 ms later (in the new mode's
    // warm-up), 12 ms later (before its fade), 18 ms later (in the fade) and
    // 30 ms later (after it). A switch back before the fade leaves the old
    // mode's output untouched, bit for bit; later ones turn the fade round or
    // switch again, within the same bounds as one switch.
    const double rate = 44100;
    const int at = 11025, end = at + 14553;
    for (Kind kind : { Kind::low, Kind::pink })
    {
        const auto input = signalOf (kind, rate, end);
        const auto om = makeRig (GetParam(), rate, originalMatch, 0.8f, false)->run (input, block);
        const auto zl = makeRig (GetParam(), rate, zeroLatency, 0.8f, false)->run (input, block);
        for (float from : { originalMatch, zeroLatency })
            for (double backMs : { 1.0, 12.0, 18.0, 30.0 })
            {
                const float to = from == originalMatch ? zeroLatency : originalMatch;
                const int back = at + (int) (rate * backMs / 1000);
                const auto what = ::testing::Message() << modeName (from) << " and back after " << backMs << " ms, " << kindName (kind);
                const auto out = makeRig (GetParam(), rate, from, 0.8f, false)
                                     ->run (input, block, { { at, "Processing Mode", to }, { back, "Processing Mode", from } });
                if (backMs < 15.0)
                {
                    EXPECT_TRUE (isIdentical (out, from == originalMatch ? om : zl)) << what;
                    continue;
                }
                const auto f = measure (out, om, zl, rate, at, end, back - at + (int) (rate / 10));
                EXPECT_LE (f.excessDb, 1.0) << what;
                EXPECT_LE (f.stepRatio, 3.0) << what;
            }
    }
}

TEST_P (ByLoad, MasterBypassHoldsAcrossASwitch)
{
    // Bypassed well before the switch: the output crossfades from the input
    // as one mode aligns it to the input as the other does, never louder than
    // the input nor stepping, and is then exactly the new mode's bypassed
    // signal (delayed by the latency in "Original Match"). Bypass engaged in
    // the middle of a switch and released later: within the bounds of one
    // switch against the modes run alone with the same bypass. In process
    // also by the host's own bypassed call.
    const double rate = 44100;
    const int at = 11025, end = at + 13230;
    const auto input = signalOf (Kind::low, rate, end);
    for (const auto& via : { juce::String ("Master Bypass"), hostBypassCall })
    {
        if (via == hostBypassCall && GetParam() == Load::bundle)
            continue;    // through VST3 the host's bypass is the parameter itself
        for (float from : { originalMatch, zeroLatency })
        {
            const float to = from == originalMatch ? zeroLatency : originalMatch;
            const auto what = ::testing::Message() << modeName (from) << " to " << modeName (to) << " by " << via;
            auto rig = makeRig (GetParam(), rate, to, 0.8f, false);
            const int latency = rig->latency();
            const auto out = makeRig (GetParam(), rate, from, 0.8f, false)
                                 ->run (input, block, { { 2205, via, 1.0f }, { at, "Processing Mode", to } });
            const int settled = at + (int) (rate * 0.03);
            EXPECT_TRUE (isIdentical (slice (out, settled, end), slice (input, settled - latency, end - latency))) << what;

            const int omLatency = expectedLatency (rate);
            const auto delayed = concat (silence (2, omLatency), slice (input, 0, end - omLatency));
            const auto f = measure (out, delayed, input, rate, at, settled, settled - at);
            EXPECT_LE (f.excessDb, 1.0) << what;
            EXPECT_LE (f.stepRatio, 3.0) << what;
        }
    }

    // Engaged 15 ms into the switch, released 60 ms after it.
    const std::vector<Change> bypass { { at + 662, "Master Bypass", 1.0f }, { at + 2646, "Master Bypass", 0.0f } };
    auto withMode = [&] (float mode) {
        auto changes = bypass;
        changes.push_back ({ 0, "Processing Mode", mode });
        return changes;
    };
    const auto om = makeRig (GetParam(), rate, originalMatch, 0.8f, false)->run (input, block, withMode (originalMatch));
    const auto zl = makeRig (GetParam(), rate, zeroLatency, 0.8f, false)->run (input, block, withMode (zeroLatency));
    for (float from : { originalMatch, zeroLatency })
    {
        const float to = from == originalMatch ? zeroLatency : originalMatch;
        auto changes = bypass;
        changes.push_back ({ at, "Processing Mode", to });
        const auto out = makeRig (GetParam(), rate, from, 0.8f, false)->run (input, block, changes);
        const auto f = measure (out, om, zl, rate, at, end, (int) (rate / 10));
        EXPECT_LE (f.excessDb, 1.0) << modeName (from) << ", bypassed during the switch";
        EXPECT_LE (f.stepRatio, 3.0) << modeName (from) << ", bypassed during the switch";
    }
}

TEST_P (ByLoad, AfterASwitchTheOutputBecomesThatOfTheNewMode)
{
    // The mode switched to starts from what the other held and then runs as
    // it always does, so its output draws close to that of an instance that
    // ran in that mode all along: within -40 dB (difference against signal)
    // half a second after the switch and within -50 dB a second after.
    const double rate = 44100;
    const int at = 11025, end = at + 48510;
    for (Kind kind : { Kind::mid, Kind::pink })
    {
        const auto input = signalOf (kind, rate, end);
        for (float from : { originalMatch, zeroLatency })
        {
            const float to = from == originalMatch ? zeroLatency : originalMatch;
            const auto what = ::testing::Message() << modeName (from) << " to " << modeName (to) << ", " << kindName (kind);
            const auto alone = makeRig (GetParam(), rate, to, 0.8f, true)->run (input, block);
            const auto out = makeRig (GetParam(), rate, from, 0.8f, true)->run (input, block, { { at, "Processing Mode", to } });
            auto differenceDb = [&] (double seconds) {
                const int a = at + (int) (rate * seconds), b = a + 2205;
                double difference = 0, signal = 0;
                for (size_t c = 0; c < 2; ++c)
                    for (int i = a; i < b; ++i)
                    {
                        const double d = (double) out[c][(size_t) i] - alone[c][(size_t) i];
                        difference += d * d;
                        signal += (double) alone[c][(size_t) i] * alone[c][(size_t) i];
                    }
                return 10 * std::log10 (difference / signal + 1e-30);
            };
            EXPECT_LT (differenceDb (0.5), -40.0) << what;
            EXPECT_LT (differenceDb (1.0), -50.0) << what;
        }
    }
}
