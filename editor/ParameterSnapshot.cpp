/*
 * Moves the compressor's settings between the live parameters, the A/B slots in the plug-in state
 * and a clipboard file. All paths share one record: captureSnapshot fills it from the parameters,
 * snapshotToTree and readSnapshot convert it to and from a tree, and applySnapshot writes it back.
 * Slot switching and pasting apply a record only after readSnapshot has accepted it, so a rejected
 * tree leaves the parameters as they were.
 */
#include "editor/ParameterSnapshot.h"
#include "presets/PrivateFile.h"
#include "presets/SettingsFolders.h"
#include "processor/ParameterRestore.h"
#include "processor/XmlInput.h"
#include "processor/Processor.h"
#include "processor/SafeParameterValue.h"

#include <cmath>

namespace
{
    // These names are written into the saved state and the clipboard, so renaming one stops
    // existing data from being found.
    const juce::Identifier comparisonType { "Comparison" };
    const juce::Identifier activeProperty { "active" };
    const juce::Identifier nameProperty { "name" };
    const juce::Identifier slotType { "Slot" };
    const juce::Identifier clipboardType { "QX5TClipboard" };

    juce::Identifier slotChildType (int slot) { return slot == 0 ? "A" : "B"; }

    void notifyNonParameterStateChanged (Processor& processor)
    {
        processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
    }

    void storeCurrentSettings (Processor& processor, juce::ValueTree slotTree)
    {
        // slotTree is a handle to shared data, so this changes the slot inside the state. Only
        // properties are copied: the slot keeps its own type, A or B, and the temporary Slot type
        // is dropped.
        slotTree.copyPropertiesFrom (snapshotToTree (captureSnapshot (processor), slotType), nullptr);
    }
}

bool isValidSnapshotValue (double value)
{
    return std::isfinite (value) && value >= 0.0 && value <= 1.0;
}

// A parameter the processor does not have keeps the record's default value.
ParameterSnapshot captureSnapshot (Processor& processor)
{
    ParameterSnapshot snapshot;
    snapshot.name = processor.getPresetName();

    for (size_t i = 0; i < snapshotParameterIds.size(); ++i)
        if (auto* parameter = processor.parameters.getParameter (snapshotParameterIds[i]))
            snapshot.values[i] = safeNormalisedValue (*parameter);

    return snapshot;
}

// Values are not checked here; callers pass a record that readSnapshot has accepted.
void applySnapshot (const ParameterSnapshot& snapshot, Processor& processor)
{
    for (size_t i = 0; i < snapshotParameterIds.size(); ++i)
    {
        if (auto* parameter = processor.parameters.getParameter (snapshotParameterIds[i]))
            ParameterRestore::setInGesture (*parameter, snapshot.values[i]);
    }

    processor.setPresetName (snapshot.name);
}

bool readSnapshot (const juce::ValueTree& tree, ParameterSnapshot& snapshot)
{
    if (! tree.isValid())
        return false;

    snapshot.name = tree.getProperty (nameProperty, "Default").toString();

    for (size_t i = 0; i < snapshotParameterIds.size(); ++i)
    {
        // Checked at the precision the parameters hold.
        const auto value = (float) (double) tree.getProperty (snapshotParameterIds[i], missingSnapshotValue (i));

        if (! isValidSnapshotValue (value))
            return false;

        snapshot.values[i] = value;
    }

    return true;
}

juce::ValueTree snapshotToTree (const ParameterSnapshot& snapshot, const juce::Identifier& type)
{
    juce::ValueTree tree (type);
    tree.setProperty (nameProperty, snapshot.name, nullptr);

    for (size_t i = 0; i < snapshotParameterIds.size(); ++i)
        tree.setProperty (snapshotParameterIds[i], (double) snapshot.values[i], nullptr);

    return tree;
}

// The result shares its data with the state, so edits to it are saved with the plug-in. Asking for
// the active slot is enough to create it.
juce::ValueTree getComparisonTree (Processor& processor)
{
    auto& state = processor.parameters.state;
    auto comparison = state.getChildWithName (comparisonType);

    if (comparison.isValid())
        return comparison;

    comparison = juce::ValueTree (comparisonType);
    comparison.setProperty (activeProperty, 0, nullptr);

    // One capture fills both slots, but each needs a tree of its own because a tree can have only
    // one parent. The branch joins the state last, already complete.
    const auto snapshot = captureSnapshot (processor);
    comparison.appendChild (snapshotToTree (snapshot, slotChildType (0)), nullptr);
    comparison.appendChild (snapshotToTree (snapshot, slotChildType (1)), nullptr);
    state.appendChild (comparison, nullptr);
    return comparison;
}

int getActiveSlot (Processor& processor)
{
    // A restored state may hold the slot as text; the var conversion reads it.
    const int active = getComparisonTree (processor).getProperty (activeProperty, 0);
    // Out-of-range numbers go to the nearest slot: 7 reads as 1 and -3 as 0.
    return juce::jlimit (0, 1, active);
}

void switchToSlot (Processor& processor, int slot)
{
    auto comparison = getComparisonTree (processor);
    const int active = getActiveSlot (processor);

    if (slot == active || (slot != 0 && slot != 1))
        return;

    // The requested slot is read before anything changes, so an unreadable one cancels the switch.
    // Going from 0 to 1 reads B, stores the live settings in A, marks 1 active and then applies B;
    // edits made in A are there on return.
    ParameterSnapshot requested;
    if (! readSnapshot (comparison.getChildWithName (slotChildType (slot)), requested))
        return;

    auto activeTree = comparison.getChildWithName (slotChildType (active));
    if (activeTree.isValid())
        storeCurrentSettings (processor, activeTree);

    comparison.setProperty (activeProperty, slot, nullptr);
    applySnapshot (requested, processor);
}

void copyToInactiveSlot (Processor& processor)
{
    auto comparison = getComparisonTree (processor);
    auto target = comparison.getChildWithName (slotChildType (1 - getActiveSlot (processor)));

    if (! target.isValid())
    {
        // A restored state may lack the slot; recreate it rather than lose the copy.
        target = juce::ValueTree (slotChildType (1 - getActiveSlot (processor)));
        comparison.appendChild (target, nullptr);
    }

    storeCurrentSettings (processor, target);
    // Copying changes no parameter, so the host is told separately that the state differs.
    notifyNonParameterStateChanged (processor);
}

juce::File getClipboardFile()
{
    return SettingsFolders::getTemporaryFolder().getChildFile ("QX5T-PresetClipboard-v1.xml");
}

bool writeClipboard (Processor& processor)
{
    const auto xml = snapshotToTree (captureSnapshot (processor), clipboardType).createXml();
    return xml != nullptr && PrivateFile::replaceWithText (getClipboardFile(), xml->toString());
}

// Returns false, with no parameter touched, when the file cannot be read within the size limit, is
// not XML, has another root tag or holds an invalid value.
bool pasteFromClipboard (Processor& processor)
{
    juce::MemoryBlock data;
    if (! PrivateFile::readOwnedRegularFile (getClipboardFile(), clipboardSizeLimit, data))
        return false;

    const auto xml = XmlInput::parse (data.getData(), data.getSize());
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (clipboardType.toString()))
        return false;

    ParameterSnapshot snapshot;
    if (! readSnapshot (juce::ValueTree::fromXml (*xml), snapshot))
        return false;

    applySnapshot (snapshot, processor);
    return true;
}
