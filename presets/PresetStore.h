#pragma once

#include "presets/PresetEntry.h"

#include <array>
#include <vector>

class Processor;

// The user preset folder: "QX Audio/QX-5T/Presets" under the user
// application-data folder.
juce::File getUserPresetFolder();

// Factory programs plus the user presets of one folder. Nothing is cached:
// every call reads the folder again, so edits made by hand are seen at once.
// Failed operations return a Chinese message for the user and change nothing.
class PresetStore
{
public:
    using Values = std::array<float, 7>;

    explicit PresetStore (juce::File presetFolder);

    std::vector<PresetEntry> listPresets (Processor& processor) const;
    juce::Result savePreset (const juce::String& name, const Values& values, juce::File& writtenFile) const;
    juce::Result loadPreset (const PresetEntry& entry, Processor& processor) const;
    juce::Result renamePreset (const PresetEntry& entry, const juce::String& newName) const;
    juce::Result deletePreset (const PresetEntry& entry) const;
    juce::Result importPresetFile (const juce::File& file, juce::File& writtenFile) const;

    const juce::File& getFolder() const noexcept { return folder; }

    static constexpr juce::int64 importSizeLimit = 65536;

private:
    juce::File folder;

    juce::Array<juce::File> findXmlFiles() const;
    bool nameTakenByAnotherFile (const juce::String& trimmedName, const juce::File& except) const;
};

// Imports each file in order; returns one line per failed file: its name,
// ": " and the reason. The other files are imported all the same.
juce::StringArray importPresetFiles (const PresetStore& store, const juce::Array<juce::File>& files);
