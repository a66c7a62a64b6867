// The toolbar's actions, the "..." menu, window scaling with the saved default
// width, the preset window's placement, the About window and preset import.
#include "editor/Editor.h"
#include "editor/AboutWindow.h"
#include "editor/EditorActions.h"
#include "editor/ParameterSnapshot.h"
#include "presets/NativeWindows.h"
#include "presets/PresetPanel.h"
#include "presets/PresetStore.h"
#include "presets/PresetWindow.h"
#include "presets/SettingsFolders.h"
#include "processor/Processor.h"
#include "processor/XmlInput.h"

const char* const videoTutorialUrl = "https://www.youtube.com/results?search_query=optical+leveling+compressor+tutorial";

namespace
{
    // Ids start at 1 because a PopupMenu reports 0 when it is dismissed. The six resize ids run
    // from 75% to 200% in steps of 25%.
    enum MenuItem
    {
        copyToOtherSlotItem = 1,
        importItem = 2,
        applyToAllItem = 3,
        zeroLatencyItem = 4,
        videoTutorialsItem = 6,
        moreInfoItem = 7,
        firstResizeItem = 100,
        lastResizeItem = 105
    };

    // The box is asynchronous, so callers carry on at once and do not wait for it to be dismissed.
    void showWarning (const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "QX-5T", message, {}, nullptr, nullptr);
    }

    // The editor keeps its preset panel as a plain component; this file made it.
    PresetUI::Panel& asPanel (juce::Component& panel) { return static_cast<PresetUI::Panel&> (panel); }

    // The width a resize item stands for: 9.5 × its percentage, rounded.
    int resizeItemWidth (int k) { return juce::roundToInt ((71250.0 + 23750.0 * k) / 100.0); }
}

// The handlers capture this and lead to the processor, so detachFromProcessor() clears all of
// them.
void Editor::connectToolbarActions()
{
    // The buttons do not toggle themselves; the timer sets their toggle states.
    previousButton.onClick = [this] { stepPreset (-1); };
    nextButton.onClick = [this] { stepPreset (+1); };
    presetButton.onClick = [this] { togglePresetWindow(); };
    // The button shows the reverse of the parameter: IN is lit while master_bypass is below 0.5.
    inputButton.onClick = [this] { setParameterValue ("master_bypass", 1.0f - getPlainValue ("master_bypass")); };
    slotAButton.onClick = [this] { selectSlot (0); };
    slotBButton.onClick = [this] { selectSlot (1); };
    copyButton.onClick = [this] { copyToClipboard(); };
    pasteButton.onClick = [this] {
        pasteFromClipboard (audioProcessor);
        timerCallback();
    };
    moreButton.onClick = [this] { showMoreMenu(); };
}

juce::File Editor::getUiSettingsFile()
{
    return SettingsFolders::getUserApplicationDataFolder().getChildFile ("QX Audio/QX-5T/UI.xml");
}

int Editor::loadSavedEditorWidth()
{
    const auto xml = XmlInput::parseFile (getUiSettingsFile());
    // The root's name is not checked: any element carrying "width" will do.
    const int width = xml != nullptr ? xml->getIntAttribute ("width", logicalWidth) : logicalWidth;
    return juce::jlimit (minimumWidth, maximumWidth, width);
}

void Editor::stepPreset (int step)
{
    const PresetStore store (getUserPresetFolder());
    // Listed afresh on each click, so the step works on the presets present now.
    const auto entries = store.listPresets (audioProcessor);
    const int count = (int) entries.size();

    // An empty list would make the % count below divide by zero.
    if (count == 0)
        return;

    const auto current = audioProcessor.getPresetName();
    // A name not in the list counts as entry 0, so with two or more presets stepping forward loads
    // entry 1 and stepping back the last one. If several entries share the name, the last match
    // counts.
    int index = 0;
    for (int i = 0; i < count; ++i)
        if (entries[(size_t) i].name == current)
            index = i;

    // Adding count keeps the sum from going negative. With 5 presets, index 0 and step -1 give 4 %
    // 5 = 4, and index 4 and step +1 give 10 % 5 = 0.
    const auto result = PresetStore (store.getFolder()).loadPreset (entries[(size_t) ((count + step + index) % count)], audioProcessor);

    if (result.failed())
        showWarning (result.getErrorMessage());

    timerCallback();
}

void Editor::togglePresetWindow()
{
    // Panel and window are created together on the first click and then kept, hidden or shown, so
    // a null panel means there is no window either.
    if (presetPanel == nullptr)
    {
        auto panel = std::make_unique<PresetUI::Panel> (audioProcessor);
        panel->onClose = [this] { presetWindow->setVisible (false); };
        panel->onPresetChanged = [this] { timerCallback(); };
        presetPanel = std::move (panel);

        presetWindow = std::make_unique<PresetWindow>();
        presetWindow->setUsingNativeTitleBar (false);
        presetWindow->setTitleBarHeight (0);
        presetWindow->setResizable (false, false);
        // Non-owned: presetPanel keeps the ownership. The true makes the window take the panel's
        // size.
        presetWindow->setContentNonOwned (presetPanel.get(), true);
    }

    // Covered by another window or minimised, it still counts as visible: the
    // click then brings it up in place beside the editor instead of hiding it.
    // It stays mapped, so that only the raise below can bring it up.
    if (presetWindow->isVisible() && isInFrontOnScreen (*presetWindow))
    {
        presetWindow->setVisible (false);
        return;
    }

    asPanel (*presetPanel).refresh();

    // Where the editor really is: embedded in a host's window, the framework's
    // idea of its screen position goes stale when that window moves.
    presetWindowAnchor = NativeWindows::screenBoundsOf (*this);
    // Stays empty when no display is found. The anchor stored above is what
    // hidePresetWindowIfMoved() compares with the editor's current bounds, to hide the window once
    // the editor moves or changes size.
    std::optional<juce::Rectangle<int>> userArea;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (presetWindowAnchor))
        userArea = display->userArea;

    presetWindow->setBounds (placePresetWindow (presetWindowAnchor,
                                                { presetPanel->getWidth(), presetPanel->getHeight() }, userArea));
    NativeWindows::bringToFront (*presetWindow);
}

// Built anew for each opening, so that its wording and ticks match the active slot, the current
// width and the latency mode at that moment.
juce::PopupMenu Editor::createMoreMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&style);

    menu.addItem (copyToOtherSlotItem, getActiveSlot (audioProcessor) == 0 ? "Copy A To B" : "Copy B To A");
    menu.addSeparator();
    menu.addItem (importItem, "Import Presets...");
    menu.addSeparator();
    menu.addSectionHeader ("Resize Plug-In");

    // k runs from 0 to 5, for 75% to 200%. 75% is 712.5 wide before rounding and the minimum width
    // is 713, so the tolerance of one pixel ticks the item for either neighbouring size.
    for (int k = 0; k <= lastResizeItem - firstResizeItem; ++k)
        menu.addItem (firstResizeItem + k, juce::String (75 + 25 * k) + "%", true,
                      std::abs (resizeItemWidth (k) - getWidth()) < 2);

    menu.addItem (applyToAllItem, "Apply To All");
    menu.addSeparator();

    const bool zeroLatency = audioProcessor.parameters.getRawParameterValue ("latency_mode")->load() > 0.5f;
    menu.addItem (zeroLatencyItem, "Zero Latency", true, zeroLatency);
    menu.addSeparator();

    juce::PopupMenu help;
    help.addItem (videoTutorialsItem, "Video Tutorials...");
    menu.addSubMenu ("Help & Video", help);
    menu.addSeparator();
    menu.addItem (moreInfoItem, "More Info");
    return menu;
}

void Editor::showMoreMenu()
{
    // showMenuAsync returns at once and the result comes later, when the editor may have been
    // deleted; the safe pointer is null by then.
    juce::Component::SafePointer<Editor> safeThis (this);
    // The menu opens below where the button really is on the screen.
    createMoreMenu().showMenuAsync (juce::PopupMenu::Options()
                                        .withTargetComponent (&moreButton)
                                        .withTargetScreenArea (NativeWindows::screenBoundsOf (moreButton))
                                        .withMinimumWidth (118)
                                        .withStandardItemHeight (22),
                                    [safeThis] (int result) {
                                        if (safeThis != nullptr)
                                            safeThis->handleMoreMenuResult (result);
                                    });
}

void Editor::handleMoreMenuResult (int itemId)
{
    // A menu still open when the processor went.
    if (detached)
        return;

    if (itemId >= firstResizeItem && itemId <= lastResizeItem)
    {
        // Must yield the same width as resizeItemWidth(), by which the menu sets its tick. Item
        // 102 gives (2550 - 2425) / 100 = 1.25, so 1188 x 374.
        const double scale = (25.0 * itemId - 2425.0) / 100.0;
        setSize (juce::roundToInt (logicalWidth * scale), juce::roundToInt (logicalHeight * scale));
        return;
    }

    switch (itemId)
    {
        case copyToOtherSlotItem:
            copyToInactiveSlot (audioProcessor);
            break;

        case importItem:
        {
            // Kept in a member because the dialog is asynchronous and the chooser has to outlive
            // this call.
            fileChooser = std::make_unique<juce::FileChooser> (juce::String (juce::CharPointer_UTF8 ("导入 QX-5T XML 预设")),
                                                               juce::File(), "*.xml", true, false, nullptr);
            juce::Component::SafePointer<Editor> safeThis (this);
            fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                          | juce::FileBrowserComponent::canSelectMultipleItems,
                                      [safeThis] (const juce::FileChooser& chooser) {
                                          if (safeThis != nullptr)
                                              safeThis->importPresetFiles (chooser);
                                      });
            break;
        }

        case applyToAllItem:
        {
            const int w = getWidth(), h = getHeight();
            const auto file = getUiSettingsFile();

            // The width alone is stored, as a new editor derives its height from it.
            juce::XmlElement xml ("QX5TUI");
            xml.setAttribute ("width", w);

            // If the folder cannot be created, the || skips the write and goes straight to the
            // warning. An existing folder counts as success.
            if (file.getParentDirectory().createDirectory().failed() || ! xml.writeTo (file))
                showWarning (juce::String (juce::CharPointer_UTF8 ("无法保存默认界面大小。")));

            // The open editors are resized whether or not the width was saved.
            for (size_t i = 0; i < openEditors.size(); ++i)
                openEditors[i]->setSize (w, h);
            break;
        }

        case zeroLatencyItem:
        {
            // Read again here, as the value may have changed while the menu was open.
            const bool zeroLatency = audioProcessor.parameters.getRawParameterValue ("latency_mode")->load() > 0.5f;
            setParameterValue ("latency_mode", zeroLatency ? 0.0f : 1.0f);
            break;
        }

        case videoTutorialsItem:
            juce::URL (videoTutorialUrl).launchInDefaultBrowser();
            break;

        case moreInfoItem:
            showAboutWindow();
            break;

        // A dismissed menu arrives here with 0 and changes nothing.
        default:
            break;
    }

    timerCallback();
}

void Editor::showAboutWindow()
{
    if (aboutWindow == nullptr)
        aboutWindow = std::make_unique<AboutWindow>();

    // Centred on where the editor really is, kept within that display's user
    // area as the framework's centring does.
    const auto editorArea = NativeWindows::screenBoundsOf (*this);
    // Keeps the window's own size and moves its centre to the editor's. Without a display for that
    // point the area is used as it is; otherwise it stays 12 units inside the display's user area.
    auto area = aboutWindow->getLocalBounds().withCentre (editorArea.getCentre());
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (editorArea.getCentre()))
        area = area.constrainedWithin (display->userArea.reduced (12, 12));
    aboutWindow->setBounds (area);
    NativeWindows::bringToFront (*aboutWindow);
}

void Editor::importPresetFiles (const juce::FileChooser& chooser)
{
    // The :: picks the free function; without it the name would find this member. The errors come
    // back as one list and are shown in a single box.
    const auto errors = ::importPresetFiles (PresetStore (getUserPresetFolder()), chooser.getResults());

    // The panel exists once it has been opened for the first time, and is refreshed even while its
    // window is hidden.
    if (presetPanel != nullptr)
        asPanel (*presetPanel).refresh();

    if (! errors.isEmpty())
        showWarning (errors.joinIntoString ("\n"));
}

void Editor::copyToClipboard()
{
    if (! writeClipboard (audioProcessor))
        showWarning (juce::String (juce::CharPointer_UTF8 ("无法写入复制缓冲。")));
}
