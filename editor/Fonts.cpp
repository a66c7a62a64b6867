/*
 * Maps the Arial and Microsoft YaHei names to faces the system can draw, and picks between them
 * for a given text. Everything rests on resolved(), which searches the installed families once and
 * keeps the chosen names, a face loaded from a file if needed, and their glyph coverage. make
 * turns a name into a font from that record, forText compares two such fonts by their missing
 * glyphs, and TextFace applies the winner to a text editor.
 */
#include "editor/Fonts.h"
#include "editor/GlyphCoverage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <fontconfig/fontconfig.h>
#endif


namespace Fonts
{
namespace
{
// In order of preference: with Liberation Sans and DejaVu Sans installed but no Arial,
// firstInstalled returns Liberation Sans.
const char* const arialSubstitutes[] = { "Arial", "Liberation Sans", "Arimo", "DejaVu Sans" };
const char* const chineseFaces[] = { "Microsoft YaHei UI", "Microsoft YaHei" };

bool isChineseFaceName (const juce::String& name)
{
    for (auto face : chineseFaces)
        if (name == face)
            return true;
    return false;
}

juce::String firstInstalled (const juce::StringArray& installed, std::initializer_list<const char*> names)
{
    for (auto name : names)
        if (installed.contains (name))
            return name;
    return {};
}

// A CJK-capable face loaded from the file fontconfig picks for simplified
// Chinese; null where there is none (or no fontconfig).
juce::Typeface::Ptr loadChineseSubstitute()
{
#if JUCE_LINUX || JUCE_BSD
    juce::File file;

    if (FcInit())
    {
        constexpr FcChar32 probe = 0x5236; // a common hanzi every CJK face has
        for (auto pattern : { "WenQuanYi Micro Hei:lang=zh-cn", "sans-serif:lang=zh-cn" })
        {
            FcPattern* request = FcNameParse (reinterpret_cast<const FcChar8*> (pattern));
            if (request == nullptr)
                continue;

            // Both substitutions must come before FcFontMatch, which expects a request completed
            // from the configuration and the defaults.
            FcConfigSubstitute (nullptr, request, FcMatchPattern);
            FcDefaultSubstitute (request);
            FcResult result = FcResultNoMatch;
            FcPattern* match = FcFontMatch (nullptr, request, &result);
            FcPatternDestroy (request);

            if (match == nullptr)
                continue;

            // FcFontMatch returns the nearest font even when it lacks the language, hence the
            // probe in its character map. The path belongs to match, so it is copied into file
            // before match is destroyed. Index 0 is required because the loader below gets the
            // file's bytes but no face number.
            FcCharSet* characters = nullptr;
            FcChar8* path = nullptr;
            int index = 0;
            if (FcPatternGetCharSet (match, FC_CHARSET, 0, &characters) == FcResultMatch
                && FcCharSetHasChar (characters, probe)
                && FcPatternGetString (match, FC_FILE, 0, &path) == FcResultMatch
                && FcPatternGetInteger (match, FC_INDEX, 0, &index) == FcResultMatch && index == 0)
                file = juce::File (juce::String::fromUTF8 (reinterpret_cast<const char*> (path)));

            FcPatternDestroy (match);
            if (file.existsAsFile())
                break;
        }
    }

    juce::MemoryBlock data;
    if (file.existsAsFile() && file.loadFileAsData (data))
    {
        auto face = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        // An unnamed face is refused because its coverage is stored and looked up by name.
        if (face != nullptr && face->getName().isNotEmpty())
            return face;
    }
#endif
    return nullptr;
}

struct Resolved
{
    juce::String arial;
    juce::String chinese;            // an installed family, or empty
    juce::Typeface::Ptr chineseFace; // used when no family is installed by name
    GlyphCoverage coverage;          // of the faces above
};

// The first call builds the record and later calls share it, so a font installed afterwards is not
// noticed while the program runs.
const Resolved& resolved()
{
    static const Resolved instance = [] {
        Resolved r;
        const auto installed = juce::Font::findAllTypefaceNames();
        // The entries are passed by index, so a name added to either array is searched for only
        // once it is listed here too.
        r.arial = firstInstalled (installed, { arialSubstitutes[0], arialSubstitutes[1], arialSubstitutes[2], arialSubstitutes[3] });
        r.chinese = firstInstalled (installed, { chineseFaces[0], chineseFaces[1] });
        if (r.chinese.isEmpty())
            r.chineseFace = loadChineseSubstitute();
        r.coverage.add (r.arial);
        r.coverage.add (r.chinese.isNotEmpty() ? r.chinese : r.chineseFace != nullptr ? r.chineseFace->getName() : juce::String());
        return r;
    }();
    return instance;
}
} // namespace

juce::String resolveTypefaceName (const juce::String& requestedName)
{
    const auto& r = resolved();

    if (requestedName == "Arial" && r.arial.isNotEmpty())
        return r.arial;

    if (isChineseFaceName (requestedName))
    {
        if (r.chinese.isNotEmpty())
            return r.chinese;
        if (r.chineseFace != nullptr)
            return r.chineseFace->getName();
    }

    return requestedName;
}

juce::Font make (const juce::String& typefaceName, float height, int styleFlags)
{
    const auto& r = resolved();

    // The loaded face is passed as the typeface itself, so the font does not depend on the
    // framework finding that family by name.
    if (isChineseFaceName (typefaceName) && r.chinese.isEmpty() && r.chineseFace != nullptr)
        return juce::Font (r.chineseFace).withHeight (height);

    return juce::Font (resolveTypefaceName (typefaceName), height, styleFlags);
}

int countMissingGlyphs (const juce::Font& font, const juce::String& text)
{
    return resolved().coverage.countMissing (font, text);
}

juce::Font forText (const juce::String& text, const juce::String& typefaceName, float height, int styleFlags)
{
    // A face whose coverage is unknown keeps today's look.
    auto design = make (typefaceName, height, styleFlags);
    const int missing = countMissingGlyphs (design, text);
    if (missing <= 0)
        return design;

    auto chinese = make (chineseFaces[0], height, styleFlags);
    const int chineseMissing = countMissingGlyphs (chinese, text);
    // With 3 glyphs missing in the design face and 0 in the Chinese one, the Chinese font wins. A
    // tie such as 2 and 2, or an unknown count of -1, keeps the design font.
    return chineseMissing >= 0 && chineseMissing < missing ? chinese : design;
}

TextFace::TextFace (const juce::String& name, float fontHeight, int flags)
    : typefaceName (name), height (fontHeight), styleFlags (flags)
{
}

// The editor keeps a plain pointer to this object, which must therefore outlive its use as the
// filter. The closing apply covers text the editor already holds.
void TextFace::attach (juce::TextEditor& editor)
{
    editor.setFont (make (typefaceName, height, styleFlags));
    editor.setInputFilter (this, false);
    apply (editor, editor.getText());
}

void TextFace::apply (juce::TextEditor& editor, const juce::String& text) const
{
    const auto font = forText (text, typefaceName, height, styleFlags);
    // Skips the new layout when the face is unchanged. Passing true also makes the font the
    // editor's current one, which the next comparison reads.
    if (font != editor.getFont())
        editor.applyFontToAllText (font, true);
}

juce::String TextFace::filterNewText (juce::TextEditor& editor, const juce::String& newInput)
{
    // Before the text goes in, so that it is never drawn in a face without its
    // glyphs; the text it may replace counts as well until the next apply.
    apply (editor, editor.getText() + newInput);
    return newInput;
}

void setDefaultTypeface (juce::LookAndFeel& lookAndFeel)
{
    const auto& r = resolved();

    if (r.chineseFace != nullptr && r.chinese.isEmpty())
        lookAndFeel.setDefaultSansSerifTypeface (r.chineseFace);
    else
        lookAndFeel.setDefaultSansSerifTypefaceName (resolveTypefaceName ("Microsoft YaHei UI"));
}

void installDefaultTypeface()
{
    // Cheap when already set; repeated because the framework makes a new
    // default look-and-feel whenever it is shut down and started again.
    setDefaultTypeface (juce::LookAndFeel::getDefaultLookAndFeel());
}
} // namespace Fonts
