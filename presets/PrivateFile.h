#pragma once

#include <juce_core/juce_core.h>

// Reading and writing files that live in a folder other users can write to
// (the temporary folder is shared on Linux). Another account can plant a file
// or a symbolic link under a known name there, so a read accepts only a regular
// file, not a link, owned by the current user, and a write goes to a fresh
// private file that is then renamed over the target.
namespace PrivateFile
{
    // Fills `data` with the file's bytes and returns true when `file` is such a
    // file of at most `maxBytes` bytes; returns false without touching `data` otherwise.
    bool readOwnedRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data);

    // Replaces `file` with `text` (UTF-8). The previous file stays when any
    // step fails.
    bool replaceWithText (const juce::File& file, const juce::String& text);
}
