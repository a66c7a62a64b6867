/*
 * Builds the parameter set from which the processor constructs its parameter tree. The add calls
 * follow the host's parameter order, and a choice's index is the raw value the processor later
 * reads, so reordering either changes what a stored or automated value means. The knobs and the
 * mix display and parse their text through the shared conversion functions.
 */
#include "processor/ParameterLayout.h"

#include "processor/ParameterIds.h"
#include "processor/ParameterTexts.h"

namespace
{
juce::ParameterID idFor (const char* id)
{
    return { id, ParameterIds::versionHint };
}

std::unique_ptr<juce::AudioParameterFloat> makeKnob (const char* id, const char* name, float defaultValue)
{
    // An interval of 0 and a skew of 1 leave the range linear and unsnapped, so plain and
    // normalised values are the same number.
    return std::make_unique<juce::AudioParameterFloat> (
        idFor (id), name, juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f), defaultValue,
        juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction ([] (float v, int n) { return knobTextFromValue (v, n); })
            .withValueFromStringFunction ([] (const juce::String& t) { return knobValueFromText (t); }));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    namespace ids = ParameterIds;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Both knob defaults lie on the engine's 1/32768 position grid.
    layout.add (makeKnob (ids::peakReduct, "Peak Reduct", 9092.0f / 32768.0f));
    // Position 10547 displays "30", whose row runs from 10395 up to 10687.
    layout.add (makeKnob (ids::gain, "Gain", 10547.0f / 32768.0f));
    layout.add (std::make_unique<juce::AudioParameterChoice> (idFor (ids::compLimit), "Comp/Limit",
                                                              juce::StringArray { "Comp", "Limit" }, 0));
    // The index order must match needle::Mode, which selects the meter factor; default 1 is "GR".
    layout.add (std::make_unique<juce::AudioParameterChoice> (idFor (ids::meter), "Meter",
                                                              juce::StringArray { "+10", "GR", "+4" }, 1));
    layout.add (std::make_unique<juce::AudioParameterBool> (idFor (ids::power), "Power", true));
    layout.add (std::make_unique<juce::AudioParameterBool> (idFor (ids::masterBypass), "Master Bypass", false));
    // Processor treats a raw value above 0.5, so index 1, as "Zero Latency".
    layout.add (std::make_unique<juce::AudioParameterChoice> (idFor (ids::latencyMode), "Processing Mode",
                                                              juce::StringArray { "Original Match", "Zero Latency" }, 0));
    // At the default of 1 the output is the processed signal alone, with no blending.
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        idFor (ids::mix), "Mix", juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f), 1.0f,
        juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction ([] (float v, int n) { return mixTextFromValue (v, n); })
            .withValueFromStringFunction ([] (const juce::String& t) { return mixValueFromText (t); })));
    return layout;
}
