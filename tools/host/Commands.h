#pragma once

#include <juce_core/juce_core.h>

// Each command prints its result on stdout and returns the process exit code.
// args[0] is the command, args[1] the bundle.
int runInfo (const juce::File& bundle, const juce::ArgumentList& args);
int runState (const juce::File& bundle, const juce::ArgumentList& args);
int runRender (const juce::File& bundle, const juce::ArgumentList& args);
int runDemo (const juce::File& bundle, const juce::ArgumentList& args);
int runEditor (const juce::File& bundle, const juce::ArgumentList& args);
int runSteps (const juce::File& bundle, const juce::ArgumentList& args);

// Shared argument helpers.
int fail (const juce::String& message);
juce::StringArray valuesOf (const juce::ArgumentList& args, const juce::String& option);
juce::String valueOf (const juce::ArgumentList& args, const juce::String& option, const juce::String& fallback = {});
juce::File fileArgument (const juce::String& path);
// Applies every --param id=value; false with an error text on the first bad one.
class PluginSession;
namespace juce { class AudioPluginInstance; }
bool applyParameters (PluginSession& session, const juce::ArgumentList& args, juce::String& error);
// The host's own view of every parameter (name, normalised value, text) and
// the current program, as printed by the state and steps commands.
juce::var describeParameters (juce::AudioPluginInstance& plugin);
