#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// Whether the settings have left the current factory program since it was
// last chosen or restored: a change of any value a program sets, or another
// preset name.
//
// The framework's VST3 program parameter calls setCurrentProgram only when the
// host's choice differs from getCurrentProgram(), so a host choosing the
// current program again after edits would load nothing; getCurrentProgram
// reports no program while this reads edited.
class ProgramEdits : private juce::AudioProcessorParameter::Listener
{
public:
    // Watches the parameters a factory program sets.
    explicit ProgramEdits (juce::AudioProcessorValueTreeState& parameters);
    ~ProgramEdits() override;

    void markEdited() noexcept { edited.store (true); }
    // After a program was loaded or a state restored: the settings are its own.
    void markChosen() noexcept { edited.store (false); }
    bool isEdited() const noexcept { return edited.load(); }

private:
    // Called on whichever thread sets the value, the audio thread included.
    void parameterValueChanged (int, float) override { markEdited(); }
    void parameterGestureChanged (int, bool) override {}

    juce::Array<juce::AudioProcessorParameter*> watched;
    std::atomic<bool> edited { false };

    JUCE_DECLARE_NON_COPYABLE (ProgramEdits)
};
