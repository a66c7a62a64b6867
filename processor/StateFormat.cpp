/*
 * Rebuilds a restored state by copying known properties and children into a new tree, so unknown
 * content is left behind without having to be recognised. keepDefinedParts makes the root and its
 * parameter entries, and passes the comparison to keptComparison, which builds its slots through
 * keptSlot. The restored tree is only read.
 */
#include "processor/StateFormat.h"
#include "editor/ParameterSnapshot.h"

namespace
{
const juce::Identifier paramType { "PARAM" };
const juce::Identifier comparisonType { "Comparison" };

void copyProperty (const juce::ValueTree& from, juce::ValueTree& to, const juce::Identifier& name)
{
    // An absent property stays absent, so a reader's own default still applies later.
    if (from.hasProperty (name))
        to.setProperty (name, from[name], nullptr);
}

juce::ValueTree keptSlot (const juce::ValueTree& slot)
{
    juce::ValueTree kept (slot.getType());
    copyProperty (slot, kept, "name");
    for (const char* id : snapshotParameterIds)
        copyProperty (slot, kept, id);
    return kept;
}

juce::ValueTree keptComparison (const juce::ValueTree& comparison)
{
    juce::ValueTree kept (comparisonType);
    copyProperty (comparison, kept, "active");
    for (const auto& slot : comparison)
        if ((slot.hasType ("A") || slot.hasType ("B")) && ! kept.getChildWithName (slot.getType()).isValid())
            kept.appendChild (keptSlot (slot), nullptr);
    return kept;
}
} // namespace

juce::ValueTree StateFormat::keepDefinedParts (const juce::ValueTree& restored, const juce::Identifier& rootType,
                                               const juce::StringArray& parameterIds)
{
    // The root takes the given type, so a restored root whose tag differs in case still ends up
    // with the exact one.
    juce::ValueTree kept (rootType);
    copyProperty (restored, kept, "presetName");
    copyProperty (restored, kept, "program");

    for (const auto& child : restored)
    {
        if (child.hasType (paramType))
        {
            const auto id = child["id"].toString();
            // Looking in the result makes the first entry win: values 0.2 and then 0.7 for one id
            // leave 0.2.
            if (! parameterIds.contains (id) || kept.getChildWithProperty ("id", id).isValid())
                continue;

            juce::ValueTree parameter (paramType);
            parameter.setProperty ("id", id, nullptr);
            copyProperty (child, parameter, "value");
            kept.appendChild (parameter, nullptr);
        }
        else if (child.hasType (comparisonType) && ! kept.getChildWithName (comparisonType).isValid())
        {
            kept.appendChild (keptComparison (child), nullptr);
        }
    }

    return kept;
}
