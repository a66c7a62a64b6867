/*
 * Holds one hosted VST3 instance. A session comes out of load only once the plug-in exists, so the
 * other methods use the instance without checking it. Parameter changes and window work need the
 * message loop, which pumpMessages runs for a bounded time on the message thread; the waiting
 * methods are built on it. After releaseBeforeEditor the instance is null, so no method that uses
 * it may follow.
 */
#include "PluginSession.h"

std::unique_ptr<PluginSession> PluginSession::load (const juce::File& bundle, juce::String& error)
{
    if (! bundle.exists())
    {
        error = "no such bundle: " + bundle.getFullPathName();
        return nullptr;
    }

    // For a folder named Foo.vst3, Windows ends up with Foo.vst3/Contents/x86_64-win/Foo.vst3; a
    // single-file bundle and the other platforms keep the path as given.
    auto module = bundle;
   #if JUCE_WINDOWS
    // JUCE's hosting on Windows loads the module inside a bundle folder, as
    // hosts there find it: Contents/x86_64-win/<bundle name>.
    if (bundle.isDirectory())
        module = bundle.getChildFile ("Contents/x86_64-win").getChildFile (bundle.getFileName());
   #endif

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, module.getFullPathName());
    if (found.isEmpty())
    {
        error = "no VST3 plug-in class in " + bundle.getFullPathName();
        return nullptr;
    }

    auto session = std::make_unique<PluginSession>();
    session->bundleFile = bundle;
    session->descriptionOfPlugin = *found.getFirst();
    session->instance = format.createInstanceFromDescription (session->descriptionOfPlugin, 48000.0, 512, error);
    if (session->instance == nullptr)
    {
        if (error.isEmpty())
            error = "the plug-in could not be instantiated";
        return nullptr;
    }
    return session;
}

juce::String PluginSession::vst3IdFor (const juce::String& stringId)
{
    // JUCE's VST3 client numbers parameters by the string id's hash, made positive.
    return juce::String ((juce::int32) (stringId.hashCode() & 0x7fffffff));
}

juce::AudioProcessorParameter* PluginSession::findParameter (const juce::String& key)
{
    const auto hashed = vst3IdFor (key);
    for (auto* parameter : instance->getParameters())
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        const auto id = hosted != nullptr ? hosted->getParameterID() : juce::String();
        // The tests run per parameter in list order, so an earlier parameter matched by name wins
        // over a later one matched by id. Only names ignore case.
        if (id == hashed || id == key || parameter->getName (256).equalsIgnoreCase (key))
            return parameter;
    }
    return nullptr;
}

juce::AudioProcessorParameter* PluginSession::parseSetting (const juce::String& key, const juce::String& value,
                                                            float& normalised, juce::String& error)
{
    auto* parameter = findParameter (key);
    if (parameter == nullptr)
    {
        error = "unknown parameter: " + key;
        return nullptr;
    }

    const auto trimmed = value.trim();
    // "0.5" counts as a number and is used as it stands, "12" is clamped to 1, while "12 dB" holds
    // characters outside the set and goes to the plug-in's text conversion.
    const bool numeric = trimmed.isNotEmpty() && trimmed.containsOnly ("0123456789.-+eE");
    normalised = juce::jlimit (0.0f, 1.0f, numeric ? trimmed.getFloatValue() : parameter->getValueForText (trimmed));
    return parameter;
}

bool PluginSession::setParameter (const juce::String& key, const juce::String& value, juce::String& error)
{
    float normalised = 0.0f;
    auto* parameter = parseSetting (key, value, normalised, error);
    if (parameter == nullptr)
        return false;
    parameter->setValueNotifyingHost (normalised);
    return true;
}

void PluginSession::pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool PluginSession::pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // Tested before the clock, so a condition that already holds succeeds even with a timeout of
    // 0.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        pumpMessages (20);
    }
    pumpMessages (100);
    return true;
}

void PluginSession::settleLatency (int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // An unknown latency of -1 does not match an ordinary one, so the loop then runs to the
    // deadline. Giving up is silent.
    while (instance->getLatencySamples() != latencyReportedByComponent() && juce::Time::getMillisecondCounter() < deadline)
        pumpMessages (10);
}

std::unique_ptr<juce::AudioProcessorEditor> PluginSession::openEditor (juce::String& error, juce::Point<int> position)
{
    if (! instance->hasEditor())
    {
        error = "the plug-in has no editor";
        return nullptr;
    }
    // JUCE returns the editor that is already open if there is one, so the previous one must be
    // gone before another call, or two owners would hold it.
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    if (editor == nullptr)
    {
        error = "the plug-in made no editor";
        return nullptr;
    }
    editor->setTopLeftPosition (position);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    pumpMessages (400);
    return editor;
}

void PluginSession::releaseBeforeEditor (std::unique_ptr<juce::AudioProcessorEditor> editor, int pumpMs)
{
    // A second instance keeps the module loaded, as a DAW's other tracks do:
    // the editor's view is code of the module.
    juce::String error;
    const auto keeper = load (bundleFile, error);

    // JUCE's hosting assumes the editor goes first: its editor window tells its
    // instance when it is deleted. So the instance is destroyed, which releases
    // the plug-in, but its storage is kept until the window is gone.
    instance->editorBeingDeleted (editor.get());
    auto* released = instance.release();
    // The cast yields the start of the complete object, the address operator delete needs, and has
    // to come before the destructor because it reads the object's run-time type.
    void* storage = dynamic_cast<void*> (released);
    released->~AudioPluginInstance();

    pumpMessages (pumpMs);
    editor.reset();
    pumpMessages (100);
    ::operator delete (storage);
}
