#pragma once

#include <juce_graphics/juce_graphics.h>

// The typefaces the interface names ("Arial", "Microsoft YaHei UI") are not on
// every system. This layer maps each name to an installed face: the name itself
// when installed, else a metric-compatible or CJK-capable substitute, so that
// Latin text keeps its metrics and Chinese text never renders as boxes.
namespace Fonts
{
juce::String resolveTypefaceName (const juce::String& requestedName);

// A font of that typeface (resolved as above), height and style flags
// (juce::Font::plain, bold, italic).
juce::Font make (const juce::String& typefaceName, float height, int styleFlags);

// Makes text drawn with the default typeface resolve to the CJK-capable face
// too; the framework looks default fonts up through the default look-and-feel.
void installDefaultTypeface();
} // namespace Fonts
