/*
 * Loads a plug-in bundle into a session, optionally restores a state chunk from disk, applies the
 * parameters given in the arguments, optionally writes the resulting state out, and prints the
 * parameters as JSON. The order matters: parameters are applied after the load, so they override
 * the chunk, and both the saved state and the printout reflect the two.
 */
#include "Commands.h"
#include "PluginSession.h"

int runState (const juce::File& bundle, const juce::ArgumentList& args)
{
    juce::String error;
    auto session = PluginSession::load (bundle, error);
    if (session == nullptr)
        return fail (error);
    auto& plugin = session->plugin();

    const auto loadPath = valueOf (args, "--load");
    if (loadPath.isNotEmpty())
    {
        juce::MemoryBlock chunk;
        if (! fileArgument (loadPath).loadFileAsData (chunk))
            return fail ("cannot read " + loadPath);
        plugin.setStateInformation (chunk.getData(), (int) chunk.getSize());
        // Gives work the plug-in posts to the message thread during the restore a chance to run
        // before parameters are set on top of it.
        PluginSession::pumpMessages (30);
    }

    if (! applyParameters (*session, args, error))
        return fail (error);

    const auto savePath = valueOf (args, "--save");
    if (savePath.isNotEmpty())
    {
        juce::MemoryBlock chunk;
        plugin.getStateInformation (chunk);
        if (! fileArgument (savePath).replaceWithData (chunk.getData(), chunk.getSize()))
            return fail ("cannot write " + savePath);
    }

    std::cout << juce::JSON::toString (describeParameters (plugin)) << std::endl;
    return 0;
}

juce::var describeParameters (juce::AudioPluginInstance& plugin)
{
    auto* result = new juce::DynamicObject();
    juce::Array<juce::var> parameters;
    for (auto* p : plugin.getParameters())
    {
        // Stored in the array as a juce::var, which holds a counted reference, so nothing here
        // deletes it.
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("name", p->getName (256));
        entry->setProperty ("value", p->getValue());
        entry->setProperty ("text", p->getCurrentValueAsText());
        parameters.add (entry);
    }
    result->setProperty ("parameters", parameters);
    result->setProperty ("currentProgram", plugin.getCurrentProgram());
    return juce::var (result);
}
