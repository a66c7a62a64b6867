#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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

// For text that users write or name (preset names, search text): the font
// make gives when its face has a glyph for every character of text, else the
// same in the CJK face (which has Latin glyphs too) if that lacks fewer. Cheap
// enough to call on every paint: the faces' character maps are read once.
juce::Font forText (const juce::String& text, const juce::String& typefaceName, float height, int styleFlags);

// The characters of text that font has no glyph for; blanks and control
// characters do not count. -1 when unknown (a face this layer did not map).
int countMissingGlyphs (const juce::Font& font, const juce::String& text);

// Keeps a text editor's text in the face forText picks for it. As the editor's
// input filter it changes the face before typed or pasted text is drawn;
// deletions and setText pass it by, so call apply after every text change.
class TextFace : public juce::TextEditor::InputFilter
{
public:
    TextFace (const juce::String& typefaceName, float height, int styleFlags);

    // Gives the editor the design font and this filter (not owned).
    void attach (juce::TextEditor& editor);
    void apply (juce::TextEditor& editor, const juce::String& text) const;
    juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override;

private:
    juce::String typefaceName;
    float height;
    int styleFlags;
};

// Makes "Microsoft YaHei UI" (or its substitute) the default sans-serif face of
// that look-and-feel.
void setDefaultTypeface (juce::LookAndFeel& lookAndFeel);

// The same for the default look-and-feel (each editor calls it): the framework
// finds the typeface of every font through it, so this is what makes default
// text (tooltips, warning boxes) draw Chinese glyphs.
void installDefaultTypeface();
} // namespace Fonts
