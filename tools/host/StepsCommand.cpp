#include "Commands.h"
#include "PluginSession.h"
#include "ScreenInput.h"

#include <iostream>
#include <thread>

namespace
{
void processOneBlock (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
}

// "<x>,<y>" as a point; false when it is not one.
bool parsePoint (const juce::String& text, juce::Point<float>& point)
{
    const auto parts = juce::StringArray::fromTokens (text, ",", "");
    if (parts.size() != 2 || ! parts[0].trim().containsOnly ("0123456789.") || ! parts[1].trim().containsOnly ("0123456789."))
        return false;
    point = { parts[0].getFloatValue(), parts[1].getFloatValue() };
    return true;
}

// A real click, then time for the plug-in to act on it and for the host to
// hear of what changed.
bool clickAndWait (juce::Point<int> screenPosition, juce::String& error)
{
    if (! ScreenInput::leftClick (screenPosition, error))
        return false;
    PluginSession::pumpMessages (300);
    return true;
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

    std::unique_ptr<juce::AudioProcessorEditor> editor;

    for (int i = 2; i < args.size(); ++i)
    {
        const auto option = args[i].text;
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
            std::thread ([&plugin, program = value.getIntValue()] { plugin.setCurrentProgram (program); }).join();
            // JUCE's hosting hands a change made off its message thread to the
            // plug-in on a timer; give that time to run before the next step.
            PluginSession::pumpMessages (250);
        }
        else if (option == "--open-editor")
        {
            // Placed apart from where the tests' other windows open.
            if (editor == nullptr && (editor = session->openEditor (error, { 1500, 1000 })) == nullptr)
                return fail (error);
        }
        else if (option == "--click")
        {
            // A point of the editor's 950-unit-wide logical space, scaled by
            // its width.
            ++i;
            juce::Point<float> point;
            if (editor == nullptr || ! parsePoint (value, point))
                return fail ("--click needs an open editor and <x>,<y>, got: " + value);
            const float scale = (float) editor->getWidth() / 950.0f;
            const auto target = editor->getScreenPosition() + (point * scale).roundToInt();
            // The plug-in's view is embedded one window below the host's: a
            // click before it is shown there would land in the host's window.
            auto* peer = editor->getPeer();
            if (! PluginSession::pumpUntil ([&] { return peer != nullptr && ScreenInput::windowLevelsAt (peer->getNativeHandle(), target) >= 2; }))
                return fail ("the plug-in's view never showed at " + value);
            if (! clickAndWait (target, error))
                return fail (error);
        }
        else if (option == "--click-window")
        {
            // A point in pixels inside another shown window, by its title.
            ++i;
            juce::Point<float> point;
            const auto title = value.upToLastOccurrenceOf ("=", false, false);
            if (! parsePoint (value.fromLastOccurrenceOf ("=", false, false), point))
                return fail ("--click-window needs <title>=<x>,<y>, got: " + value);
            std::optional<juce::Rectangle<int>> area;
            if (! PluginSession::pumpUntil ([&] { return (area = ScreenInput::findWindow (title)).has_value(); }))
                return fail ("no shown window titled " + title);
            if (! clickAndWait (area->getPosition() + point.roundToInt(), error))
                return fail (error);
        }
        else if (option == "--close-editor")
        {
            editor.reset();
        }
        else if (option == "--release-first")
        {
            if (editor == nullptr || i + 1 != args.size())
                return fail ("--release-first needs an open editor and must be the last step");
            session->releaseBeforeEditor (std::move (editor), 1000);
            std::cout << "{\"released\": true, \"editorClosedAfter\": true}" << std::endl;
            return 0;
        }
        else
        {
            return fail ("unknown step: " + option);
        }

        PluginSession::pumpMessages (30);
    }

    editor.reset();
    plugin.releaseResources();
    std::cout << juce::JSON::toString (describeParameters (plugin)) << std::endl;
    return 0;
}
