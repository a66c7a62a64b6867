#include "tests/editor_actions/OtherWindows.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

// The processor's parameter tree and the preset panel need a message manager.
// Started with --cover, the program only shows another program's window.
int main (int argc, char** argv)
{
    if (const int coverExit = runCoverWindowIfAsked (argc, argv); coverExit >= 0)
        return coverExit;

    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
