/*
 * Snaps restored values to ones each parameter can hold and notifies the host, either singly
 * inside a gesture or for the whole tree without one.
 */
#include "processor/ParameterRestore.h"

float ParameterRestore::legalValue (const juce::AudioProcessorParameter& parameter, float normalised)
{
    // The round trip through the plain value does the snapping: for the three-way meter, 0.6
    // becomes 1.2, then index 1, then 0.5.
    if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter))
        return ranged->convertTo0to1 (ranged->convertFrom0to1 (normalised));
    return normalised;
}

void ParameterRestore::setInGesture (juce::AudioProcessorParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (legalValue (parameter, normalised));
    parameter.endChangeGesture();
}

void ParameterRestore::afterStateReplaced (juce::AudioProcessorValueTreeState& parameters)
{
    for (auto* parameter : parameters.processor.getParameters())
    {
        // Raw tree values are in plain units, hence the conversion before legalValue.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        // The tree's value as the parameter tree took it (already snapped).
        if (const auto* restored = parameters.getRawParameterValue (ranged->paramID))
            ranged->setValueNotifyingHost (legalValue (*ranged, ranged->convertTo0to1 (restored->load())));
    }
}
