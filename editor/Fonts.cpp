#include "editor/Fonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <mutex>

namespace Fonts
{
namespace
{
struct Substitutes
{
    const char* requested;
    std::initializer_list<const char*> candidates;
};

// "WenQuanYi Micro Hei" carries Latin glyphs as well as the Chinese ones.
const Substitutes substituteTable[] = {
    { "Arial", { "Arial", "Liberation Sans", "Arimo", "DejaVu Sans" } },
    { "Microsoft YaHei UI", { "Microsoft YaHei UI", "Microsoft YaHei", "WenQuanYi Micro Hei",
                              "Noto Sans CJK SC", "Droid Sans Fallback" } },
};

juce::String findInstalled (const juce::String& requested)
{
    const auto installed = juce::Font::findAllTypefaceNames();

    for (const auto& entry : substituteTable)
        if (requested == entry.requested)
            for (auto candidate : entry.candidates)
                if (installed.contains (candidate))
                    return candidate;

    return requested;
}
} // namespace

juce::String resolveTypefaceName (const juce::String& requestedName)
{
    static std::mutex mutex;
    static std::map<juce::String, juce::String> resolved;
    const std::lock_guard<std::mutex> lock (mutex);

    auto found = resolved.find (requestedName);
    if (found == resolved.end())
        found = resolved.emplace (requestedName, findInstalled (requestedName)).first;
    return found->second;
}

juce::Font make (const juce::String& typefaceName, float height, int styleFlags)
{
    return juce::Font (resolveTypefaceName (typefaceName), height, styleFlags);
}

void installDefaultTypeface()
{
    auto& defaultLookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto face = resolveTypefaceName ("Microsoft YaHei UI");
    if (juce::Font::findAllTypefaceNames().contains (face))
        defaultLookAndFeel.setDefaultSansSerifTypefaceName (face);
}
} // namespace Fonts
