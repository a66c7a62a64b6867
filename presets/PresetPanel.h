#pragma once

#include "editor/Fonts.h"
#include "presets/PresetStore.h"
#include "presets/PresetStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Processor;

// "延迟：1.97 ms  |  87 samples": the reported latency in milliseconds and samples.
juce::String getLatencyText (const Processor& processor);

namespace PresetUI
{
    // The preset browser: search, list, zero-latency toggle, latency line and
    // SAVE / RENAME / DELETE. Selecting a row loads it; a 15 Hz timer follows
    // preset-name and mode changes made elsewhere.
    class Panel : public juce::Component,
                  public juce::ListBoxModel,
                  public juce::Timer
    {
    public:
        explicit Panel (Processor& processor);
        ~Panel() override;

        void mouseDown (const juce::MouseEvent& event) override;
        void mouseDrag (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;
        void resized() override;

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
        void selectedRowsChanged (int lastRowSelected) override;
        // A click on the row that is already selected selects nothing new:
        // it loads that preset again, so that choosing the current preset
        // after edits goes back to it.
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;

        void refresh();
        void timerCallback() override;

        std::function<void()> onClose;
        std::function<void()> onPresetChanged;

        // The rows shown and the dialog that is open (or was last), for tests.
        const std::vector<PresetEntry>& getEntries() const noexcept { return entries; }
        juce::AlertWindow* getDialog() const noexcept { return dialog.get(); }

    private:
        void searchChanged();
        void zeroLatencyToggled();
        void showNameDialog (bool rename);
        void openNameDialog (const PresetEntry& entry, bool rename, const juce::String& text);
        void nameDialogFinished (int result, const PresetEntry& entry, bool rename);
        void confirmDelete();
        void deleteDialogFinished (int result, const PresetEntry& entry);
        bool finishDialog (const juce::AlertWindow* shown);
        void notifyPresetChanged();
        void loadRow (int row);
        // A failed result's warning box; dismissed, if given, runs when the user dismisses it.
        static void showError (const juce::Result& result, juce::ModalComponentManager::Callback* dismissed = nullptr);

        Processor& processor;
        Style style;
        PresetStore presetStore;
        Fonts::TextFace searchFace { "Arial", 12.0f, juce::Font::plain };
        juce::TextEditor searchBox;
        juce::ToggleButton zeroLatencyToggle;
        juce::TextButton closeButton { "x" };
        juce::TextButton saveButton { "SAVE" };
        juce::TextButton renameButton { "RENAME" };
        juce::TextButton deleteButton { "DELETE" };
        juce::ListBox presetList;
        std::vector<PresetEntry> entries;
        juce::String lastPresetName;
        juce::String lastLatencyText;
        bool lastZeroLatency = false;
        bool refreshing = false;
        // The row the selection of the current mouse click loaded, if any;
        // cleared between events by the timer.
        int rowLoadedBySelection = -1;
        std::unique_ptr<juce::AlertWindow> dialog;
        juce::ComponentDragger dragger;
        bool draggingWindow = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
    };
}
