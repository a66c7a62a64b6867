#pragma once

#include <juce_core/juce_core.h>

// One row of the preset list. A row is a user preset exactly when `index` is
// negative; factory rows carry their program index and an empty file.
struct PresetEntry
{
    juce::String name;
    int index = -1;
    juce::File file;

    bool isUserPreset() const noexcept { return index < 0; }
};
