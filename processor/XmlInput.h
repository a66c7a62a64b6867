#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// The one way outside data becomes XML here: state chunks from the host,
// preset files, the settings clipboard and the editor's settings file.
//
// The framework's parser recurses once per element level and trusts its input
// to be valid UTF-8, so text is checked before it gets there: the size is
// bounded, the bytes must be valid UTF-8 (nothing cut off, overlong or outside
// Unicode), and a scan that keeps only a counter checks the markup against the
// plain subset the formats use: elements nested at most maxDepth deep,
// attributes in quotes, comments, processing instructions and CDATA, the five
// named references and numeric ones to real characters; no DOCTYPE (the
// formats have none, and its entities could pull in other files or expand
// without end). Anything else is refused as a whole, before parsing.
namespace XmlInput
{
    // Deepest element nesting accepted. The deepest format, the state chunk,
    // needs three levels (root, "Comparison", slot); the rest is headroom.
    inline constexpr int maxDepth = 16;

    // Largest preset, clipboard or settings file read.
    inline constexpr juce::int64 fileSizeLimit = 65536;

    // Largest state chunk accepted, framing included. A real chunk is about a
    // kilobyte; a preset name long enough to come near this is not one.
    inline constexpr int stateChunkSizeLimit = 1024 * 1024;

    // True when the bytes are acceptable text for parse(): at most the given
    // size, valid UTF-8, and markup that passes the scan. The text ends at the
    // first zero byte, as the framework reads it; a leading byte-order mark is skipped.
    bool isAcceptable (const void* data, size_t size);

    // The document's root element, or nullptr when the text is not acceptable
    // or does not parse.
    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size);

    // Reads at most maxBytes of a file and parses them; nullptr when the file
    // is missing, unreadable, larger or not acceptable.
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::int64 maxBytes = fileSizeLimit);

    // A host state chunk in the framework's binary XML framing (the form
    // AudioProcessor::copyXmlToBinary writes), at most stateChunkSizeLimit bytes.
    std::unique_ptr<juce::XmlElement> parseStateChunk (const void* data, int sizeInBytes);
}
