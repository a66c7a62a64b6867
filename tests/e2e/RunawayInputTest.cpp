// A runaway source upstream (an unstable plug-in, a feedback loop, a damaged
// file) can hand the plug-in a few absurdly large but finite samples. Each mode
// must meet them as any very loud input and let go of them once they have
// passed: a burst on the left channel, silence, then a 1 kHz tone on both
// channels. The silence settles below -60 dBFS within 0.75 s (the DC blockers
// of both modes ring out from a burst at the +40 dBFS input ceiling for up to
// 0.56 s), and five seconds after the burst each channel is as loud as in an
// instance that never saw it, with no DC of its own; nothing that comes out
// is not finite.
#include "Checks.h"

#include <cfloat>
#include <limits>

using namespace e2e;

namespace
{
// The signal, in seconds: the burst starts at burstStart (one sample, or
// 100 ms of a 1 kHz sine from phase 0), the tone at toneStart, and the
// measurements are made settleTime and 5 s after the burst's end.
constexpr double burstStart = 0.05, sineBurstLength = 0.1, toneStart = 1.05, settleTime = 0.75;
constexpr double measureAfter = 5.0, measureLength = 0.1;
constexpr float toneLevel = 0.1f;

struct Burst
{
    bool oneSample;
    double amplitude;
};

struct Layout
{
    explicit Layout (double r, int latencySamples) : rate (r), latency (latencySamples) {}
    int at (double seconds) const { return (int) std::lround (seconds * rate); }
    int burstEnd (const Burst& b) const { return at (burstStart) + (b.oneSample ? 1 : at (sineBurstLength)); }
    int total() const { return at (burstStart + sineBurstLength + measureAfter + measureLength) + latency; }

    Channels tone (int channels) const
    {
        auto s = silence (channels, total());
        for (auto& ch : s)
            for (int i = at (toneStart); i < total(); ++i)
                ch[(size_t) i] = toneLevel * (float) std::sin (2 * juce::MathConstants<double>::pi * 1000.0 * (i - at (toneStart)) / rate);
        return s;
    }

    Channels withBurst (const Burst& b, int channels) const
    {
        auto s = tone (channels);
        for (int i = at (burstStart); i < burstEnd (b); ++i)
        {
            const double phase = 2 * juce::MathConstants<double>::pi * 1000.0 * (i - at (burstStart)) / rate;
            s[0][(size_t) i] = (float) std::clamp (b.oneSample ? b.amplitude : b.amplitude * std::sin (phase), -(double) FLT_MAX, (double) FLT_MAX);
        }
        return s;
    }

    double rate;
    int latency;
};

// Of one channel from sample `from` to `to`.
struct Stretch
{
    const std::vector<float>& x;
    int from, to;

    double mean() const
    {
        double sum = 0;
        for (int i = from; i < to; ++i)
            sum += x[(size_t) i];
        return sum / (to - from);
    }
    double levelDb() const
    {
        double sum = 0;
        for (int i = from; i < to; ++i)
            sum += (double) x[(size_t) i] * x[(size_t) i];
        return 10 * std::log10 (sum / (to - from) + 1e-30);
    }
    float peak() const
    {
        float p = 0;
        for (int i = from; i < to; ++i)
            p = std::max (p, std::abs (x[(size_t) i]));
        return p;
    }
};

// One kind of burst at several amplitudes, in one mode, rate and layout.
struct Table
{
    float mode;
    double rate;
    int channels;
    bool oneSample;
    std::vector<double> amplitudes;
};

void PrintTo (const Table& t, std::ostream* os)
{
    *os << (t.mode == zeroLatency ? "Zero Latency" : "Original Match") << ", " << t.rate << " Hz, " << t.channels << " ch, "
        << (t.oneSample ? "one sample" : "100 ms of a sine");
}

class RunawayInput : public ::testing::TestWithParam<Table>
{
};
} // namespace

TEST_P (RunawayInput, AHugeBurstOnOneChannelLeavesNothingBehind)
{
    const auto& t = GetParam();
    const Layout layout (t.rate, t.mode == zeroLatency ? 0 : expectedLatency (t.rate));
    const auto fresh = [&]
    {
        auto rig = std::make_unique<Rig> (hereLoad, t.rate, t.channels);
        rig->set ("Processing Mode", t.mode);
        rig->plugin->reset();
        return rig;
    };
    const auto reference = fresh()->run (layout.tone (t.channels), 512);

    for (double amplitude : t.amplitudes)
    {
        const Burst burst { t.oneSample, amplitude };
        const auto what = ::testing::Message() << (burst.oneSample ? "one sample of " : "100 ms of a sine at ") << amplitude;
        const auto out = fresh()->run (layout.withBurst (burst, t.channels), 512);
        ASSERT_TRUE (isSane (out, 100.0f)) << what;

        // The burst's end and the measurements as they leave the plug-in.
        const int end = layout.burstEnd (burst) + layout.latency;
        const int quietFrom = end + layout.at (settleTime), quietTo = layout.at (toneStart) + layout.latency;
        const int from = end + layout.at (measureAfter), to = from + layout.at (measureLength);
        for (int c = 0; c < t.channels; ++c)
        {
            const auto channel = ::testing::Message() << what << ", channel " << c;
            const auto& mine = out[(size_t) c];
            const auto& theirs = reference[(size_t) c];
            const Stretch quiet { mine, quietFrom, quietTo }, late { mine, from, to }, lateReference { theirs, from, to };
            EXPECT_LT (quiet.peak(), 1e-3f) << channel << ": no silence " << settleTime << " s after the burst";
            EXPECT_NEAR (late.levelDb(), lateReference.levelDb(), 0.5) << channel << ": level 5 s after the burst";
            // The clean instance has a little DC of its own ("Original Match"
            // saturates asymmetrically: -77 dBFS here); the burst must add none.
            EXPECT_LT (std::abs (late.mean() - lateReference.mean()), 1e-4) << channel << ": DC 5 s after the burst";
        }
    }
}

namespace
{
const std::vector<double> everyAmplitude { 1e3, 1e6, 1e10, 1e15, 1e20, 1e30, FLT_MAX };

std::vector<Table> tables()
{
    std::vector<Table> list;
#if QX_E2E_BUNDLE
    // The built bundle: both modes at the lowest table rate, a few amplitudes.
    for (float mode : { originalMatch, zeroLatency })
        for (bool oneSample : { true, false })
            list.push_back ({ mode, 44100, 2, oneSample, { 1e3, 1e15, FLT_MAX } });
#else
    for (float mode : { originalMatch, zeroLatency })
    {
        for (double rate : { 44100.0, 96000.0, 192000.0 })
            for (bool oneSample : { true, false })
                list.push_back ({ mode, rate, 2, oneSample, everyAmplitude });
        list.push_back ({ mode, 48000, 1, true, { FLT_MAX } });
        list.push_back ({ mode, 48000, 1, false, { 1e20 } });
    }
#endif
    return list;
}

std::string tableName (const ::testing::TestParamInfo<Table>& info)
{
    const auto& t = info.param;
    return std::string (t.mode == zeroLatency ? "ZeroLatency" : "OriginalMatch") + std::to_string ((int) t.rate)
         + (t.channels == 1 ? "Mono" : "Stereo") + (t.oneSample ? "OneSample" : "SineBurst");
}
} // namespace

INSTANTIATE_TEST_SUITE_P (E2E, RunawayInput, ::testing::ValuesIn (tables()), tableName);

TEST_P (ByLoad, TheDryAndBypassedPathsPassHugeSamplesAtTheCeilingAndNonFiniteOnesAsSilence)
{
    // What the processed path gets, the dry path gets too: with Mix at 0 and
    // with Master Bypass on, the output is the input (delayed by the latency
    // in "Original Match") with every sample held within +-100 (+40 dBFS) and
    // every sample that is not finite as silence; all others pass bit for bit.
    const double rate = 48000;
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float in, out;
    } specials[] = { { FLT_MAX, 100.0f }, { -1e20f, -100.0f }, { 1e3f, 100.0f }, { 100.0f, 100.0f },
                     { std::nextafter (100.0f, inf), 100.0f }, { -100.0f, -100.0f }, { 99.99999f, 99.99999f },
                     { std::numeric_limits<float>::quiet_NaN(), 0.0f }, { inf, 0.0f }, { -inf, 0.0f } };
    auto input = sines (2, 4800, rate, 0.5f);
    auto expected = input;
    for (size_t k = 0; k < std::size (specials); ++k)
        for (size_t c = 0; c < 2; ++c)
        {
            const size_t at = 1000 + 97 * k + 13 * c;
            input[c][at] = specials[k].in;
            expected[c][at] = specials[k].out;
        }

    for (float mode : { originalMatch, zeroLatency })
        for (const char* path : { "Mix", "Master Bypass" })
        {
            const auto what = ::testing::Message() << "mode " << mode << ", " << path;
            Rig rig (GetParam(), rate, 2);
            rig.set ("Processing Mode", mode);
            rig.set (path, juce::String (path) == "Mix" ? 0.0f : 1.0f);
            rig.plugin->reset();
            const int delay = mode == zeroLatency ? 0 : rig.latency();
            EXPECT_TRUE (isDelayedCopy (rig.run (input, 480), expected, delay)) << what;
        }
}
