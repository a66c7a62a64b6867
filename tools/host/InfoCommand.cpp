/*
 * Gathers what a host can learn about the plug-in without rendering audio and prints it as one
 * JSON object. runInfo loads a session, copies the description and the instance's properties, and
 * lets three helpers build the nested parts for parameters, channel layouts and latencies. The
 * latency part prepares the plug-in and switches its mode, so it comes after the facts that are
 * read from the instance as loaded.
 */
#include "Commands.h"
#include "PluginSession.h"

namespace
{
juce::var parameterToVar (juce::AudioPluginInstance& plugin, juce::AudioProcessorParameter& p,
                          const juce::StringArray& valueProbes, const juce::StringArray& textProbes)
{
    // DynamicObject is reference-counted: the var made on return, or by setProperty for the nested
    // objects, takes over the raw pointer, so nothing is deleted by hand.
    auto* object = new juce::DynamicObject();
    // Only hosted parameters carry an identifier; for another kind the id stays an empty string.
    auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&p);
    object->setProperty ("index", p.getParameterIndex());
    object->setProperty ("id", hosted != nullptr ? hosted->getParameterID() : juce::String());
    object->setProperty ("name", p.getName (256));
    object->setProperty ("label", p.getLabel());
    object->setProperty ("default", p.getDefaultValue());
    object->setProperty ("defaultText", p.getText (p.getDefaultValue(), 256));
    object->setProperty ("numSteps", p.getNumSteps());
    object->setProperty ("discrete", p.isDiscrete());
    object->setProperty ("boolean", p.isBoolean());
    object->setProperty ("automatable", p.isAutomatable());
    // Compares addresses, so the flag is false for every parameter when the plug-in offers no
    // bypass parameter.
    object->setProperty ("bypass", plugin.getBypassParameter() == &p);

    auto* texts = new juce::DynamicObject();
    // The key is the probe as typed while the number is parsed from it, so "0.5" and "0.50" give
    // two entries with the same text. No parameter is changed here.
    for (const auto& probe : valueProbes)
        texts->setProperty (probe, p.getText (probe.getFloatValue(), 256));
    object->setProperty ("texts", texts);

    auto* values = new juce::DynamicObject();
    for (const auto& probe : textProbes)
        values->setProperty (probe, p.getValueForText (probe));
    object->setProperty ("valuesForTexts", values);
    return object;
}

juce::var layoutsToVar (juce::AudioPluginInstance& plugin)
{
    using Set = juce::AudioChannelSet;
    const struct
    {
        const char* name;
        Set in, out;
    } cases[] = {
        { "mono", Set::mono(), Set::mono() },           { "stereo", Set::stereo(), Set::stereo() },
        { "mono>stereo", Set::mono(), Set::stereo() },  { "stereo>mono", Set::stereo(), Set::mono() },
        { "quad", Set::quadraphonic(), Set::quadraphonic() }, { "5.1", Set::create5point1(), Set::create5point1() },
    };
    auto* object = new juce::DynamicObject();
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // This only asks whether the layout would be accepted; the instance keeps its current one.
        object->setProperty (c.name, plugin.checkBusesLayoutSupported (layout));
    }
    return object;
}

juce::var latenciesToVar (PluginSession& session, const juce::Array<double>& rates)
{
    auto& plugin = session.plugin();
    auto* object = new juce::DynamicObject();
    // Has to be read before the first prepareToPlay below, since preparing may change the latency.
    object->setProperty ("unprepared", session.latencyReportedByComponent());

    for (double rate : rates)
    {
        // Each rate gets its own prepare and release. Between them the messages are pumped and the
        // latency settled, because getLatencySamples returns the host's copy, which could still
        // hold the previous rate's figure.
        plugin.prepareToPlay (rate, 512);
        PluginSession::pumpMessages (30);
        session.settleLatency();
        object->setProperty (juce::String (juce::roundToInt (rate)), plugin.getLatencySamples());
        plugin.releaseResources();
    }

    // The mode switch must reach the host while the plug-in is prepared.
    plugin.prepareToPlay (48000.0, 512);
    juce::String error;
    // If the parameter cannot be found, both entries are left out and the rest of the report is
    // still printed.
    if (session.setParameter ("latency_mode", "1", error))
    {
        PluginSession::pumpMessages (120);
        session.settleLatency();
        object->setProperty ("zeroLatency", plugin.getLatencySamples());
        // Going back to "0" shows that the latency returns as well, and leaves the instance in
        // that mode.
        session.setParameter ("latency_mode", "0", error);
        PluginSession::pumpMessages (120);
        session.settleLatency();
        object->setProperty ("backToOriginalMatch", plugin.getLatencySamples());
    }
    plugin.releaseResources();
    return object;
}
} // namespace

int runInfo (const juce::File& bundle, const juce::ArgumentList& args)
{
    juce::String error;
    auto session = PluginSession::load (bundle, error);
    if (session == nullptr)
        return fail (error);

    auto& plugin = session->plugin();
    const auto& d = session->description();

    auto valueProbes = valuesOf (args, "--probe");
    // The default probes cover both ends and the quarters of the normalised range. Without --parse
    // there are no text probes, and valuesForTexts is an empty object.
    if (valueProbes.isEmpty())
        valueProbes = { "0", "0.25", "0.5", "0.75", "1" };
    const auto textProbes = valuesOf (args, "--parse");

    auto* info = new juce::DynamicObject();
    info->setProperty ("name", d.name);
    info->setProperty ("vendor", d.manufacturerName);
    info->setProperty ("version", d.version);
    info->setProperty ("category", d.category);
    info->setProperty ("format", d.pluginFormatName);
    info->setProperty ("isInstrument", d.isInstrument);
    info->setProperty ("inputChannels", plugin.getTotalNumInputChannels());
    info->setProperty ("outputChannels", plugin.getTotalNumOutputChannels());
    info->setProperty ("acceptsMidi", plugin.acceptsMidi());
    info->setProperty ("producesMidi", plugin.producesMidi());
    info->setProperty ("tailSeconds", plugin.getTailLengthSeconds());
    info->setProperty ("layouts", layoutsToVar (plugin));

    juce::Array<juce::var> parameters;
    for (auto* p : plugin.getParameters())
        parameters.add (parameterToVar (plugin, *p, valueProbes, textProbes));
    info->setProperty ("parameters", parameters);

    juce::Array<juce::var> programs;
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        programs.add (plugin.getProgramName (i));
    info->setProperty ("programs", programs);
    info->setProperty ("currentProgram", plugin.getCurrentProgram());

    // The rates become keys rounded to whole numbers, such as "44100".
    info->setProperty ("latency", latenciesToVar (*session, { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 }));

    // Wrapping info in a var gives the top object an owner, which frees the whole tree after
    // printing.
    std::cout << juce::JSON::toString (juce::var (info)) << std::endl;
    return 0;
}
