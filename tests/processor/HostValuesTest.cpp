// Values a host may send for any parameter, sane or not, as the VST3 client
// passes them on (setValueNotifyingHost with the host's float).
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace qxtest;
namespace ids = ParameterIds;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

const char* const allParameters[] = { ids::peakReduct, ids::gain,        ids::compLimit, ids::meter,
                                      ids::power,      ids::masterBypass, ids::latencyMode, ids::mix };

struct Run
{
    Signal out;
    std::vector<float> needles;    // after every block
};

// 0.6 s at 48 kHz in blocks of 480; before block `from` the parameter is set to
// `value` and before block `until` it returns to what it was.
Run runWithExcursion (bool zeroLatency, const char* id, std::optional<float> value)
{
    auto p = makeProcessor (48000);
    setParameter (*p, ids::latencyMode, zeroLatency ? 1.0f : 0.0f);
    setParameter (*p, ids::peakReduct, 0.6f);    // working well into the reduction
    auto* parameter = p->parameters.getParameter (id);
    const float normal = parameter->getValue();

    constexpr int block = 480, from = 20, until = 30, blocks = 60;
    Run run;
    run.out = testSignal (2, block * blocks);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        if (b == from && value)
            parameter->setValueNotifyingHost (*value);
        if (b == until)
            parameter->setValueNotifyingHost (normal);
        float* channels[] = { run.out[0].data() + b * block, run.out[1].data() + b * block };
        juce::AudioBuffer<float> buffer (channels, 2, block);
        p->processBlock (buffer, midi);
        run.needles.push_back (p->needlePosition.load());
    }
    return run;
}
} // namespace

// The framework turns an infinity into the end of the range it points to and
// clamps a finite value outside 0..1; a choice takes NaN as its first entry.
// Any other NaN keeps the last good value. So each run must equal, sample for
// sample, a run that sent the sane value instead.
TEST (HostValues, EveryParameterSurvivesEveryValueAndComesBack)
{
    const struct
    {
        float sent;
        std::optional<float> sameAs;    // none: as if nothing had been sent
    } values[] = { { notANumber, std::nullopt }, { inf, 1.0f }, { -inf, 0.0f }, { 2.0f, 1.0f }, { -1.0f, 0.0f } };
    const juce::StringArray choices { ids::compLimit, ids::meter, ids::latencyMode };

    for (bool zeroLatency : { false, true })
        for (const char* id : allParameters)
            for (auto v : values)
            {
                if (std::isnan (v.sent) && choices.contains (id))
                    v.sameAs = 0.0f;
                const auto what = juce::String (id) + " = " + juce::String (v.sent) + (zeroLatency ? ", zero latency" : ", original match");
                const auto hostile = runWithExcursion (zeroLatency, id, v.sent);
                const auto sane = runWithExcursion (zeroLatency, id, v.sameAs);

                for (int c = 0; c < 2; ++c)
                    for (size_t i = 0; i < hostile.out[0].size(); ++i)
                    {
                        const float s = hostile.out[(size_t) c][i];
                        ASSERT_TRUE (std::isfinite (s) && std::abs (s) < 4.0f) << what << " sample " << i << ": " << s;
                        ASSERT_EQ (s, sane.out[(size_t) c][i]) << what << " sample " << i;
                    }
                for (size_t b = 0; b < hostile.needles.size(); ++b)
                {
                    ASSERT_TRUE (hostile.needles[b] >= 0.0f && hostile.needles[b] <= 1.0f) << what << " block " << b;
                    ASSERT_EQ (hostile.needles[b], sane.needles[b]) << what << " block " << b;
                }
            }
}

// The reported latency follows the mode the audio path takes, whatever was sent.
TEST (HostValues, ModeValuesAndTheReportedLatency)
{
    const struct
    {
        float sent;
        bool zeroLatencyAfter;
    } cases[] = { { notANumber, false }, { 2.0f, true }, { inf, true }, { -1.0f, false }, { -inf, false } };
    for (const auto& c : cases)
    {
        auto p = makeProcessor (48000);
        setParameter (*p, ids::latencyMode, 1.0f);
        run (*p, testSignal (2, 64), 64);
        setParameter (*p, ids::latencyMode, c.sent);
        run (*p, testSignal (2, 64), 64);
        EXPECT_EQ (p->zeroLatencyActive.load(), c.zeroLatencyAfter) << c.sent;
        EXPECT_EQ (p->getLatencySamples(), c.zeroLatencyAfter ? 0 : 87) << c.sent;
    }
}
