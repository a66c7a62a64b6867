#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <array>

class Processor;

// The user-facing settings of the compressor: seven normalised values and a
// preset name. The processing mode is deliberately not part of it, so moving
// settings between slots, instances and presets never changes latency.
inline constexpr std::array<const char*, 7> snapshotParameterIds {
    "peak_reduct", "gain", "comp_limit", "meter", "power", "master_bypass", "mix"
};

inline constexpr int snapshotMixIndex = 6;

struct ParameterSnapshot
{
    // The defaults every user starts from: all 0 but mix 1.0, named "Default".
    std::array<float, 7> values { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f };
    juce::String name { "Default" };
};

// The value a snapshot property reads as when it is missing: -1 (invalid) for
// every value but mix, which reads as 1.0.
inline constexpr double missingSnapshotValue (size_t index) { return index == (size_t) snapshotMixIndex ? 1.0 : -1.0; }

// Finite and within 0 to 1, both ends included.
bool isValidSnapshotValue (double value);

ParameterSnapshot captureSnapshot (Processor& processor);
void applySnapshot (const ParameterSnapshot& snapshot, Processor& processor);

// False when the tree is missing or a value is missing, not finite or out of
// range; the record may then be partly overwritten and must be discarded.
bool readSnapshot (const juce::ValueTree& tree, ParameterSnapshot& snapshot);
juce::ValueTree snapshotToTree (const ParameterSnapshot& snapshot, const juce::Identifier& type);

// The A/B slots in the plug-in state: created on first use with both slots
// holding the current settings and slot A active.
juce::ValueTree getComparisonTree (Processor& processor);
int getActiveSlot (Processor& processor);
void switchToSlot (Processor& processor, int slot);
// Stores the current settings into the slot that is not active.
void copyToInactiveSlot (Processor& processor);

// The settings clipboard shared by every instance of the same user.
inline constexpr juce::int64 clipboardSizeLimit = 65536;
juce::File getClipboardFile();
bool writeClipboard (Processor& processor);
bool pasteFromClipboard (Processor& processor);
