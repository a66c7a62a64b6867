#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

// A host may send any float for a parameter, NaN and infinity included, and the
// framework passes a NaN straight into the parameter's value. Readers that act
// on a value take it through one of these first.

// One reader's view of one parameter's plain value: a value that is not finite
// keeps the last good one (the default until there is one); a finite value
// outside the range is clamped to it. Plain state, owned by a single thread.
class SafeParameterValue
{
public:
    SafeParameterValue() = default;
    SafeParameterValue (float lowest, float highest, float initial) noexcept
        : low (lowest), high (highest), last (initial)
    {
    }

    float operator() (float raw) noexcept
    {
        if (std::isfinite (raw))
            last = raw < low ? low : (raw > high ? high : raw);
        return last;
    }

private:
    float low = 0.0f, high = 1.0f, last = 0.0f;
};

// The normalised value of a parameter for a reader with no memory of earlier
// values (the editor, snapshots): its default when the value is not finite,
// otherwise the value clamped to 0..1.
inline float safeNormalisedValue (const juce::AudioProcessorParameter& parameter)
{
    const float value = parameter.getValue();
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : parameter.getDefaultValue();
}
