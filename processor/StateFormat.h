#pragma once

#include <juce_data_structures/juce_data_structures.h>

// What a saved state holds, and nothing else: a restored chunk is rebuilt from
// these parts, so that whatever else it carries is not kept in the live state
// and written back, growing, with every save.
//
// Root (the state's type): "presetName", "program".
// "PARAM" children: "id" (a parameter of this plug-in, the first child per id)
// and "value".
// "Comparison" (the first one): "active", and its first "A" and first "B"
// child, each with "name" and the snapshot's seven values.
namespace StateFormat
{
    juce::ValueTree keepDefinedParts (const juce::ValueTree& restored, const juce::Identifier& rootType,
                                      const juce::StringArray& parameterIds);
}
