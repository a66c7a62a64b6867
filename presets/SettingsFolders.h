#pragma once

#include <juce_core/juce_core.h>

// Where the plug-in keeps its files. Tests point both folders at a scratch
// directory by setting the environment variable QX5T_FOLDER_ROOT: the user
// application-data folder then becomes <root>/AppData and the temporary folder
// <root>/Temp, so a test run never touches the real user's settings.
namespace SettingsFolders
{
    juce::File getUserApplicationDataFolder();
    juce::File getTemporaryFolder();
}
