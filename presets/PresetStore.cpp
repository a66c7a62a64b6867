#include "presets/PresetStore.h"
#include "editor/ParameterSnapshot.h"
#include "presets/SettingsFolders.h"
#include "processor/FactoryPrograms.h"
#include "processor/ParameterRestore.h"
#include "processor/Processor.h"
#include "processor/XmlInput.h"

#include <algorithm>

namespace
{
    const juce::String presetTag { "QX5TPreset" };
    const juce::Identifier presetNameProperty { "presetName" };

    bool isFactoryProgramName (const juce::String& trimmedName)
    {
        return std::any_of (std::begin (factoryPrograms), std::end (factoryPrograms),
                            [&] (const FactoryProgram& program) { return trimmedName.equalsIgnoreCase (program.name); });
    }

    // Accepts null, so the result of a failed parse can be passed straight in.
    bool isPresetElement (const juce::XmlElement* xml)
    {
        return xml != nullptr && xml->hasTagName (presetTag);
    }

    // Reads the seven values with their defaults; false when one is invalid.
    bool readPresetValues (const juce::XmlElement& xml, PresetStore::Values& values)
    {
        for (size_t i = 0; i < snapshotParameterIds.size(); ++i)
        {
            const double value = xml.getDoubleAttribute (snapshotParameterIds[i], missingSnapshotValue (i));

            // Checked as a double before it is narrowed to float. On false, values may be partly
            // filled and must not be used.
            if (! isValidSnapshotValue (value))
                return false;

            values[i] = (float) value;
        }

        return true;
    }
}

juce::File getUserPresetFolder()
{
    return SettingsFolders::getUserApplicationDataFolder().getChildFile ("QX Audio/QX-5T/Presets");
}

PresetStore::PresetStore (juce::File presetFolder) : folder (std::move (presetFolder)) {}

juce::Array<juce::File> PresetStore::findXmlFiles() const
{
    // A missing folder counts as having no presets; savePreset() creates it when needed.
    if (! folder.isDirectory())
        return {};

    return folder.findChildFiles (juce::File::findFiles, false, "*.xml");
}

bool PresetStore::nameTakenByAnotherFile (const juce::String& trimmedName, const juce::File& except) const
{
    // Any parsable file counts, whatever its root: a foreign file that carries
    // the name would otherwise make two presets look alike after a fix by hand.
    for (const auto& file : findXmlFiles())
    {
        // Lets a rename meet its own old name, so "drums" can become "Drums". Saving passes an
        // empty file, which excludes none.
        if (file == except)
            continue;

        if (const auto xml = XmlInput::parseFile (file))
            if (trimmedName.equalsIgnoreCase (xml->getStringAttribute ("name")))
                return true;
    }

    return false;
}

std::vector<PresetEntry> PresetStore::listPresets (Processor& processor) const
{
    std::vector<PresetEntry> entries;

    for (int i = 0; i < processor.getNumPrograms(); ++i)
        entries.push_back ({ processor.getProgramName (i), i, {} });

    for (const auto& file : findXmlFiles())
    {
        const auto xml = XmlInput::parseFile (file);

        // Files that do not parse or have another root element are left out without an error.
        if (isPresetElement (xml.get()))
            entries.push_back ({ xml->getStringAttribute ("name"), -1, file });
    }

    // The stable sort keeps the order of insertion among names that differ at most in case, so
    // factory rows stay ahead of user rows.
    std::stable_sort (entries.begin(), entries.end(), [] (const PresetEntry& a, const PresetEntry& b) {
        return a.name.compareIgnoreCase (b.name) < 0;
    });

    return entries;
}

// Checks the name before it touches the disk, so a refused name leaves neither a folder nor a file
// behind.
juce::Result PresetStore::savePreset (const juce::String& name, const Values& values, juce::File& writtenFile) const
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return juce::Result::fail (juce::CharPointer_UTF8 ("请输入预设名称。"));

    if (isFactoryProgramName (trimmed))
        return juce::Result::fail (juce::CharPointer_UTF8 ("请使用不同于出厂预设的名称。"));

    if (nameTakenByAnotherFile (trimmed, {}))
        return juce::Result::fail (juce::CharPointer_UTF8 ("同名预设已存在，请使用新的名称。"));

    const auto created = folder.createDirectory();
    if (created.failed())
        return created;

    juce::XmlElement xml (presetTag);
    xml.setAttribute ("name", trimmed);

    for (size_t i = 0; i < snapshotParameterIds.size(); ++i)
        xml.setAttribute (snapshotParameterIds[i], (double) values[i]);

    // A random file name avoids clashes and characters that a preset name may hold but a path may
    // not. The output is set before writing, so it means something only when the result is ok.
    writtenFile = folder.getChildFile (juce::Uuid().toString() + ".xml");

    if (! xml.writeTo (writtenFile))
        return juce::Result::fail (juce::CharPointer_UTF8 ("无法保存预设。"));

    return juce::Result::ok();
}

juce::Result PresetStore::loadPreset (const PresetEntry& entry, Processor& processor) const
{
    if (! entry.isUserPreset())
    {
        processor.setCurrentProgram (entry.index);
        // The host shows the program it last chose itself until told otherwise;
        // its VST3 program parameter then follows. A user preset leaves it.
        processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
        return juce::Result::ok();
    }

    const auto xml = XmlInput::parseFile (entry.file);
    if (! isPresetElement (xml.get()))
        return juce::Result::fail (juce::CharPointer_UTF8 ("预设文件无效。"));

    const auto name = xml->getStringAttribute ("name");

    Values values {};
    if (! readPresetValues (*xml, values))
        return juce::Result::fail (juce::CharPointer_UTF8 ("预设参数无效。"));

    for (size_t i = 0; i < snapshotParameterIds.size(); ++i)
    {
        if (auto* parameter = processor.parameters.getParameter (snapshotParameterIds[i]))
            ParameterRestore::setInGesture (*parameter, values[i]);
    }

    processor.setPresetName (name);
    return juce::Result::ok();
}

juce::Result PresetStore::renamePreset (const PresetEntry& entry, const juce::String& newName) const
{
    const auto trimmed = newName.trim();

    // The file must lie directly in this store's folder, so an entry from elsewhere is never
    // rewritten.
    if (! entry.isUserPreset() || entry.file.getParentDirectory() != folder || trimmed.isEmpty())
        return juce::Result::fail (juce::CharPointer_UTF8 ("无法重命名此预设。"));

    if (isFactoryProgramName (trimmed))
        return juce::Result::fail (juce::CharPointer_UTF8 ("请使用不同于出厂预设的名称。"));

    if (nameTakenByAnotherFile (trimmed, entry.file))
        return juce::Result::fail (juce::CharPointer_UTF8 ("同名预设已存在。"));

    auto xml = XmlInput::parseFile (entry.file);
    if (xml == nullptr)
        return juce::Result::fail (juce::CharPointer_UTF8 ("无法读取预设。"));

    // Changing the parsed document and writing it back keeps the stored values and any other
    // attributes.
    xml->setAttribute ("name", trimmed);

    if (! xml->writeTo (entry.file))
        return juce::Result::fail (juce::CharPointer_UTF8 ("无法写入预设。"));

    return juce::Result::ok();
}

juce::Result PresetStore::deletePreset (const PresetEntry& entry) const
{
    if (! entry.isUserPreset() || entry.file.getParentDirectory() != folder)
        return juce::Result::fail (juce::CharPointer_UTF8 ("出厂预设不能删除。"));

    // JUCE also reports success when the file is already gone, so deleting twice is no error.
    if (! entry.file.deleteFile())
        return juce::Result::fail (juce::CharPointer_UTF8 ("无法删除预设。"));

    return juce::Result::ok();
}

juce::Result PresetStore::importPresetFile (const juce::File& file, juce::File& writtenFile) const
{
    if (file.getSize() > importSizeLimit)
        return juce::Result::fail (juce::CharPointer_UTF8 ("预设文件过大。"));

    // Read at most one byte past the limit, so a file that grows after the size
    // check is still refused rather than read whole.
    juce::MemoryBlock data;
    if (juce::FileInputStream stream (file); stream.openedOk())
        stream.readIntoMemoryBlock (data, importSizeLimit + 1);

    // A file of exactly the limit passes; the one extra byte that may have been read is what
    // reveals a longer one.
    if ((juce::int64) data.getSize() > importSizeLimit)
        return juce::Result::fail (juce::CharPointer_UTF8 ("预设文件过大。"));

    const auto xml = XmlInput::parse (data.getData(), data.getSize());
    if (! isPresetElement (xml.get()))
        return juce::Result::fail (juce::CharPointer_UTF8 ("请选择 QX-5T XML 预设文件。"));

    Values values {};
    if (! readPresetValues (*xml, values))
        return juce::Result::fail (juce::CharPointer_UTF8 ("预设参数无效。"));

    // Only the name and the checked values go on, into a new file; other attributes are dropped
    // and the source file is not changed.
    return savePreset (xml->getStringAttribute ("name"), values, writtenFile);
}

// Goes on after a failure and returns one line for each refused file, so an empty result means
// that all were imported. Each preset is on disk before the next is checked: of two files both
// named "Vocal", the second is refused as a duplicate.
juce::StringArray importPresetFiles (const PresetStore& store, const juce::Array<juce::File>& files)
{
    juce::StringArray errors;

    for (const auto& file : files)
    {
        juce::File written;
        const auto result = store.importPresetFile (file, written);

        if (result.failed())
            errors.add (file.getFileName() + ": " + result.getErrorMessage());
    }

    return errors;
}
