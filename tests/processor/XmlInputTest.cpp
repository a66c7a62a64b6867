/*
 * Feeds texts to XmlInput and checks that what it accepts and what it refuses stay as listed. Two
 * tables carry most of the cases: each text goes through isAcceptable and through parse, so the
 * check before parsing and the parse itself have to agree. The later tests wrap such texts in the
 * binary framing for parseStateChunk, or write them to a temporary file for parseFile, and probe
 * the size limits to the byte. A refusal shows as a null result.
 */
#include "processor/XmlInput.h"
#include "tests/processor/HostileText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
// Passes the length along with the bytes, so a zero byte inside the text does not shorten what the
// check is given.
bool accepted (const std::string& text)
{
    return XmlInput::isAcceptable (text.data(), text.size());
}

std::string deep (int levels)
{
    // The r element around the nested part is a level itself, hence one less.
    return hostile::nested ("<r>", levels - 1, "</r>");
}

juce::MemoryBlock framed (const std::string& text)
{
    // The framework's binary XML framing, written by hand so that any text fits.
    juce::MemoryOutputStream out;
    // Two four-byte integers, the second the text's length, then the text and a zero byte: nine
    // bytes more than the text. writeInt is little-endian, so the length's lowest byte is at index
    // 4, which the tests below patch.
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace

TEST (XmlInput, AcceptsWhatTheFormatsWrite)
{
    const std::string texts[] = {
        // What the framework writes for a state, a preset and the clipboard.
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<QX5T presetName=\"A &amp; B &lt;&quot;&apos;&gt; &#10;&#x4E2D;\">"
        "<PARAM id=\"mix\" value=\"0.5\"/><Comparison active=\"1\"><A name=\"\xE9\xA2\x84\xE8\xAE\xBE\" gain=\"0.25\"/>"
        "<B/></Comparison></QX5T>",
        "\xEF\xBB\xBF<!-- by hand --><?pi x?>\r\n<QX5TPreset name='single quotes' mix = \"1\" />",
        "<a x=\"&AMP;\"/>",                                  // the parser reads the names in any case
        "<a><![CDATA[<b><c>]]>text with > in it</a>",
        "<a x=\"<b>\" y='/>'>\n  <!-- <c> -->\n</a >",
        "<a/>trailing text the parser never reads <<<",
        std::string ("<a/>\0<<<", 8),                       // the text ends at a zero byte
        "<a>\xF0\x9F\x8E\x9B\xF4\x8F\xBF\xBF</a>",          // four-byte characters up to U+10FFFF
        deep (XmlInput::maxDepth),
    };
    for (const auto& text : texts)
    {
        EXPECT_TRUE (accepted (text)) << text.substr (0, 200);
        const auto xml = XmlInput::parse (text.data(), text.size());
        EXPECT_NE (xml, nullptr) << text.substr (0, 200);
    }

    // Characters written as raw bytes and one written as a reference end up in the same string:
    // U+4E2D is E4 B8 AD in UTF-8, the last three bytes expected below.
    const std::string chinese = "<a name=\"\xE9\xA2\x84\xE8\xAE\xBE &#x4E2D;\"/>";
    const auto xml = XmlInput::parse (chinese.data(), chinese.size());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("name"), juce::String (juce::CharPointer_UTF8 ("\xE9\xA2\x84\xE8\xAE\xBE \xE4\xB8\xAD")));
}

TEST (XmlInput, RefusesDamagedAndHostileText)
{
    // Near misses matter as much as plain damage. C0 BC and E0 80 BC both decode to 3C, the
    // less-than sign, if overlong forms are let through; ED A0 80 gives D800; F4 90 80 80 gives
    // 110000, one past the last code point. The nine-digit reference names the ordinary character
    // 41, so it is the digit count that gets it refused.
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        { "one level too deep", deep (XmlInput::maxDepth + 1) },
        { "stack-breaking depth", deep (hostile::stackBreakingDepth) },
        { "cut off inside a character", hostile::cutOffUtf8 },
        { "ends inside a character", "<a x=\"\xE4\xB8" },
        { "ends inside a character, closed", "<a x=\"\xE4\xB8\"/>" },
        { "overlong '<'", "<a x=\"\xC0\xBC\"/>" },
        { "overlong three bytes", "<a x=\"\xE0\x80\xBC\"/>" },
        { "surrogate", "<a x=\"\xED\xA0\x80\"/>" },
        { "above U+10FFFF", "<a x=\"\xF4\x90\x80\x80\"/>" },
        { "stray continuation byte", "<a x=\"\x80\"/>" },
        { "Latin-1 byte", "<a x=\"caf\xE9\"/>" },
        { "DOCTYPE with a file entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"/etc/passwd\">]><a x=\"&e;\"/>" },
        { "DOCTYPE with looping entities", "<!DOCTYPE a [<!ENTITY x \"&y;\"><!ENTITY y \"&x;\">]><a>&x;</a>" },
        { "DOCTYPE defining its entity", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>" },
        { "DOCTYPE and nothing else", "<!DOCTYPE a><a/>" },
        { "unknown entity", "<a x=\"&e;\"/>" },
        { "unterminated reference", "<a x=\"&amp\"/>" },
        { "reference to zero", "<a x=\"&#0;\"/>" },
        { "reference to a surrogate", "<a x=\"&#xD800;\"/>" },
        { "reference past Unicode", "<a x=\"&#x110000;\"/>" },
        { "empty reference", "<a x=\"&#;\"/>" },
        { "reference of nine hex digits", "<a x=\"&#x000000041;\"/>" },
        // A scanner that closed "<!-->" at once, or skipped quotes the parser
        // does not read as quotes, would miss the nesting after them.
        { "comment opened by <!-->", "<r><!--></r>-->" + hostile::nested ("", 200, "") + "</r>" },
        { "quote the parser does not read", "<r><a x\"" + hostile::nested ("", 200, "") + "\"/></r>" },
        { "unterminated comment", "<a><!-- </a>" },
        { "unterminated CDATA", "<a><![CDATA[ </a>" },
        { "unterminated attribute", "<a x=\"1/>" },
        { "unclosed root", "<a><b/>" },
        { "unquoted attribute", "<a x=1/>" },
        { "blank after <", "< a/>" },
        { "other markup declaration", "<a><!ELEMENT a ANY></a>" },
        { "text before the root", "text<a/>" },
        { "nothing", "" },
        { "only a byte-order mark", "\xEF\xBB\xBF" },
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE (accepted (c.text)) << c.what;
        // parse has to give null by itself, without the caller asking isAcceptable first.
        EXPECT_EQ (XmlInput::parse (c.text.data(), c.text.size()), nullptr) << c.what;
    }
    EXPECT_FALSE (XmlInput::isAcceptable (nullptr, 0));
}

TEST (XmlInput, StateChunkFramingAndBound)
{
    const std::string state = "<QX5T presetName=\"x\"><PARAM id=\"mix\" value=\"0.5\"/></QX5T>";
    juce::MemoryBlock written;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (state), written);
    ASSERT_NE (XmlInput::parseStateChunk (written.getData(), (int) written.getSize()), nullptr);

    // A length field past the end is cut to the bytes there.
    auto longer = framed (state);
    // The text is 57 bytes long, and the field now claims 127.
    longer[4] = (char) 0x7f;
    EXPECT_NE (XmlInput::parseStateChunk (longer.getData(), (int) longer.getSize()), nullptr);

    // A huge but flat chunk just inside the bound parses; one byte more is refused.
    const std::string head = "<QX5T presetName=\"";
    const std::string tail = "\"/>";
    // Nine is the framing's overhead from framed(), so the whole chunk, not its text, comes to
    // exactly the limit.
    const auto fill = (size_t) XmlInput::stateChunkSizeLimit - 9 - head.size() - tail.size();
    const auto atLimit = framed (head + std::string (fill, 'x') + tail);
    ASSERT_EQ ((int) atLimit.getSize(), XmlInput::stateChunkSizeLimit);
    EXPECT_NE (XmlInput::parseStateChunk (atLimit.getData(), (int) atLimit.getSize()), nullptr);
    const auto overLimit = framed (head + std::string (fill + 1, 'x') + tail);
    EXPECT_EQ (XmlInput::parseStateChunk (overLimit.getData(), (int) overLimit.getSize()), nullptr);

    auto zeroLength = framed (state);
    zeroLength[4] = zeroLength[5] = zeroLength[6] = zeroLength[7] = 0;
    auto cutLength = framed (state);
    // 57 - 3 = 54 leaves the text ending in the middle of the closing tag. The other three length
    // bytes are zero already.
    cutLength[4] = (char) (state.size() - 3);    // ends before the root closes
    // The last chunk is the eight header bytes with no text behind them.
    const juce::MemoryBlock refused[] = { framed (hostile::cutOffUtf8), framed (deep (hostile::stackBreakingDepth)),
                                          zeroLength, cutLength, juce::MemoryBlock (written.getData(), 8) };
    for (const auto& chunk : refused)
        EXPECT_EQ (XmlInput::parseStateChunk (chunk.getData(), (int) chunk.getSize()), nullptr);
    EXPECT_EQ (XmlInput::parseStateChunk (nullptr, 100), nullptr);
    EXPECT_EQ (XmlInput::parseStateChunk (written.getData(), -1), nullptr);
}

TEST (XmlInput, FilesAreReadUpToTheLimit)
{
    const auto file = juce::File::createTempFile (".xml");
    const std::string head = "<a x=\"";
    const std::string tail = "\"/>";
    const auto fill = (size_t) XmlInput::fileSizeLimit - head.size() - tail.size();

    ASSERT_TRUE (file.replaceWithText (head + std::string (fill, 'y') + tail));
    // Confirms that writing added no bytes, such as a byte-order mark, or the next check would not
    // sit on the limit.
    ASSERT_EQ (file.getSize(), XmlInput::fileSizeLimit);
    EXPECT_NE (XmlInput::parseFile (file), nullptr);

    ASSERT_TRUE (file.replaceWithText (head + std::string (fill + 1, 'y') + tail));
    EXPECT_EQ (XmlInput::parseFile (file), nullptr);
    // The same file parses once the caller raises the limit by one, so its size was the reason for
    // the refusal.
    EXPECT_NE (XmlInput::parseFile (file, XmlInput::fileSizeLimit + 1), nullptr);

    file.deleteFile();
    EXPECT_EQ (XmlInput::parseFile (file), nullptr);
}
