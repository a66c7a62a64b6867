#pragma once

#include <juce_graphics/juce_graphics.h>

// The toolbar pieces, drawn straight in pixels. Button backgrounds are drawn
// three-slice by the editor with 4-pixel caps, so corners stay inside them.
namespace skin
{
enum class ButtonPiece { middle, left, right };

juce::Image renderButtonPiece (ButtonPiece piece, bool highlighted);
juce::Image renderChevron (bool pointsLeft);  // 16 x 24
juce::Image renderMoreIcon();                 // 28 x 8
juce::Image renderDropdownArrow();            // 14 x 14
} // namespace skin
