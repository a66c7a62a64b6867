#include "presets/PresetPanel.h"
#include "editor/Fonts.h"
#include "editor/ParameterSnapshot.h"
#include "processor/Processor.h"

#include <cmath>
#include <utility>

namespace
{
    const juce::Identifier latencyModeId { "latency_mode" };
    constexpr int dragHandleHeight = 28;

    juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    bool isZeroLatency (Processor& processor)
    {
        return processor.parameters.getRawParameterValue (latencyModeId.toString())->load() > 0.5f;
    }
}

juce::String getLatencyText (const Processor& processor)
{
    const int samples = processor.getLatencySamples();
    const double rate = processor.sampleRate.load();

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

        refresh();
        startTimerHz (15);
    }

    Panel::~Panel()
    {
        stopTimer();
        presetList.setModel (nullptr);
        dialog.reset();
        setLookAndFeel (nullptr);
    }

    void Panel::mouseDown (const juce::MouseEvent& event)
    {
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
        presetList.setBounds (9, 188, 302, getHeight() - 195);
    }

    int Panel::getNumRows()
    {
        return (int) entries.size();
    }

    void Panel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
    {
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
        if (refreshing)
            return;
        loadRow (row);
        rowLoadedBySelection = row;
    }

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

        const auto entry = entries[(size_t) row];
        const auto result = presetStore.loadPreset (entry, processor);

        if (result.failed())
        {
            showError (result);
            return;
        }

        renameButton.setEnabled (entry.isUserPreset());
        deleteButton.setEnabled (entry.isUserPreset());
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
        for (auto& entry : presetStore.listPresets (processor))
            if (entry.name.containsIgnoreCase (search))
                entries.push_back (std::move (entry));

        presetList.updateContent();
        presetList.deselectAllRows();

        const auto current = processor.getPresetName();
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
        rowLoadedBySelection = -1;
        if (processor.getPresetName() != lastPresetName)
            refresh();

        const bool mode = isZeroLatency (processor);
        const auto text = getLatencyText (processor);

        if (mode != lastZeroLatency || text != lastLatencyText || zeroLatencyToggle.getToggleState() != mode)
        {
            lastZeroLatency = mode;
            lastLatencyText = text;
            zeroLatencyToggle.setToggleState (mode, juce::dontSendNotification);
            repaint();
        }
    }

    void Panel::zeroLatencyToggled()
    {
        if (auto* parameter = processor.parameters.getParameter (latencyModeId.toString()))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (zeroLatencyToggle.getToggleState() ? 1.0f : 0.0f);
            parameter->endChangeGesture();
        }

        repaint();
        notifyPresetChanged();
    }

    void Panel::showNameDialog (bool rename)
    {
        PresetEntry entry;

        if (rename)
        {
            const int row = presetList.getSelectedRow();
            if (row < 0 || row >= (int) entries.size() || ! entries[(size_t) row].isUserPreset())
                return;

            entry = entries[(size_t) row];
        }

        openNameDialog (entry, rename, processor.getPresetName());
    }

    void Panel::openNameDialog (const PresetEntry& entry, bool rename, const juce::String& text)
    {
        dialog = std::make_unique<juce::AlertWindow> (utf8 (rename ? "重命名预设" : "保存预设"), utf8 ("预设名称"),
                                                      juce::MessageBoxIconType::NoIcon, this);
        dialog->addTextEditor ("name", text, {}, false);
        dialog->addButton (utf8 ("确定"), 1, juce::KeyPress (juce::KeyPress::returnKey));
        dialog->addButton (utf8 ("取消"), 0, juce::KeyPress (juce::KeyPress::escapeKey));

        // The name field comes first for the keyboard, so it takes the focus
        // whenever the dialog's window gets it. Its pre-filled name is selected
        // once, now, so that typing replaces it; a focus gain that arrives after
        // the typing has begun must not select (and so replace) the typed text.
        auto* field = dialog->getTextEditor ("name");
        field->setExplicitFocusOrder (1);
        field->setSelectAllWhenFocused (false);
        field->selectAll();

        juce::Component::SafePointer<Panel> safeThis (this);
        dialog->enterModalState (true, juce::ModalCallbackFunction::create ([safeThis, shown = dialog.get(), entry, rename] (int result) {
                                     if (safeThis != nullptr && safeThis->finishDialog (shown))
                                         safeThis->nameDialogFinished (result, entry, rename);
                                 }),
                                 false);
        field->grabKeyboardFocus();
    }

    bool Panel::finishDialog (const juce::AlertWindow* shown)
    {
        // A dialog replaced by a newer one reports late; only the current one counts.
        if (shown == nullptr || shown != dialog.get())
            return false;

        // A dialog kept after it is dismissed stays on screen unless hidden.
        dialog->setVisible (false);
        return true;
    }

    void Panel::nameDialogFinished (int result, const PresetEntry& entry, bool rename)
    {
        if (result != 1)
            return;

        const auto typed = dialog->getTextEditorContents ("name");
        const auto name = typed.trim();
        juce::Result outcome = juce::Result::ok();

        if (rename)
        {
            outcome = presetStore.renamePreset (entry, name);
        }
        else
        {
            juce::File unused;
            outcome = presetStore.savePreset (name, captureSnapshot (processor).values, unused);
        }

        if (outcome.failed())
        {
            // The typed name comes back, selected, once the message is
            // dismissed, so that the user can change it (unless the panel
            // has been hidden meanwhile). The box is deleted only after this
            // callback; the dialog opens once it is gone, as the window left
            // in front.
            juce::Component::SafePointer<Panel> safeThis (this);
            showError (outcome, juce::ModalCallbackFunction::create ([safeThis, entry, rename, typed] (int) {
                           juce::MessageManager::callAsync ([safeThis, entry, rename, typed] {
                               if (safeThis != nullptr && safeThis->isShowing())
                                   safeThis->openNameDialog (entry, rename, typed);
                           });
                       }));
            return;
        }

        processor.setPresetName (name);
        refresh();
        notifyPresetChanged();
    }

    void Panel::confirmDelete()
    {
        const int row = presetList.getSelectedRow();
        if (row < 0 || row >= (int) entries.size() || ! entries[(size_t) row].isUserPreset())
            return;

        const auto entry = entries[(size_t) row];

        dialog = std::make_unique<juce::AlertWindow> (utf8 ("删除预设"), utf8 ("删除用户预设：") + entry.name + "?",
                                                      juce::MessageBoxIconType::QuestionIcon, this);
        dialog->addButton (utf8 ("删除"), 1);
        dialog->addButton (utf8 ("取消"), 0, juce::KeyPress (juce::KeyPress::escapeKey));

        juce::Component::SafePointer<Panel> safeThis (this);
        dialog->enterModalState (true, juce::ModalCallbackFunction::create ([safeThis, shown = dialog.get(), entry] (int result) {
                                     if (safeThis != nullptr && safeThis->finishDialog (shown))
                                         safeThis->deleteDialogFinished (result, entry);
                                 }),
                                 false);
    }

    void Panel::deleteDialogFinished (int result, const PresetEntry& entry)
    {
        if (result != 1)
            return;

        const auto outcome = presetStore.deletePreset (entry);
        if (outcome.failed())
        {
            showError (outcome);
            return;
        }

        processor.setPresetName ("Custom");
        refresh();
        notifyPresetChanged();
    }

    void Panel::notifyPresetChanged()
    {
        if (onPresetChanged)
            onPresetChanged();
    }

    void Panel::showError (const juce::Result& result, juce::ModalComponentManager::Callback* dismissed)
    {
        std::unique_ptr<juce::ModalComponentManager::Callback> callback (dismissed);
        if (result.failed())
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "QX-5T",
                                                    result.getErrorMessage(), {}, nullptr, callback.release());
    }
}
