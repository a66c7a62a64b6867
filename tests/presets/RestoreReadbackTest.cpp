/*
 * Checks that after settings are restored, a host's copy of the parameter values equals what the
 * processor really holds. A listener plays the host and notes each value it is told; the test then
 * moves one parameter as a host would, restores settings through one of several routes and
 * compares. This matters most for switches and choices, where a raw value such as 0.594 can
 * already act as "on" while the restored setting is exactly 1. Each case starts with a new
 * Processor.
 */
#include "editor/ParameterSnapshot.h"
#include "presets/PresetStore.h"
#include "processor/Processor.h"
#include "tests/presets/ScratchFolders.h"

#include <map>

namespace
{
    // What a host holds: the last value it was told for each parameter.
    struct HostCopy : juce::AudioProcessorListener
    {
        // Reads the starting values before listening, so a parameter that is never announced still
        // has a correct entry to compare.
        explicit HostCopy (Processor& p) : processor (p)
        {
            for (auto* parameter : processor.getParameters())
                told[parameter->getParameterIndex()] = parameter->getValue();
            processor.addListener (this);
        }
        // Unregisters from the processor, which must therefore outlive this object; declare the
        // processor first.
        ~HostCopy() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { told[index] = value; }
        // Other changes, such as a new program, carry no parameter value and are ignored.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        Processor& processor;
        std::map<int, float> told;
    };

    enum class Restore { stateChunk, program, presetLoad, paste, slotSwitch };

    // Has no default case, so a compiler can warn when a new Restore kind lacks a name. The final
    // return covers values outside the enum.
    const char* nameOf (Restore kind)
    {
        switch (kind)
        {
            case Restore::stateChunk: return "state chunk";
            case Restore::program:    return "program change";
            case Restore::presetLoad: return "preset load";
            case Restore::paste:      return "paste";
            case Restore::slotSwitch: return "A/B switch";
        }
        return "";
    }

    // The seven snapshot values as attributes, with `id` set to `value`.
    juce::String snapshotAttributes (const char* id, const juce::String& value)
    {
        juce::String text ("name=\"Restored\"");
        // With id "power" and value "0.7" this gives power="0.7" and "0" for the rest, so a
        // restore may move those as well. An id that isn't in the list is silently left out.
        for (const char* snapshotId : snapshotParameterIds)
            text << " " << snapshotId << "=\"" << (juce::String (snapshotId) == id ? value : "0") << "\"";
        return text;
    }
}

class RestoreReadbackTest : public ScratchFolders
{
protected:
    // Restores settings in which parameter `id` holds `value` (written as text
    // where the source is a file or a tree).
    void restore (Restore kind, Processor& target, const char* id, const juce::String& value)
    {
        switch (kind)
        {
            case Restore::stateChunk:
            {
                // A second Processor supplies the chunk, with the other parameters at their
                // starting values. The host copy doesn't listen to it, so setting it up adds
                // nothing to what the host was told.
                Processor source;
                source.parameters.getParameter (id)->setValueNotifyingHost (value.getFloatValue());
                juce::MemoryBlock chunk;
                source.getStateInformation (chunk);
                target.setStateInformation (chunk.getData(), (int) chunk.getSize());
                break;
            }
            case Restore::program:
                // Here the value is a program index, and id plays no part in the restore.
                target.setCurrentProgram (value.getIntValue());
                break;
            case Restore::presetLoad:
            {
                const auto file = getUserPresetFolder().getChildFile ("restored.xml");
                writeFile (file, "<QX5TPreset " + snapshotAttributes (id, value) + "/>");
                // A failed ASSERT leaves only restore(), not the calling test, which goes on to
                // its own checks.
                ASSERT_TRUE (PresetStore (getUserPresetFolder()).loadPreset ({ "Restored", -1, file }, target).wasOk());
                break;
            }
            case Restore::paste:
                writeFile (getClipboardFile(), "<QX5TClipboard " + snapshotAttributes (id, value) + "/>");
                ASSERT_TRUE (pasteFromClipboard (target));
                break;
            case Restore::slotSwitch:
                // A ValueTree is a handle to shared data, so setting the property on this
                // temporary changes slot B itself. The text is stored as given, and index 1 then
                // switches to B.
                getComparisonTree (target).getChildWithName ("B").setProperty (id, value, nullptr);
                switchToSlot (target, 1);
                break;
        }
    }
};

TEST_F (RestoreReadbackTest, EveryRestoreLeavesTheHostHoldingWhatTheParametersHold)
{
    // For example, a preset with meter 0.6 must read 0.5 afterwards, and a slot with meter 0.8
    // must read 1. The gain case of 0.3 over 0.3 covers a restore that changes nothing.
    const struct
    {
        Restore kind;
        const char* id;
        float hostValue;         // set by the host before the restore
        const char* restored;    // what the restore brings (for a program: its index)
        float expected;          // what the parameter must read afterwards
    } cases[] = {
        // A switch keeps the host's 0.594 ("on"); restoring "on" must give 1.
        { Restore::stateChunk, "power", 0.594f, "1", 1.0f },
        { Restore::stateChunk, "master_bypass", 0.3f, "0", 0.0f },
        { Restore::stateChunk, "comp_limit", 0.7f, "1", 1.0f },
        { Restore::stateChunk, "meter", 0.6f, "0.5", 0.5f },
        { Restore::stateChunk, "latency_mode", 0.8f, "1", 1.0f },
        { Restore::stateChunk, "gain", 0.3f, "0.3", 0.3f },
        { Restore::program, "power", 0.594f, "0", 1.0f },
        { Restore::program, "comp_limit", 0.3f, "0", 0.0f },
        { Restore::program, "meter", 0.6f, "0", 0.5f },
        { Restore::program, "peak_reduct", 0.5f, "10", 1.0f },
        // Files and trees may hold any value from 0 to 1; the switch or choice
        // then holds its step, and the host is told that.
        { Restore::presetLoad, "power", 0.2f, "0.7", 1.0f },
        { Restore::presetLoad, "meter", 0.9f, "0.6", 0.5f },
        { Restore::presetLoad, "master_bypass", 0.594f, "1", 1.0f },
        { Restore::presetLoad, "mix", 0.2f, "0.25", 0.25f },
        { Restore::paste, "power", 0.594f, "1", 1.0f },
        { Restore::paste, "comp_limit", 0.2f, "0.6", 1.0f },
        { Restore::paste, "master_bypass", 0.9f, "0.4", 0.0f },
        { Restore::slotSwitch, "power", 0.594f, "1", 1.0f },
        { Restore::slotSwitch, "meter", 0.1f, "0.8", 1.0f },
        { Restore::slotSwitch, "gain", 0.6f, "0.125", 0.125f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (nameOf (c.kind)) + ", " + c.id + ": host " + juce::String (c.hostValue) + ", restored " + c.restored);
        Processor processor;
        // Fetched before the host copy exists and before the host's value is set, so whatever this
        // call prepares isn't part of the restore under test.
        if (c.kind == Restore::slotSwitch)
            getComparisonTree (processor);
        HostCopy host (processor);

        auto* parameter = processor.parameters.getParameter (c.id);
        // Goes through the notifying setter, so the host copy now holds this value too and would
        // stay stale if the restore changed the parameter silently.
        parameter->setValueNotifyingHost (c.hostValue);
        restore (c.kind, processor, c.id, c.restored);

        // Exact on purpose: a switch still reading 0.594 acts as on but isn't the 1 that was
        // restored.
        EXPECT_EQ (parameter->getValue(), c.expected);
        // Covers all parameters, not just the one in the case, because a restore brings values for
        // others as well.
        for (auto* each : processor.getParameters())
            EXPECT_EQ (host.told[each->getParameterIndex()], each->getValue()) << each->getName (64);
    }
}
