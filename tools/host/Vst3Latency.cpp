// Asks the plug-in's VST3 audio processor for its latency directly: JUCE's
// hosted instance only learns the value when it prepares or is told of a change.
#include "PluginSession.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

int PluginSession::latencyReportedByComponent()
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    instance->getExtensions (visitor);
    if (visitor.component == nullptr)
        return -1;

    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    if (visitor.component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &processor) != Steinberg::kResultOk
        || processor == nullptr)
        return -1;
    const int latency = (int) processor->getLatencySamples();
    processor->release();
    return latency;
}
