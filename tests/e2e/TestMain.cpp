#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Parameter trees and the VST3 hosting need a message manager; one for the run.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
