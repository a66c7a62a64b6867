#include "Commands.h"
#include "PluginSession.h"

#include <iostream>

namespace
{
juce::String sizeJson (const juce::Component& c)
{
    return "{\"width\": " + juce::String (c.getWidth()) + ", \"height\": " + juce::String (c.getHeight()) + "}";
}
} // namespace

// Opens the plug-in's editor in a desktop window as a DAW does, optionally
// holds it open for a user's actions (--hold), asks for each --width (with the
// height that keeps the window's current proportions; the plug-in's own aspect
// ratio and size limits decide the result), then closes the editor before the
// plug-in is released.
int runEditor (const juce::File& bundle, const juce::ArgumentList& args)
{
    juce::String error;
    auto session = PluginSession::load (bundle, error);
    if (session == nullptr)
        return fail (error);

    auto& plugin = session->plugin();
    auto editor = session->openEditor (error);
    if (editor == nullptr)
        return fail (error);

    // The facts a user's actions need (the window to move, where the editor
    // is), written at once, then the editor stays open until they are deleted.
    if (const auto hold = valueOf (args, "--hold"); hold.isNotEmpty())
    {
        const auto file = fileArgument (hold);
        const auto area = editor->getScreenBounds();
        const auto facts = "{\"window\": " + juce::String ((juce::int64) (juce::pointer_sized_int) editor->getPeer()->getNativeHandle())
                           + ", \"editor\": {\"x\": " + juce::String (area.getX()) + ", \"y\": " + juce::String (area.getY())
                           + ", \"width\": " + juce::String (area.getWidth()) + ", \"height\": " + juce::String (area.getHeight()) + "}}";
        if (! file.replaceWithText (facts))
            return fail ("cannot write " + file.getFullPathName());
        for (int waited = 0; file.exists() && waited < 600; ++waited)
            PluginSession::pumpMessages (100);
    }

    juce::String json = "{\n  \"opened\": " + sizeJson (*editor) + ",\n  \"resized\": [";
    bool first = true;
    for (const auto& width : valuesOf (args, "--width"))
    {
        const int w = width.getIntValue();
        editor->setSize (w, juce::roundToInt (w * (double) editor->getHeight() / juce::jmax (1, editor->getWidth())));
        PluginSession::pumpMessages (200);
        json << (first ? "\n" : ",\n") << "    {\"requested\": " << width.getIntValue() << ", \"size\": " << sizeJson (*editor) << "}";
        first = false;
    }

    editor.reset();
    PluginSession::pumpMessages (100);
    json << "\n  ],\n  \"closed\": " << (plugin.getActiveEditor() == nullptr ? "true" : "false") << "\n}";
    std::cout << json << std::endl;
    return 0;
}
