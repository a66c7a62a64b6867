#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The eight host parameters, in host order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
