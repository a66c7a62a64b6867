/*
 * Renders one WAV file through the plug-in with settings from the command line and reports the
 * levels as JSON. runRender checks the paths, the audio, the rate and the block size before it
 * loads the plug-in. Then it applies mode, bypass and parameters, turns the timed changes into a
 * list and hands that to renderThrough. The changes point at parameters of the loaded instance, so
 * the session must live until the render is done.
 */
#include "Commands.h"
#include "Render.h"

#include <limits>

namespace
{
// A normalised value as a host may send it: any number, "nan", "inf" or "-inf".
bool parseHostValue (const juce::String& text, float& value)
{
    // Lower case lets "NaN" and "1E-3" through the tests below. Nothing is clamped, so "1.5" stays
    // 1.5.
    const auto t = text.trim().toLowerCase();
    if (t == "nan")
        value = std::numeric_limits<float>::quiet_NaN();
    else if (t == "inf" || t == "+inf" || t == "-inf")
        value = (t == "-inf" ? -1.0f : 1.0f) * std::numeric_limits<float>::infinity();
    else if (t.isNotEmpty() && t.containsOnly ("0123456789.-+e"))
        value = t.getFloatValue();
    else
        return false;
    return true;
}

// The sample of a "<sample>:<id>=<value>" change and the "<id>=<value>" after it.
bool splitChange (const juce::String& text, int& sample, juce::String& setting)
{
    const auto at = text.upToFirstOccurrenceOf (":", false, false).trim();
    setting = text.fromFirstOccurrenceOf (":", false, false);
    // "48000:gain=0.5" gives sample 48000 and setting "gain=0.5". Both outputs are written even
    // for malformed text, so they count only when the result is true.
    sample = at.getIntValue();
    // Nine digits at most keep the number within an int, and allowing digits only rules out a
    // negative sample.
    return text.containsChar (':') && setting.containsChar ('=') && at.isNotEmpty() && at.length() <= 9
           && at.containsOnly ("0123456789");
}

// Every --at <sample>:<id>=<value> (set as --param sets it, from that sample on)
// and --change <sample>:<id>=<value> (a normalised value sent as it is).
bool parseChanges (PluginSession& session, const juce::ArgumentList& args, std::vector<ParameterChange>& changes,
                   juce::String& error)
{
    // The --at changes enter the list before the --change ones. As renderThrough sorts stably, a
    // --change at the same sample is sent after them, whatever the order on the command line.
    for (const auto& text : valuesOf (args, "--at"))
    {
        ParameterChange change;
        juce::String setting;
        if (! splitChange (text, change.sample, setting))
        {
            error = "--at needs <sample>:<id>=<value>, got: " + text;
            return false;
        }
        // Text is converted to a clamped value now, but nothing is set until the render reaches
        // the sample.
        change.parameter = session.parseSetting (setting.upToFirstOccurrenceOf ("=", false, false).trim(),
                                                 setting.fromFirstOccurrenceOf ("=", false, false), change.value, error);
        if (change.parameter == nullptr)
            return false;
        changes.push_back (change);
    }
    for (const auto& text : valuesOf (args, "--change"))
    {
        ParameterChange change;
        juce::String setting;
        const bool wellFormed = splitChange (text, change.sample, setting);
        // The lookup also runs on malformed text; its result is used only together with
        // wellFormed.
        change.parameter = session.findParameter (setting.upToFirstOccurrenceOf ("=", false, false).trim());
        if (! wellFormed || change.parameter == nullptr
            || ! parseHostValue (setting.fromFirstOccurrenceOf ("=", false, false), change.value))
        {
            error = "--change needs <sample>:<id>=<value> with a known parameter, got: " + text;
            return false;
        }
        changes.push_back (change);
    }
    return true;
}
} // namespace

int runRender (const juce::File& bundle, const juce::ArgumentList& args)
{
    const auto inPath = valueOf (args, "--in");
    const auto outPath = valueOf (args, "--out");
    if (inPath.isEmpty() || outPath.isEmpty())
        return fail ("render needs --in <file.wav> and --out <file.wav>");

    juce::String error;
    juce::AudioBuffer<float> input;
    double fileRate = 0.0;
    if (! readWav (fileArgument (inPath), input, fileRate, error))
        return fail (error);

    // The audio is not resampled. A one-second file of 44100 samples run with --rate 48000 is
    // processed and written as 44100 samples at 48000 Hz, which last about 0.92 s.
    const double rate = valueOf (args, "--rate", juce::String (fileRate)).getDoubleValue();
    const int block = valueOf (args, "--block", "512").getIntValue();
    // Text that is not a number reads as 0, so this check turns it away too.
    if (rate < 1000.0 || rate > 768000.0)
        return fail ("--rate must be between 1000 and 768000 Hz");
    if (block < 1 || block > 65536)
        return fail ("--block must be between 1 and 65536 samples");

    auto session = PluginSession::load (bundle, error);
    if (session == nullptr)
        return fail (error);

    const auto mode = valueOf (args, "--mode");
    if (mode.isNotEmpty() && mode != "om" && mode != "zl")
        return fail ("--mode must be om or zl");
    // Without --mode the plug-in keeps the mode it loaded with. A --param for latency_mode is
    // applied later and overrides this one.
    if (mode.isNotEmpty() && ! session->setParameter ("latency_mode", mode == "zl" ? "1" : "0", error))
        return fail (error);
    if (args.containsOption ("--bypass"))
    {
        auto* bypass = session->plugin().getBypassParameter();
        if (bypass == nullptr)
            return fail ("the plug-in has no bypass parameter");
        bypass->setValueNotifyingHost (1.0f);
    }
    // The pump at the end of applyParameters also carries the mode and bypass set above, even when
    // there is no --param.
    if (! applyParameters (*session, args, error))
        return fail (error);

    std::vector<ParameterChange> changes;
    if (! parseChanges (*session, args, changes, error))
        return fail (error);

    juce::AudioBuffer<float> output;
    // The changes go in after the settings above, which therefore hold from sample 0 until a
    // change replaces them.
    if (! renderThrough (*session, input, rate, block, output, error, changes))
        return fail (error);
    if (! writeWav (fileArgument (outPath), output, rate, error))
        return fail (error);

    auto* result = new juce::DynamicObject();
    result->setProperty ("rate", rate);
    result->setProperty ("block", block);
    result->setProperty ("channels", input.getNumChannels());
    result->setProperty ("samples", input.getNumSamples());
    // Read after the render, when renderThrough has prepared the plug-in at the chosen rate and
    // waited for the host's figure to settle.
    result->setProperty ("latency", session->plugin().getLatencySamples());
    result->setProperty ("input", levelsToVar (measureLevels (input)));
    // Covers the whole output, including the delayed start, so it is not aligned with the input
    // figures.
    result->setProperty ("output", levelsToVar (measureLevels (output)));
    std::cout << juce::JSON::toString (juce::var (result)) << std::endl;
    return 0;
}
