#pragma once

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <cstdlib>

// Points the plug-in's user application-data and temporary folders at a fresh
// scratch directory for the duration of one test, and removes it afterwards.
class ScratchFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A unique name: tests run in parallel processes.
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("qx5t-test-" + juce::Uuid().toString());
        ASSERT_FALSE (root.exists());
        ASSERT_TRUE (root.createDirectory().wasOk());
        ::setenv ("QX5T_FOLDER_ROOT", root.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        ::unsetenv ("QX5T_FOLDER_ROOT");
        root.deleteRecursively (false);
    }

    juce::File appData() const { return root.getChildFile ("AppData"); }
    juce::File temp() const { return root.getChildFile ("Temp"); }

    static juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    static void writeFile (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
    }

    juce::File root;
};
