#include "processor/XmlInput.h"

#include <cstring>

namespace
{
using Byte = unsigned char;

// The framework's tag for XML written by AudioProcessor::copyXmlToBinary.
constexpr juce::uint32 binaryXmlMagic = 0x21324356;

bool isContinuation (Byte b) { return (b & 0xc0) == 0x80; }

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF,
// no sequence cut off by the end of the text.
bool isValidUtf8 (const Byte* p, size_t size)
{
    const Byte* const end = p + size;

    while (p < end)
    {
        const Byte lead = *p;

        if (lead < 0x80)
        {
            ++p;
            continue;
        }

        size_t length = 0;
        Byte low = 0x80, high = 0xbf;   // the range of the second byte

        if (lead >= 0xc2 && lead <= 0xdf)       length = 2;
        else if (lead == 0xe0)                  { length = 3; low = 0xa0; }
        else if (lead >= 0xe1 && lead <= 0xec)  length = 3;
        else if (lead == 0xed)                  { length = 3; high = 0x9f; }
        else if (lead >= 0xee && lead <= 0xef)  length = 3;
        else if (lead == 0xf0)                  { length = 4; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3)  length = 4;
        else if (lead == 0xf4)                  { length = 4; high = 0x8f; }
        else                                    return false;

        if ((size_t) (end - p) < length || p[1] < low || p[1] > high)
            return false;

        for (size_t i = 2; i < length; ++i)
            if (! isContinuation (p[i]))
                return false;

        p += length;
    }

    return true;
}

// Walks the markup the way the framework's parser reads it, but keeps only a
// depth counter, and refuses every construct outside the plain subset (where
// the parser's recovery from a fault could read the text differently).
class MarkupScan
{
public:
    MarkupScan (const char* text, size_t size) : p (text), end (text + size) {}

    bool document()
    {
        skipMisc();

        bool selfClosing = false;
        if (! startTag (selfClosing))
            return false;

        // Whatever follows the root element is never parsed.
        for (int depth = selfClosing ? 0 : 1; depth > 0;)
        {
            if (p == end)
                return false;

            if (*p == '&')
            {
                if (! reference())
                    return false;
            }
            else if (*p != '<')
            {
                ++p;
            }
            else if (startsWith ("<!--") || startsWith ("<?") || startsWith ("<![CDATA["))
            {
                if (! skipSection())
                    return false;
            }
            else if (startsWith ("</"))
            {
                p += 2;
                name();
                skipSpace();
                if (p == end || *p != '>')
                    return false;
                ++p;
                --depth;
            }
            else
            {
                if (! startTag (selfClosing))
                    return false;
                if (! selfClosing && ++depth > XmlInput::maxDepth)
                    return false;
            }
        }

        return true;
    }

private:
    // The parser's white space: blank and the control characters 9 to 13.
    static bool isSpace (char c) { return c == ' ' || (c >= 9 && c <= 13); }

    // ASCII name characters only; the parser's wider set depends on the locale.
    static bool isNameChar (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == ':' || c == '.';
    }

    bool startsWith (const char* s) const
    {
        const auto length = std::strlen (s);
        return (size_t) (end - p) >= length && std::memcmp (p, s, length) == 0;
    }

    bool startsWithIgnoringCase (const char* s) const
    {
        const auto length = std::strlen (s);
        if ((size_t) (end - p) < length)
            return false;
        for (size_t i = 0; i < length; ++i)
            if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (Byte) p[i]) != (juce::juce_wchar) s[i])
                return false;
        return true;
    }

    bool skipPast (const char* s)
    {
        const auto length = std::strlen (s);
        for (; (size_t) (end - p) >= length; ++p)
        {
            if (std::memcmp (p, s, length) == 0)
            {
                p += length;
                return true;
            }
        }
        p = end;
        return false;
    }

    void skipSpace()
    {
        while (p != end && isSpace (*p))
            ++p;
    }

    // A comment, processing instruction or CDATA section. As in the parser,
    // the end marker is looked for only after the opening one ("<!-->" does
    // not close itself).
    bool skipSection()
    {
        const std::pair<const char*, const char*> sections[] = { { "<!--", "-->" }, { "<?", "?>" }, { "<![CDATA[", "]]>" } };
        for (const auto& [open, close] : sections)
        {
            if (startsWith (open))
            {
                p += std::strlen (open);
                return skipPast (close);
            }
        }
        return false;
    }

    // White space, comments and processing instructions before the root.
    void skipMisc()
    {
        for (;;)
        {
            skipSpace();
            if (! (startsWith ("<!--") || startsWith ("<?")) || ! skipSection())
                return;
        }
    }

    bool name()
    {
        const auto* start = p;
        while (p != end && isNameChar (*p))
            ++p;
        return p != start;
    }

    // "<name attr="value" ...>" or "/>"; the caller stands on the '<'.
    bool startTag (bool& selfClosing)
    {
        if (p == end || *p != '<')
            return false;
        ++p;
        if (! name())
            return false;

        for (;;)
        {
            skipSpace();
            if (startsWith ("/>"))
            {
                p += 2;
                selfClosing = true;
                return true;
            }
            if (p != end && *p == '>')
            {
                ++p;
                selfClosing = false;
                return true;
            }
            if (! name())
                return false;
            skipSpace();
            if (p == end || *p != '=')
                return false;
            ++p;
            skipSpace();
            if (! quoted())
                return false;
        }
    }

    bool quoted()
    {
        if (p == end || (*p != '"' && *p != '\''))
            return false;

        const char quote = *p++;
        while (p != end && *p != quote)
        {
            if (*p == '&')
            {
                if (! reference())
                    return false;
            }
            else
            {
                ++p;
            }
        }

        if (p == end)
            return false;
        ++p;
        return true;
    }

    // "&amp;" and the other four (any case, as the parser reads them), or a
    // numeric reference to a Unicode scalar value other than zero.
    bool reference()
    {
        ++p;
        for (const char* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            if (startsWithIgnoringCase (named))
            {
                p += std::strlen (named);
                return true;
            }
        }

        if (p == end || *p != '#')
            return false;
        ++p;

        const bool hex = p != end && (*p == 'x' || *p == 'X');
        if (hex)
            ++p;

        juce::int64 code = 0;
        int digits = 0;
        for (; p != end && *p != ';'; ++p, ++digits)
        {
            const int digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (Byte) *p)
                                  : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
            if (digit < 0 || digits == (hex ? 8 : 12))
                return false;
            code = code * (hex ? 16 : 10) + digit;
        }

        if (p == end || digits == 0)
            return false;
        ++p;
        return code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
    }

    const char* p;
    const char* const end;
};

// The text up to its first zero byte, without a leading byte-order mark.
std::pair<const char*, size_t> textOf (const void* data, size_t size)
{
    auto* text = static_cast<const char*> (data);
    if (text == nullptr)
        return { "", 0 };

    if (const void* zero = std::memchr (text, 0, size))
        size = (size_t) (static_cast<const char*> (zero) - text);

    if (size >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
    {
        text += 3;
        size -= 3;
    }

    return { text, size };
}
} // namespace

bool XmlInput::isAcceptable (const void* data, size_t size)
{
    const auto [text, length] = textOf (data, size);
    return isValidUtf8 (reinterpret_cast<const Byte*> (text), length) && MarkupScan (text, length).document();
}

std::unique_ptr<juce::XmlElement> XmlInput::parse (const void* data, size_t size)
{
    if (! isAcceptable (data, size))
        return nullptr;

    // Parsed from a string, the document has no input source, so nothing it
    // names can make the parser open another file.
    const auto [text, length] = textOf (data, size);
    return juce::XmlDocument (juce::String::fromUTF8 (text, (int) length)).getDocumentElement();
}

std::unique_ptr<juce::XmlElement> XmlInput::parseFile (const juce::File& file, juce::int64 maxBytes)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return nullptr;

    // One byte past the limit shows a file that is too large, even one that
    // grows while it is read.
    juce::MemoryBlock data;
    stream.readIntoMemoryBlock (data, maxBytes + 1);
    if ((juce::int64) data.getSize() > maxBytes)
        return nullptr;

    return parse (data.getData(), data.getSize());
}

std::unique_ptr<juce::XmlElement> XmlInput::parseStateChunk (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > stateChunkSizeLimit
        || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return nullptr;

    // The framing's length counts the text without its closing zero byte; a
    // length past the end is cut to the bytes there, as the framework does.
    const auto declared = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);
    if (declared <= 0)
        return nullptr;

    return parse (static_cast<const char*> (data) + 8, (size_t) juce::jmin (sizeInBytes - 8, declared));
}
