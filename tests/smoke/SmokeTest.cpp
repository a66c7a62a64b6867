/*
 * Constructs a Processor while JUCE is initialised and checks its name.
 */
#include "processor/Processor.h"
#include <gtest/gtest.h>

TEST (Smoke, ProcessorConstructs)
{
    juce::ScopedJuceInitialiser_GUI init;
    Processor p;
    EXPECT_EQ (p.getName(), "QX-5T");
}
