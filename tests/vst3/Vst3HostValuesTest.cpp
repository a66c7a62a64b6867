// Host values of every kind sent to the built plug-in through the VST3 host
// side, which passes them on as they are (JUCE's hosting clamps nothing).
#include "HostRunner.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vst3test;

namespace
{
struct Excursion
{
    const char* sent;
    std::optional<const char*> sameAs;    // none: as if nothing had been sent
};

struct Parameter
{
    const char* id;
    const char* normal;    // the value it has before and returns to
    bool choice;
};

constexpr int rate = 48000, lead = 4800, away = 2400, back = 4800, step = away + back;

// One render in which each parameter in turn is sent each excursion's value
// (or, for `sane`, the value that should act the same), then set back to
// normal `away` samples later. Excursion k of parameter p starts at
// lead + (p * excursions + k) * step.
HostResult renderExcursions (const ScratchFolder& scratch, const juce::String& name, const char* mode,
                             const std::vector<Parameter>& parameters, const std::vector<Excursion>& excursions, bool sane)
{
    const auto in = scratch.file ("in.wav"), out = scratch.file (name + ".wav");
    const int count = (int) (parameters.size() * excursions.size());
    writeWav (in, testSignal (2, lead + count * step, rate), rate);
    juce::StringArray args { "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--block", "480",
                             "--mode", mode, "--param", "peak_reduct=0.6" };
    int at = lead;
    for (const auto& parameter : parameters)
        for (const auto& e : excursions)
        {
            std::optional<juce::String> value = juce::String (e.sent);
            if (sane)
                value = juce::String (e.sent) == "nan" && parameter.choice ? std::optional<juce::String> ("0")
                      : e.sameAs                                         ? std::optional<juce::String> (*e.sameAs)
                                                                         : std::nullopt;
            if (value)
                args.addArray ({ "--change", juce::String (at) + ":" + parameter.id + "=" + *value });
            args.addArray ({ "--change", juce::String (at + away) + ":" + parameter.id + "=" + parameter.normal });
            at += step;
        }
    return runHost ("render", args);
}
} // namespace

// A choice takes NaN as its first entry; any other NaN keeps the last good
// value; infinities and values outside 0..1 act as the range end. The output is
// finite, bounded and, sample for sample, what the sane values give.
TEST (Vst3HostValues, EveryParameterSurvivesEveryValueAndComesBack)
{
    ScratchFolder scratch;
    const std::vector<Excursion> excursions { { "nan", std::nullopt }, { "inf", "1" }, { "-inf", "0" }, { "2", "1" }, { "-1", "0" } };
    for (const char* mode : { "om", "zl" })
    {
        const std::vector<Parameter> parameters { { "peak_reduct", "0.6", false },  { "gain", "0.321868896484375", false },
                                                  { "comp_limit", "0", true },      { "meter", "0.5", true },
                                                  { "power", "1", false },          { "master_bypass", "0", false },
                                                  { "latency_mode", juce::String (mode) == "om" ? "0" : "1", true },
                                                  { "mix", "1", false } };
        const auto hostile = renderExcursions (scratch, "hostile", mode, parameters, excursions, false);
        ASSERT_EQ (hostile.exitCode, 0) << mode << ": " << hostile.output;
        const auto sane = renderExcursions (scratch, "sane", mode, parameters, excursions, true);
        ASSERT_EQ (sane.exitCode, 0) << mode << ": " << sane.output;

        const auto a = readWav (scratch.file ("hostile.wav")), b = readWav (scratch.file ("sane.wav"));
        ASSERT_EQ (a.getNumSamples(), b.getNumSamples()) << mode;
        ASSERT_EQ (a.getNumSamples(), lead + (int) (parameters.size() * excursions.size()) * step) << mode;
        const auto where = [&] (int i)
        {
            const auto k = (size_t) (std::max (0, i - lead) / step);
            return juce::String (mode) + ", " + parameters[k / excursions.size()].id + " = "
                 + excursions[k % excursions.size()].sent + ", sample " + juce::String (i);
        };
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                const float s = a.getSample (c, i);
                ASSERT_TRUE (std::isfinite (s) && std::abs (s) < 4.0f) << where (i) << ": " << s;
                ASSERT_EQ (s, b.getSample (c, i)) << where (i);
            }
    }
}
