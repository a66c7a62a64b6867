#include "processor/FactoryPrograms.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterRestore.h"
#include "processor/Processor.h"
#include "processor/StateFormat.h"
#include "processor/XmlInput.h"

#include <cmath>

namespace
{
const juce::Identifier presetNameProperty { "presetName" };
const juce::Identifier programProperty { "program" };

juce::AudioProcessorListener::ChangeDetails nonParameterStateChange()
{
    return juce::AudioProcessorListener::ChangeDetails {}.withNonParameterStateChanged (true);
}
} // namespace

int Processor::getNumPrograms()
{
    return factoryProgramCount;
}

const juce::String Processor::getProgramName (int index)
{
    // The unsigned cast folds both range checks into one: -1 becomes 4294967295 and is refused
    // like an index past the end.
    if ((unsigned int) index >= (unsigned int) factoryProgramCount)
        return {};
    return factoryPrograms[index].name;
}

int Processor::getCurrentProgram()
{
    return programEdits.isEdited() ? -1 : currentProgram;
}

void Processor::setCurrentProgram (int index)
{
    if ((unsigned int) index >= (unsigned int) factoryProgramCount)
        return;

    currentProgram = index;
    const auto& program = factoryPrograms[index];
    // The name goes first so that parameter listeners already see it.
    parameters.state.setProperty (presetNameProperty, juce::String (program.name), nullptr);
    updateHostDisplay (nonParameterStateChange());

    namespace ids = ParameterIds;
    const std::pair<const char*, double> values[] = {
        { ids::peakReduct, program.peakReduct }, { ids::gain, program.gain }, { ids::compLimit, program.compLimit },
        { ids::meter, program.meter },           { ids::power, program.power },
    };
    juce::Array<juce::AudioProcessorParameter*> changed;
    for (const auto& [id, value] : values)
    {
        auto* parameter = parameters.getParameter (id);
        ParameterRestore::setInGesture (*parameter, (float) value);
        changed.add (parameter);
    }
    // A host that changes the program from a thread of its own would not see
    // the new values otherwise (see Vst3HostEcho).
    hostEcho.tellIfHeldBack (changed);
    programEdits.markChosen();
}

juce::String Processor::getPresetName() const
{
    // Until a name has been stored, the current program's name stands in for it.
    return parameters.state.getProperty (presetNameProperty, juce::String (factoryPrograms[currentProgram].name)).toString();
}

void Processor::setPresetName (const juce::String& name)
{
    parameters.state.setProperty (presetNameProperty, name, nullptr);
    if (name != factoryPrograms[currentProgram].name)
        programEdits.markEdited();
    updateHostDisplay (nonParameterStateChange());
}

void Processor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    // Set on the copy, this replaces the index that an earlier restore may have left in the tree,
    // which setCurrentProgram does not update.
    state.setProperty (programProperty, currentProgram, nullptr);
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    // A restore, taken or refused, counts as the session's program chosen: the
    // framework's VST3 controller sets the host's program parameter from
    // getCurrentProgram() right after it (setComponentState), and "no program"
    // would give that parameter a value outside 0..1. The next edit marks it
    // edited again.
    const juce::ScopeGuard restored { [this] { programEdits.markChosen(); } };

    const auto xml = XmlInput::parseStateChunk (data, sizeInBytes);
    if (xml == nullptr)
        return;
    // Older chunks may differ in the root's case; the tag test ignores it.
    if (! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return;

    const auto parsed = juce::ValueTree::fromXml (*xml);
    if (! parsed.isValid())
        return;
    juce::StringArray parameterIds;
    for (auto* parameter : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            parameterIds.add (withId->paramID);
    auto tree = StateFormat::keepDefinedParts (parsed, parameters.state.getType(), parameterIds);

    currentProgram = juce::jlimit (0, factoryProgramCount - 1, (int) tree.getProperty (programProperty, 0));

    if (! tree.getChildWithProperty ("id", ParameterIds::mix).isValid())
    {
        juce::ValueTree mix ("PARAM");
        mix.setProperty ("id", ParameterIds::mix, nullptr);
        mix.setProperty ("value", 1.0, nullptr);
        tree.appendChild (mix, nullptr);
    }

    // A value that is no number ("nan") would reach the audio as NaN: such a
    // parameter keeps its current value instead.
    for (auto child : tree)
    {
        if (! child.hasType ("PARAM") || ! child.hasProperty ("value"))
            continue;
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters.getParameter (child["id"].toString())))
            if (! std::isfinite ((double) child["value"]))
                child.setProperty ("value", parameter->convertFrom0to1 (parameter->getValue()), nullptr);
    }

    parameters.replaceState (tree);
    ParameterRestore::afterStateReplaced (parameters);
}
