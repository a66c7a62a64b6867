/*
 * Reports parameter values to a VST3 host as edits, through a component handler that setHandler
 * obtains and keeps a counted reference to. The destructor gives that reference up by setting a
 * null handler.
 */
#include "processor/Vst3HostEcho.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wzero-as-null-pointer-constant", "-Wextra-semi")
#include <pluginterfaces/vst/ivsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace
{
// The VST3 identifier the framework's client gives a parameter: the hash of
// its string identifier, made positive.
Steinberg::Vst::ParamID vst3IdOf (const juce::AudioProcessorParameter& parameter)
{
    const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter);
    const auto hash = (Steinberg::Vst::ParamID) (withId != nullptr ? withId->paramID.hashCode() : 0);
    // Clearing the top bit turns a hash of -1, 0xffffffff, into 0x7fffffff.
    return hash & 0x7fffffffu;
}
} // namespace

Vst3HostEcho::~Vst3HostEcho()
{
    setHandler (nullptr);
}

void Vst3HostEcho::setHandler (Steinberg::FUnknown* newHandler)
{
    Steinberg::Vst::IComponentHandler* found = nullptr;
    if (newHandler != nullptr
        && newHandler->queryInterface (Steinberg::Vst::IComponentHandler_iid, reinterpret_cast<void**> (&found)) != Steinberg::kResultOk)
        found = nullptr;

    // The new reference is already held here, so passing the same object again cannot drop its
    // last reference in between.
    if (handler != nullptr)
        handler->release();
    handler = found;
}

void Vst3HostEcho::tellIfHeldBack (const juce::Array<juce::AudioProcessorParameter*>& changed)
{
    if (handler == nullptr || juce::MessageManager::existsAndIsCurrentThread())
        return;

    for (auto* parameter : changed)
    {
        const auto id = vst3IdOf (*parameter);
        handler->beginEdit (id);
        // VST3 edits carry normalised values, which is what getValue() returns, so no conversion
        // is needed.
        handler->performEdit (id, (Steinberg::Vst::ParamValue) parameter->getValue());
        handler->endEdit (id);
    }
}
