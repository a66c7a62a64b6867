#pragma once

#include <juce_graphics/juce_graphics.h>

// The typefaces the interface names ("Arial", "Microsoft YaHei UI") are not on
// every system. This layer maps each name to an installed face: the name itself
// when installed, else a substitute, so that Latin text keeps its metrics and
// Chinese text never renders as boxes.
//
// "Arial" falls back to a metric-compatible face by name. "Microsoft YaHei UI"
// falls back to a CJK face found through fontconfig and loaded from its file,
// since the framework's own font list skips font collections (.ttc), the form
// most CJK faces come in; that face has Latin glyphs too and one style only.
namespace Fonts
{
// The installed family a name maps to (for a CJK face loaded from a file, its
// family name); unknown names map to themselves.
juce::String resolveTypefaceName (const juce::String& requestedName);

// A font of that typeface, height and style flags (juce::Font::plain, bold,
// italic; the CJK substitute ignores them).
juce::Font make (const juce::String& typefaceName, float height, int styleFlags);

// Makes text drawn with the default typeface use the CJK-capable face too; the
// framework finds default fonts through the default look-and-feel.
void installDefaultTypeface();
} // namespace Fonts
