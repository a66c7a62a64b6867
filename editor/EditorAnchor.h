#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The processor the editor's framework base names (AudioProcessorEditor's
// `processor`). When a host closes the editor, the framework's VST3 view tells
// that processor its editor goes and then deletes the editor (the content
// wrapper's destructor in juce_VST3_Wrapper.cpp); a host that released the
// plug-in first has freed the real processor by then. So the base names this
// stand-in, which lives exactly as long as the editor, and the editor tells the
// real processor itself while that exists.
class EditorAnchor
{
protected:
    struct StandIn final : juce::AudioProcessor
    {
        const juce::String getName() const override { return {}; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        using juce::AudioProcessor::processBlock;
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    };

    StandIn standIn;
};
