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

// Opens the plug-in's editor in a desktop window as a DAW does, asks for each
// --width (with the height that keeps the window's current proportions; the
// plug-in's own aspect ratio and size limits decide the result), then closes
// the editor before the plug-in is released.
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
