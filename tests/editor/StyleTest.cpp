#include "editor/Fonts.h"

#include "EditorTestSupport.h"

namespace
{
// Calls the style's drawing methods directly, so the hover and press state comes from the two
// flags and not from the mouse. A button that is no TextButton is not drawn, and its image stays
// transparent.
juce::Image renderButton (PresetUI::Style& style, juce::Button& button, bool highlighted, bool down)
{
    button.setLookAndFeel (&style);
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    if (auto* text = dynamic_cast<juce::TextButton*> (&button))
    {
        // The empty braces pass a transparent colour, so a background that shows up got its colour
        // from the style.
        style.drawButtonBackground (g, *text, {}, highlighted, down);
        style.drawButtonText (g, *text, highlighted, down);
    }
    // Detached again so that the button holds no pointer to the style after this call.
    button.setLookAndFeel (nullptr);
    return image;
}

// One matching pixel is enough. Each channel is compared on its own, and alpha must exceed 200 so
// that faint antialiased edges do not count. The area must lie inside the image, because the
// pixels are read without a bounds check.
bool hasPixelNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = data.getPixelColour (x, y);
            if (std::abs (c.getRed() - colour.getRed()) <= tolerance && std::abs (c.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (c.getBlue() - colour.getBlue()) <= tolerance && c.getAlpha() > 200)
                return true;
        }
    return false;
}
} // namespace

// The three-slice draw: 4-pixel source caps go into cap-wide columns at each
// end, the middle is stretched between them.
TEST (Style, ThreeSliceKeepsCapsAtTheEnds)
{
    juce::Image source (juce::Image::ARGB, 20, 4, true);
    // One pure colour per slice, so a target column shows which part of the source it came from.
    source.clear ({ 0, 0, 4, 4 }, juce::Colours::red);
    source.clear ({ 4, 0, 12, 4 }, juce::Colours::lime);
    source.clear ({ 16, 0, 4, 4 }, juce::Colours::blue);

    struct Case { int width, cap; };
    for (const auto c : { Case { 40, 2 }, Case { 21, 1 }, Case { 100, 3 } })
    {
        SCOPED_TRACE (c.width);
        juce::Image target (juce::Image::ARGB, c.width, 10, true);
        {
            // The Graphics goes out of scope before the pixels are read, so the drawing is
            // finished by then.
            juce::Graphics g (target);
            PresetUI::Style::drawThreeSlice (g, source, { 0, 0, c.width, 10 }, c.cap);
        }
        // Samples the middle row. An even blend of two slices has about 128 in both channels and
        // gives '?', so a smeared seam fails the checks.
        const auto dominant = [&target] (int x) {
            const auto p = target.getPixelAt (x, 5);
            return p.getRed() > 200 ? 'r' : p.getGreen() > 200 ? 'g' : p.getBlue() > 200 ? 'b' : '?';
        };
        // Both sides of each seam are probed. For width 40 and cap 2, columns 0 and 1 are red, 2
        // and 37 green, 38 and 39 blue.
        EXPECT_EQ (dominant (0), 'r');
        EXPECT_EQ (dominant (c.cap - 1), 'r');
        EXPECT_EQ (dominant (c.cap), 'g');
        EXPECT_EQ (dominant (c.width - c.cap - 1), 'g');
        EXPECT_EQ (dominant (c.width - c.cap), 'b');
        EXPECT_EQ (dominant (c.width - 1), 'b');
    }
}

// The expected caps equal height / 11 rounded to the nearest integer, but at least 1: 16 gives
// 1.45 and so 1, 17 gives 1.55 and so 2, and 5 gives 0.45 but still 1.
TEST (Style, ToolbarCapsFollowTheButtonHeight)
{
    struct Case { int height, cap; };
    for (const auto c : { Case { 22, 2 }, Case { 10, 1 }, Case { 5, 1 }, Case { 16, 1 }, Case { 17, 2 }, Case { 44, 4 } })
    {
        SCOPED_TRACE (c.height);
        EXPECT_EQ (PresetUI::Style::toolbarCapWidth (c.height), c.cap);
    }
}

// One button serves the whole test. Its size and text stay fixed while the ID, the toggle state
// and the flags change, so a difference in the pixels can only come from those.
TEST (Style, ToolbarButtonsPickTheirPieceAndState)
{
    PresetUI::Style style;
    juce::TextButton button ("A");
    button.getProperties().set ("toolbar", true);
    button.setSize (42, 44);

    // The highlight variant when hovered or pressed; the background argument
    // and the down flag alone select the same variant.
    button.setComponentID ("slot-a");
    const auto normal = renderButton (style, button, false, false);
    const auto hover = renderButton (style, button, true, false);
    const auto down = renderButton (style, button, false, true);
    EXPECT_GT (editortest::difference (normal, hover, { 0, 0, 42, 44 }), 0);
    EXPECT_EQ (editortest::difference (hover, down, { 0, 0, 42, 44 }), 0);

    // Icon-only and text-only buttons draw no background piece: their corners
    // stay transparent.
    for (const char* id : { "previous-preset", "next-preset", "more", "preset-browser" })
    {
        SCOPED_TRACE (id);
        button.setComponentID (id);
        // Both flags are set, so that a hover or press background would show up here if one were
        // drawn.
        const auto image = renderButton (style, button, true, true);
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
    }

    // Toggled toolbar text is gold, otherwise light grey, disabled grey.
    button.setComponentID ("input-enable");
    // Only the drawn state matters here, so no listener is told of the change.
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (hasPixelNear (renderButton (style, button, false, false), { 0, 0, 42, 44 }, juce::Colour (0xffd2ad4e), 30));
    button.setToggleState (false, juce::dontSendNotification);
    // Gold and light grey are told apart by blue, 78 against 224, so a tolerance of 30 cannot
    // mistake one for the other.
    EXPECT_FALSE (hasPixelNear (renderButton (style, button, false, false), { 0, 0, 42, 44 }, juce::Colour (0xffd2ad4e), 30));
    EXPECT_TRUE (hasPixelNear (renderButton (style, button, false, false), { 0, 0, 42, 44 }, juce::Colour (0xffd9dfe0), 30));
}

TEST (Style, PresetNameIsShortenedAndKeepsItsArrow)
{
    PresetUI::Style style;
    // 176 characters in a button 221 pixels wide, so the text cannot fit.
    juce::TextButton button (juce::String::repeatedString ("Very long preset name ", 8));
    button.setComponentID ("preset-browser");
    button.getProperties().set ("toolbar", true);
    button.setSize (221, 22);

    const auto image = renderButton (style, button, false, false);
    // The arrow's gold at (lw - 9, 13, 7, 7) and text stopping short of it.
    EXPECT_TRUE (hasPixelNear (image, { 212, 13, 7, 7 }, juce::Colour (0xffd2ad4e), 40));
    // Columns 209 to 211, just left of the arrow box, in the rows above it. The wide tolerance
    // makes softened text edges count as text too, which keeps this check strict.
    EXPECT_FALSE (hasPixelNear (image, { 209, 0, 3, 12 }, juce::Colour (0xffd9dfe0), 60));
}

TEST (Style, PanelButtonsAndTheCloseCross)
{
    PresetUI::Style style;

    // A disabled panel button: grey text on the normal background.
    juce::TextButton rename ("RENAME");
    rename.setSize (80, 24);
    rename.setEnabled (false);
    const auto disabled = renderButton (style, rename, false, false);
    // (5, 5) lies inside the background, away from the centred text, while (0, 0) is on the
    // border.
    EXPECT_EQ (disabled.getPixelAt (5, 5), juce::Colour (0xff484848));
    EXPECT_EQ (disabled.getPixelAt (0, 0), juce::Colour (0xff656565));
    // The tolerance is narrow because the border is a near grey: 0x77 is 119, so 111 to 127 match
    // and the border's 101 does not.
    EXPECT_TRUE (hasPixelNear (disabled, { 0, 0, 80, 24 }, juce::Colour (0xff777777), 8));

    rename.setEnabled (true);
    // Both calls report the mouse as over the button, so the second shows that pressed takes
    // precedence over hovered.
    EXPECT_EQ (renderButton (style, rename, true, false).getPixelAt (5, 5), juce::Colour (0xff5a5a5a));
    EXPECT_EQ (renderButton (style, rename, true, true).getPixelAt (5, 5), juce::Colour (0xff282828));

    // The close cross looks the same in every state and draws no background.
    juce::TextButton close;
    close.setComponentID ("close-presets");
    close.setSize (21, 19);
    const auto plain = renderButton (style, close, false, false);
    EXPECT_EQ (editortest::difference (plain, renderButton (style, close, true, false), { 0, 0, 21, 19 }), 0);
    EXPECT_EQ (editortest::difference (plain, renderButton (style, close, true, true), { 0, 0, 21, 19 }), 0);
    EXPECT_EQ (plain.getPixelAt (1, 18).getAlpha(), 0);
    // The middle 5 x 5 pixels of the 21 x 19 button, where the strokes of the cross meet.
    EXPECT_TRUE (hasPixelNear (plain, { 8, 7, 5, 5 }, juce::Colour (0xffb4c4cb), 40));
}

TEST (Style, MenusUseTheDarkSchemeAndABoldNineArial)
{
    PresetUI::Style style;
    EXPECT_EQ (style.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff1c1c19));
    EXPECT_EQ (style.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xff4c4c47));
    EXPECT_EQ (style.findColour (juce::ScrollBar::thumbColourId), juce::Colour (0xff646464));

    const auto font = style.getPopupMenuFont();
    EXPECT_EQ (font.getHeight(), 9.0f);
    EXPECT_TRUE (font.isBold());
    // The expected name goes through the same lookup, because another installed face may take
    // Arial's place.
    EXPECT_EQ (font.getTypefaceName(), Fonts::resolveTypefaceName ("Arial"));
}

namespace
{
// True when the two characters of text come out as two different, non-empty
// outlines: a face without those glyphs draws the same box for both.
bool drawsDistinctGlyphs (const juce::Font& font, const char* utf8Pair)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, juce::String::fromUTF8 (utf8Pair), 0.0f, 0.0f);
    // Two characters must give two glyphs, or the comparison below would not be between one
    // character and the other.
    if (glyphs.getNumGlyphs() != 2)
        return false;

    juce::Path first, second;
    glyphs.getGlyph (0).createPath (first);
    glyphs.getGlyph (1).createPath (second);
    // Each path is placed where its glyph stands in the line. Shifting the second onto the first
    // leaves only the shapes to compare; without it, two equal boxes would differ by their x
    // coordinates.
    second.applyTransform (juce::AffineTransform::translation (glyphs.getGlyph (0).getLeft() - glyphs.getGlyph (1).getLeft(), 0.0f));
    return ! first.isEmpty() && ! second.isEmpty() && first.toString() != second.toString();
}
} // namespace

// The interface's fonts resolve to installed faces: a metric-compatible Arial,
// and for "Microsoft YaHei UI" a face with real Chinese and Latin glyphs, which
// the default typeface uses as well (tooltips, warning boxes).
TEST (Fonts, ResolveToFacesThatDrawChineseAndLatin)
{
    EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (Fonts::resolveTypefaceName ("Arial")));
    EXPECT_EQ (Fonts::resolveTypefaceName ("Some Face"), "Some Face");

    const char* const chinese = "\xe5\x88\xb6\xe4\xbd\x9c";
    const auto yahei = Fonts::make ("Microsoft YaHei UI", 40.0f, juce::Font::plain);
    EXPECT_EQ (yahei.getTypefacePtr()->getName(), Fonts::resolveTypefaceName ("Microsoft YaHei UI"));
    EXPECT_TRUE (drawsDistinctGlyphs (yahei, chinese));
    EXPECT_TRUE (drawsDistinctGlyphs (yahei, "45"));
    EXPECT_TRUE (drawsDistinctGlyphs (Fonts::make ("Arial", 40.0f, juce::Font::bold), "45"));

    // The toolbar look's default face, and the process-wide default.
    PresetUI::Style style;
    const auto styleFace = juce::Font (style.getTypefaceForFont (juce::Font (40.0f))).withHeight (40.0f);
    EXPECT_TRUE (drawsDistinctGlyphs (styleFace, chinese));

    Fonts::installDefaultTypeface();
    const juce::Font defaultFont (40.0f);
    EXPECT_TRUE (drawsDistinctGlyphs (defaultFont, chinese));
    EXPECT_TRUE (drawsDistinctGlyphs (defaultFont, "45"));
}

// Text that users write or name keeps the design face whenever that face has
// every glyph it needs (so Latin text draws as it always has), and otherwise
// takes the CJK face when that has more of them.
TEST (Fonts, UserTextTakesAFaceThatHasItsGlyphs)
{
    const auto chinese = Fonts::make ("Microsoft YaHei UI", 11.0f, juce::Font::plain);
    struct Case
    {
        const char* text;
        bool design;
    };
    const Case cases[] = {
        { "Vocal Bus 2", true },
        { "", true },
        { "  \t", true },
        { "Caf\xc3\xa9 Cr\xc3\xa8me \xe2\x80\x93 \xc3\x9c", true },        // Latin-1 letters and a dash
        { "\xe4\xba\xba\xe5\xa3\xb0 \xe5\x8e\x8b\xe7\xbc\xa9 2", false },   // 人声 压缩 2
        { "Vocal \xe4\xba\xba\xe5\xa3\xb0", false },                        // Vocal 人声
        { "\xf0\x9f\x98\x80", true },                                        // an emoji neither face has
    };

    for (int style : { (int) juce::Font::plain, (int) juce::Font::bold, juce::Font::bold | juce::Font::italic })
        for (const auto& c : cases)
        {
            const auto text = juce::String::fromUTF8 (c.text);
            SCOPED_TRACE (juce::String (c.text) + " style " + juce::String (style));
            const auto design = Fonts::make ("Arial", 11.0f, style);
            const auto chosen = Fonts::forText (text, "Arial", 11.0f, style);
            EXPECT_EQ (chosen == design, c.design);
            if (! c.design)
            {
                EXPECT_EQ (chosen.getTypefaceName(), chinese.getTypefaceName());
                EXPECT_EQ (chosen.getHeight(), 11.0f);
                EXPECT_EQ (Fonts::countMissingGlyphs (chosen, text), 0);
            }
        }

    EXPECT_EQ (Fonts::countMissingGlyphs (Fonts::make ("Arial", 11.0f, juce::Font::bold), juce::String::fromUTF8 ("\xe4\xba\xba\xe5\xa3\xb0 2")), 2);
}
