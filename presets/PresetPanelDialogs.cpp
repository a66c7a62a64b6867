// The preset panel's modal dialogs: the name dialog of SAVE and RENAME, the
// delete confirmation, and the warning box of a failed preset operation.
#include "presets/PresetPanel.h"
#include "editor/ParameterSnapshot.h"
#include "processor/Processor.h"

namespace
{
    juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }
}

namespace PresetUI
{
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

    void Panel::showError (const juce::Result& result, juce::ModalComponentManager::Callback* dismissed)
    {
        std::unique_ptr<juce::ModalComponentManager::Callback> callback (dismissed);
        if (result.failed())
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "QX-5T",
                                                    result.getErrorMessage(), {}, nullptr, callback.release());
    }
}
