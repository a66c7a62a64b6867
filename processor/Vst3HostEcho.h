#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Steinberg
{
class FUnknown;
namespace Vst
{
    class IComponentHandler;
}
}

// Tells a VST3 host of parameter values directly, through the component
// handler the host gave the plug-in.
//
// The framework's VST3 client passes a parameter change on to the host only
// when it is made on the framework's message thread; from any other thread it
// holds the change back until the next audio block, and even then JUCE's own
// hosting does not update its copy. On Linux, with no editor open, that
// message thread is a thread of the plug-in's own, so a program change the
// host makes from its thread would otherwise stay unseen by the host.
class Vst3HostEcho
{
public:
    Vst3HostEcho() = default;
    ~Vst3HostEcho();

    // The host's component handler (any interface of it), or nullptr.
    void setHandler (Steinberg::FUnknown* handler);

    // Tells the host each parameter's current value as an edit, when a
    // handler is known and the caller is not on the framework's message
    // thread (there the framework tells the host itself).
    void tellIfHeldBack (const juce::Array<juce::AudioProcessorParameter*>& changed);

private:
    Steinberg::Vst::IComponentHandler* handler = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Vst3HostEcho)
};
