/*
 * Runs a bundle through a list of steps in the order of the arguments, so that state, parameter
 * and program changes can be interleaved with processed blocks, then prints the final parameters
 * as JSON. One plug-in instance serves the whole run, so each step starts from what the earlier
 * ones left. Messages are pumped after a step before the next begins, and a step that reports a
 * failure ends the run.
 */
#include "Commands.h"
#include "PluginSession.h"

#include <iostream>
#include <thread>

namespace
{
void processOneBlock (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, 256);
    // A new AudioBuffer's samples are undefined, so clearing is what makes this a block of
    // silence.
    buffer.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
}
} // namespace

int runSteps (const juce::File& bundle, const juce::ArgumentList& args)
{
    juce::String error;
    auto session = PluginSession::load (bundle, error);
    if (session == nullptr)
        return fail (error);
    auto& plugin = session->plugin();
    plugin.setPlayConfigDetails (2, 2, 48000.0, 256);
    plugin.prepareToPlay (48000.0, 256);

    // An option that takes a value advances i itself: with "--set a=1 --process" at 2 to 4, the
    // set step consumes 3 and the loop goes on at 4.
    for (int i = 2; i < args.size(); ++i)
    {
        const auto option = args[i].text;
        // Empty when the option is the last argument; "--set" then fails for want of a "=".
        const auto value = i + 1 < args.size() ? args[i + 1].text : juce::String();

        if (option == "--process")
        {
            processOneBlock (plugin);
        }
        else if (option == "--set")
        {
            ++i;
            if (! value.containsChar ('='))
                return fail ("--set needs <id>=<value>, got: " + value);
            // Splits at the first "=" alone, so "a=b=c" sets "a" to "b=c"; the identifier is
            // trimmed, the value is not.
            if (! session->setParameter (value.upToFirstOccurrenceOf ("=", false, false).trim(),
                                         value.fromFirstOccurrenceOf ("=", false, false), error))
                return fail (error);
        }
        else if (option == "--load" || option == "--save")
        {
            ++i;
            juce::MemoryBlock chunk;
            if (option == "--load")
            {
                if (! fileArgument (value).loadFileAsData (chunk))
                    return fail ("cannot read " + value);
                plugin.setStateInformation (chunk.getData(), (int) chunk.getSize());
            }
            else
            {
                plugin.getStateInformation (chunk);
                if (! fileArgument (value).replaceWithData (chunk.getData(), chunk.getSize()))
                    return fail ("cannot write " + value);
            }
        }
        else if (option == "--program")
        {
            ++i;
            plugin.setCurrentProgram (value.getIntValue());
        }
        else if (option == "--program-elsewhere")
        {
            // The same program change, made from a thread of the host's other
            // than its message thread.
            ++i;
            // Joined at once, so the captured reference stays valid for the thread's whole life.
            std::thread ([&plugin, program = value.getIntValue()] { plugin.setCurrentProgram (program); }).join();
            // JUCE's hosting hands a change made off its message thread to the
            // plug-in on a timer; give that time to run before the next step.
            PluginSession::pumpMessages (250);
        }
        else
        {
            return fail ("unknown step: " + option);
        }

        PluginSession::pumpMessages (30);
    }

    plugin.releaseResources();
    std::cout << juce::JSON::toString (describeParameters (plugin)) << std::endl;
    return 0;
}
