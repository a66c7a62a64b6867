#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace skin
{
// One label printed on the scale of the large knobs, at the knob value whose
// frame points at it.
struct ScaleMark
{
    juce::String label;
    float value;
    bool major;
};

// "Min", "0" ... "100" in steps of 5 (labelled every 10) and "Max": each mark
// sits at the middle of the knob values whose text is that label, "Min" and
// "Max" at the ends of the sweep.
std::vector<ScaleMark> knobScaleMarks();
} // namespace skin
