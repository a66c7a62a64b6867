/*
 * Turns the stored presets into the filtered rows of `entries`, which the list box draws and
 * addresses directly by row number. Selecting or clicking a row ends in loadRow(), which loads it
 * into the processor and then tells the owner through onPresetChanged. refresh() rebuilds the rows
 * and the selection while `refreshing` is set, so that its own selection changes load nothing. The
 * processor holds the current name, mode and latency; a timer compares them with the values last
 * seen and updates the panel when they differ.
 */
#include "presets/PresetPanel.h"
#include "editor/Fonts.h"
#include "processor/Processor.h"

#include <cmath>
#include <utility>

namespace
{
    const juce::Identifier latencyModeId { "latency_mode" };
    constexpr int dragHandleHeight = 28;

    juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    // The parameter must be registered with the processor, since the pointer is used unchecked.
    // Values above 0.5 count as on, matching the 0 and 1 that zeroLatencyToggled() sends.
    bool isZeroLatency (Processor& processor)
    {
        return processor.parameters.getRawParameterValue (latencyModeId.toString())->load() > 0.5f;
    }
}

juce::String getLatencyText (const Processor& processor)
{
    const int samples = processor.getLatencySamples();
    const double rate = processor.sampleRate.load();

    // No latency, or a sample rate that is not set yet, shows a plain 0 and avoids a division by
    // zero. Otherwise 64 samples at 48000 Hz give 64 * 1000 / 48000 = 1.333, shown as 1.33.
    juce::String milliseconds ("0");
    if (samples != 0 && rate > 0.0 && std::isfinite (rate))
        milliseconds = juce::String (samples * 1000.0 / rate, 2);

    return utf8 ("延迟：") + milliseconds + " ms  |  " + juce::String (samples) + " samples";
}

namespace PresetUI
{
    Panel::Panel (Processor& p) : processor (p), presetStore (getUserPresetFolder())
    {
        // The dialogs and warning boxes draw preset names in the default face.
        Fonts::installDefaultTypeface();
        setLookAndFeel (&style);
        // This runs resized() at once; the children are members, so they can be given bounds
        // before they are added.
        setSize (320, 500);

        for (auto* child : std::initializer_list<juce::Component*> { &searchBox, &zeroLatencyToggle, &closeButton, &saveButton,
                                                                     &renameButton, &deleteButton, &presetList })
            addAndMakeVisible (child, -1);

        searchBox.setComponentID ("preset-search");
        searchFace.attach (searchBox);
        searchBox.onTextChange = [this] { searchChanged(); };

        zeroLatencyToggle.setComponentID ("zero-latency");
        zeroLatencyToggle.setButtonText (utf8 ("开启零延迟模式"));
        zeroLatencyToggle.setToggleState (isZeroLatency (processor), juce::dontSendNotification);
        zeroLatencyToggle.onClick = [this] { zeroLatencyToggled(); };

        closeButton.setComponentID ("close-presets");
        closeButton.onClick = [this] {
            if (onClose)
                onClose();
        };

        saveButton.onClick = [this] { showNameDialog (false); };
        renameButton.onClick = [this] { showNameDialog (true); };
        deleteButton.onClick = [this] { confirmDelete(); };

        presetList.setComponentID ("preset-list");
        presetList.setModel (this);
        presetList.setRowHeight (26);
        presetList.setOutlineThickness (0);
        presetList.getViewport()->setScrollBarThickness (7);

        // Selects the current preset's row without loading it, so that opening the panel does not
        // discard edits.
        refresh();
        startTimerHz (15);
    }

    Panel::~Panel()
    {
        stopTimer();
        // `entries` is destroyed before the list box, so the list must let go of its model first.
        // The style, also a member, dies before the Component base that points to it, hence the
        // reset below.
        presetList.setModel (nullptr);
        dialog.reset();
        setLookAndFeel (nullptr);
    }

    void Panel::mouseDown (const juce::MouseEvent& event)
    {
        // Decided once per press: a drag that starts lower down does not move the window, even if
        // the pointer later enters the top strip.
        draggingWindow = event.getMouseDownY() < dragHandleHeight;

        if (draggingWindow)
            if (auto* window = getTopLevelComponent())
                dragger.startDraggingComponent (window, event.getEventRelativeTo (window));
    }

    void Panel::mouseDrag (const juce::MouseEvent& event)
    {
        if (draggingWindow)
            if (auto* window = getTopLevelComponent())
                dragger.dragComponent (window, event.getEventRelativeTo (window), nullptr);
    }

    void Panel::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (0xff505050u));
        g.setColour (juce::Colour (0xff242424u));
        g.drawRect (getLocalBounds(), 1);

        g.setFont (Fonts::make ("Arial", 10.0f, juce::Font::bold));
        g.setColour (juce::Colours::white);
        g.drawText ("QX-5T COMPRESSOR PRESETS", juce::Rectangle<int> (20, 3, 265, 25), juce::Justification::centred, true);

        g.setColour (juce::Colour (0xff363636u));
        g.fillRect (8, 65, 304, 62);
        g.fillRect (8, 132, 304, 52);

        g.setFont (Fonts::make ("Microsoft YaHei UI", 11.0f, juce::Font::plain));
        g.setColour (juce::Colour (0xffc7ced0u));
        g.drawText (getLatencyText (processor), juce::Rectangle<int> (40, 99, 264, 23), juce::Justification::centredLeft, true);

        const auto name = processor.getPresetName();
        g.setFont (Fonts::forText (name, "Arial", 11.0f, juce::Font::bold | juce::Font::italic));
        g.setColour (juce::Colour (0xffeeeeeeu));
        g.drawText (name, juce::Rectangle<int> (16, 131, 288, 24), juce::Justification::centred, true);
    }

    void Panel::resized()
    {
        searchBox.setBounds (8, 30, 304, 30);
        zeroLatencyToggle.setBounds (15, 70, 288, 30);
        closeButton.setBounds (290, 5, 22, 20);
        saveButton.setBounds (207, 155, 98, 24);
        renameButton.setBounds (111, 155, 91, 24);
        deleteButton.setBounds (15, 155, 91, 24);
        // Just the list follows the panel's height: at 500 it is 305 high and ends at 493, leaving
        // 7 pixels below.
        presetList.setBounds (9, 188, 302, getHeight() - 195);
    }

    int Panel::getNumRows()
    {
        return (int) entries.size();
    }

    void Panel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
    {
        // A list box may ask for rows past the end of the model.
        if (row < 0 || row >= (int) entries.size())
            return;

        if (selected)
        {
            g.setColour (juce::Colour (0xff555555u));
            g.fillRoundedRectangle (0.0f, 1.0f, (float) width, (float) height - 2.0f, 2.0f);
        }

        const auto& name = entries[(size_t) row].name;
        g.setColour (juce::Colour (0xffe1e1e1u));
        g.setFont (Fonts::forText (name, "Arial", 10.5f, juce::Font::bold));
        g.drawText (name, juce::Rectangle<int> (8, 0, width - 16, height), juce::Justification::centredLeft, true);
    }

    void Panel::selectedRowsChanged (int row)
    {
        // Without this, refresh() reselecting the current row would reload its preset over the
        // user's edits.
        if (refreshing)
            return;
        loadRow (row);
        rowLoadedBySelection = row;
    }

    // Clicking unselected row 3 loads it through the selection and records 3, so this call skips
    // it and resets the record to -1. A second click changes no selection, finds -1 and loads the
    // preset again.
    void Panel::listBoxItemClicked (int row, const juce::MouseEvent&)
    {
        // The click that selected the row has loaded it already.
        if (std::exchange (rowLoadedBySelection, -1) != row)
            loadRow (row);
    }

    void Panel::loadRow (int row)
    {
        if (row < 0 || row >= (int) entries.size())
            return;

        // A copy, so that it stays valid even if `entries` is rebuilt during the load.
        const auto entry = entries[(size_t) row];
        const auto result = presetStore.loadPreset (entry, processor);

        if (result.failed())
        {
            showError (result);
            return;
        }

        renameButton.setEnabled (entry.isUserPreset());
        deleteButton.setEnabled (entry.isUserPreset());
        // Keeps the next timer tick from taking this load for a change made elsewhere and
        // rebuilding the list.
        lastPresetName = processor.getPresetName();
        repaint();
        notifyPresetChanged();
    }

    void Panel::searchChanged()
    {
        searchFace.apply (searchBox, searchBox.getText());
        refresh();

        // A new filter starts at its first match, unless the current preset's
        // row is selected (and so scrolled into view).
        if (presetList.getSelectedRow() < 0)
            presetList.scrollToEnsureRowIsOnscreen (0);
    }

    void Panel::refresh()
    {
        refreshing = true;
        entries.clear();

        const auto search = searchBox.getText();
        // The text may occur anywhere in the name, in either case; an empty search keeps every
        // row.
        for (auto& entry : presetStore.listPresets (processor))
            if (entry.name.containsIgnoreCase (search))
                entries.push_back (std::move (entry));

        // The list box must learn the new row count before a row is selected. The old selection is
        // dropped because its number may now belong to another preset.
        presetList.updateContent();
        presetList.deselectAllRows();

        const auto current = processor.getPresetName();
        // The search runs to the end, so the last of several equal names wins: with matches in
        // rows 2 and 40, row 40 is selected. A current preset that is filtered out leaves nothing
        // selected and both buttons disabled.
        int match = -1;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == current)
                match = (int) i;

        if (match >= 0)
            presetList.selectRow (match);

        const bool userRow = match >= 0 && entries[(size_t) match].isUserPreset();
        renameButton.setEnabled (userRow);
        deleteButton.setEnabled (userRow);

        refreshing = false;
        lastPresetName = current;
        repaint();
    }

    void Panel::timerCallback()
    {
        // A selection made with the keyboard has no click to use up the record; left in place, it
        // would make a later click on that row do nothing.
        rowLoadedBySelection = -1;
        if (processor.getPresetName() != lastPresetName)
            refresh();

        const bool mode = isZeroLatency (processor);
        const auto text = getLatencyText (processor);

        // The button is compared as well: if a click turns it on and the host turns the mode off
        // again before the next tick, the mode looks unchanged but the button is wrong.
        if (mode != lastZeroLatency || text != lastLatencyText || zeroLatencyToggle.getToggleState() != mode)
        {
            lastZeroLatency = mode;
            lastLatencyText = text;
            // Sending no notification keeps a change that came from the host from being written
            // back to it.
            zeroLatencyToggle.setToggleState (mode, juce::dontSendNotification);
            repaint();
        }
    }

    void Panel::zeroLatencyToggled()
    {
        if (auto* parameter = processor.parameters.getParameter (latencyModeId.toString()))
        {
            // The button has already flipped when this runs. The gesture marks the change for the
            // host as one complete user edit.
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (zeroLatencyToggle.getToggleState() ? 1.0f : 0.0f);
            parameter->endChangeGesture();
        }

        repaint();
        notifyPresetChanged();
    }

    // Callers do this last, once their own state is up to date. The handler must not delete the
    // panel, as selectedRowsChanged() still writes a member afterwards.
    void Panel::notifyPresetChanged()
    {
        if (onPresetChanged)
            onPresetChanged();
    }
}
