/*
 * Picks each folder at call time: a child of the override root when the environment gives a usable
 * one, otherwise the system location, with an empty File meaning no override.
 */
#include "presets/SettingsFolders.h"

namespace
{
    juce::File overriddenFolder (const char* child)
    {
        const auto root = juce::SystemStats::getEnvironmentVariable ("QX5T_FOLDER_ROOT", {});

        // A relative root is ignored, since juce::File expects absolute paths.
        if (root.isEmpty() || ! juce::File::isAbsolutePath (root))
            return {};

        return juce::File (root).getChildFile (child);
    }
}

juce::File SettingsFolders::getUserApplicationDataFolder()
{
    const auto folder = overriddenFolder ("AppData");
    return folder != juce::File() ? folder
                                  : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File SettingsFolders::getTemporaryFolder()
{
    auto folder = overriddenFolder ("Temp");

    if (folder == juce::File())
        return juce::File::getSpecialLocation (juce::File::tempDirectory);

    // Only this overridden folder is created here.
    folder.createDirectory();
    return folder;
}
