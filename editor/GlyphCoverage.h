#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
struct _FcCharSet;
#endif

// Which characters a face draws a glyph for, asked of the platform. The
// framework's FreeType faces (Linux) draw a missing character with the face's
// box and report it as present, so there the faces' character maps come from
// fontconfig; elsewhere the face's own glyph indices tell (DirectWrite reports
// a missing glyph as index 0, GDI as 0xffff).
class GlyphCoverage
{
public:
    GlyphCoverage();
    ~GlyphCoverage();
    GlyphCoverage (GlyphCoverage&&) noexcept;
    GlyphCoverage& operator= (GlyphCoverage&&) noexcept;

    // Reads the character maps of every style of that family (Linux only).
    void add (const juce::String& family);

    // The characters of text the font has no glyph for; blanks and control
    // characters do not count. On Linux the count for a family not added is
    // unknown.
    int countMissing (const juce::Font& font, const juce::String& text) const;
    static constexpr int unknown = -1;

private:
#if JUCE_LINUX || JUCE_BSD
    struct ReleaseCharacters
    {
        void operator() (_FcCharSet* characters) const;
    };

    struct Face
    {
        juce::String family, style;
        std::unique_ptr<_FcCharSet, ReleaseCharacters> characters;
    };
    std::vector<Face> faces;
#endif
};
