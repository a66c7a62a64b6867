/*
 * Counts the characters of a text that a font has no glyph for. With fontconfig, add stores one
 * character map for each style of a family, and countMissing picks a map by the font's family and
 * style, so add must come first. Elsewhere add does nothing and countMissing asks the font itself.
 * Both ways first drop the characters that draw nothing.
 */
#include "editor/GlyphCoverage.h"

#if JUCE_LINUX || JUCE_BSD
 #include <fontconfig/fontconfig.h>
#endif

namespace
{
// Blanks and control characters draw nothing in any face.
juce::String drawnCharacters (const juce::String& text)
{
    juce::String drawn;
    for (auto c : text)
        if (! juce::CharacterFunctions::isWhitespace (c) && c >= 0x20 && ! (c >= 0x7f && c < 0xa0))
            drawn += c;
    return drawn;
}
} // namespace

GlyphCoverage::GlyphCoverage() = default;
GlyphCoverage::~GlyphCoverage() = default;
GlyphCoverage::GlyphCoverage (GlyphCoverage&&) noexcept = default;
GlyphCoverage& GlyphCoverage::operator= (GlyphCoverage&&) noexcept = default;

#if JUCE_LINUX || JUCE_BSD
// Gives back the one reference that FcCharSetCopy took in add.
void GlyphCoverage::ReleaseCharacters::operator() (_FcCharSet* characters) const
{
    FcCharSetDestroy (characters);
}

void GlyphCoverage::add (const juce::String& family)
{
    if (family.isEmpty() || ! FcInit())
        return;

    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString (pattern, FC_FAMILY, reinterpret_cast<const FcChar8*> (family.toRawUTF8()));
    // Only style and character map are requested; the family is stored as the caller spelled it,
    // which is the spelling countMissing compares with.
    FcObjectSet* objects = FcObjectSetBuild (FC_STYLE, FC_CHARSET, nullptr);
    FcFontSet* fonts = FcFontList (nullptr, pattern, objects);

    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i)
    {
        FcChar8* style = nullptr;
        FcCharSet* characters = nullptr;
        // Both results belong to the font set, so the style is copied and the map gets its own
        // reference before the set is destroyed.
        if (FcPatternGetString (fonts->fonts[i], FC_STYLE, 0, &style) == FcResultMatch
            && FcPatternGetCharSet (fonts->fonts[i], FC_CHARSET, 0, &characters) == FcResultMatch)
            faces.push_back ({ family, juce::String::fromUTF8 (reinterpret_cast<const char*> (style)),
                               std::unique_ptr<_FcCharSet, ReleaseCharacters> (FcCharSetCopy (characters)) });
    }

    if (fonts != nullptr)
        FcFontSetDestroy (fonts);
    FcObjectSetDestroy (objects);
    FcPatternDestroy (pattern);
}

int GlyphCoverage::countMissing (const juce::Font& font, const juce::String& text) const
{
    // The family's face of the font's style, else any face of the family.
    const auto family = font.getTypefaceName(), style = font.getTypefaceStyle();
    const Face* found = nullptr;
    // The first face of the family is kept until one of the right style replaces it: among
    // Regular, Bold and Italic, a Bold font ends at Bold and an unlisted style at Regular.
    for (const auto& face : faces)
        if (face.family == family && (found == nullptr || face.style == style))
            found = &face;

    // Tested before the text, so an unmapped family gives -1 even for empty text.
    if (found == nullptr)
        return unknown;

    int missing = 0;
    for (auto c : drawnCharacters (text))
        if (! FcCharSetHasChar (found->characters.get(), (FcChar32) c))
            ++missing;
    return missing;
}
#else
void GlyphCoverage::add (const juce::String&) {}

int GlyphCoverage::countMissing (const juce::Font& font, const juce::String& text) const
{
    const auto drawn = drawnCharacters (text);
    if (drawn.isEmpty())
        return 0;

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getGlyphPositions (drawn, glyphs, offsets);

    int missing = 0;
    for (auto glyph : glyphs)
        if (glyph == 0 || glyph == 0xffff)
            ++missing;
    return missing;
}
#endif
