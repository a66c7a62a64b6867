#pragma once

#include <string>

// Damaged and hostile texts shared by the tests of every reader of outside XML.
namespace hostile
{
// `head` (an open root tag), then `levels` nested <n> elements, closed again,
// then the root's closing tag `tail`.
inline std::string nested (const std::string& head, int levels, const std::string& tail)
{
    std::string text = head;
    text.reserve (head.size() + tail.size() + (size_t) levels * 7);
    for (int i = 0; i < levels; ++i)
        text += "<n>";
    for (int i = 0; i < levels; ++i)
        text += "</n>";
    return text + tail;
}

// `head`, then `levels` <n> tags that are never closed: the parser recursed
// through all of them before it found the text cut short.
inline std::string unclosed (const std::string& head, int levels)
{
    std::string text = head;
    for (int i = 0; i < levels; ++i)
        text += "<n>";
    return text;
}

// The framework's parser used to read past the end of this: a value cut off
// inside a three-byte character (0xED must be followed by 0x80..0x9F).
inline const std::string cutOffUtf8 = std::string ("<QX5T><PARAM id=\"") + "\xED\x69";

// Nesting deep enough to have overflowed a 1 MB stack in the framework's parser.
constexpr int stackBreakingDepth = 100000;
} // namespace hostile
