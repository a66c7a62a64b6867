// qx5t-host: loads a VST3 bundle headlessly, prints its facts, renders audio
// through it and runs the demo job. See usage() and the README.
#include "Commands.h"
#include "PluginSession.h"

#include <iostream>

namespace
{
// A raw string, printed exactly as laid out here. It ends at the first closing bracket directly
// followed by a double quote, so that pair must not occur inside the text.
const char* usageText = R"(qx5t-host: a headless VST3 host

Usage:
  qx5t-host info <bundle> [--probe <value>]... [--parse <text>]...
      Prints the plug-in's facts as JSON: name, vendor, version, category,
      channels, accepted layouts, parameters (id, name, default, texts at the
      --probe normalised values, values for the --parse texts, bypass flag),
      programs, latency (unprepared, per sample rate, after switching the
      processing mode) and tail.

  qx5t-host render <bundle> --in <a.wav> --out <b.wav> [--param <id>=<value>]...
                   [--mode om|zl] [--bypass] [--rate <Hz>] [--block <samples>]
                   [--at <sample>:<id>=<value>]... [--change <sample>:<id>=<value>]...
      Renders a WAV file (1 or 2 channels) through the plug-in and writes a
      32-bit float WAV. A numeric value is normalised (0..1); any other text
      goes through the parameter's own text conversion ("Zero Latency", "Max").
      --at changes a parameter from that sample of the file on (the block it
      falls in is split there, as sample-accurate automation does); --change
      does the same with a normalised value sent as it is (any number, nan,
      inf, -inf).
      --mode sets the processing mode, --bypass the host's bypass parameter.
      --rate defaults to the file's rate, --block to 512. Prints the figures
      (input and output RMS and peak, latency seen by the host) as JSON.

  qx5t-host state <bundle> [--load <chunk>] [--param <id>=<value>]... [--save <chunk>]
      Restores a saved state chunk, applies parameters, saves the chunk, and
      prints every parameter's value and text as JSON, in that order.

  qx5t-host steps <bundle> [--set <id>=<value> | --load <chunk> | --save <chunk> |
                  --program <n> | --program-elsewhere <n> | --process |
                  --open-editor | --click <x>,<y> | --click-window <title>=<x>,<y> |
                  --close-editor]... [--release-first]
      Runs the steps in the order given on one prepared instance, letting
      messages travel after each (--program-elsewhere changes the program from
      a thread other than the host's message thread; --process runs one block
      of silence), then prints the host's own view of every parameter (value,
      text) and the current program as JSON. --open-editor shows the editor in
      a desktop window; --click clicks it with the real mouse at a point of its
      950 x 299 logical space (scaled by its width), --click-window at a pixel
      of another shown window by its title ("QX-5T Presets"). --release-first,
      the last step, releases the plug-in while its editor is open, runs the
      message loop for a second, then closes the editor, and prints
      {"released": true, ...} instead.

  qx5t-host demo <bundle> <outdir> [--rate <Hz>] [--block <samples>]
      Renders the built-in demo signal through both processing modes, writes
      demo-input.wav, demo-original-match.wav and demo-zero-latency.wav into
      <outdir> and prints the measured figures.

  qx5t-host editor <bundle> [--hold <file>] [--width <pixels>]...
      Opens the plug-in's editor in a desktop window (an X display is needed),
      asks for each --width in turn (with the height that keeps the window's
      proportions; the plug-in's size limits and aspect ratio decide), and
      closes it. Prints the opened size, each resulting size and whether the
      editor closed, as JSON. --hold first writes the host window's native id
      and the editor's screen bounds as JSON to <file> and keeps the editor
      open, for another program to click and move it, until <file> is deleted
      (at most 60 s).

Parameters are named by their identifiers (peak_reduct, gain, comp_limit,
meter, power, master_bypass, latency_mode, mix) or by their names.
Exit code 0 on success, 1 on an error (printed on stderr), 2 on bad usage.
)";

// Help that was asked for (code 0) goes to stdout; after a bad call it goes to stderr, which keeps
// stdout free for the commands' JSON. The code is handed back so that main can return the call
// directly.
int usage (int code)
{
    (code == 0 ? std::cout : std::cerr) << usageText;
    return code;
}
} // namespace

// Returns the exit code for an error, so a command can end with `return fail (error)`.
int fail (const juce::String& message)
{
    std::cerr << "qx5t-host: " << message << std::endl;
    return 1;
}

// A relative path is resolved against the working directory, and an absolute one is taken as it
// is. Quotes left around the path are stripped first.
juce::File fileArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path.unquoted());
}

// Collects every use of an option in command-line order and accepts both spellings: `--width 950
// --width=1900` gives 950 and 1900. The option name must include its dashes.
juce::StringArray valuesOf (const juce::ArgumentList& args, const juce::String& option)
{
    juce::StringArray values;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& text = args[i].text;
        // The next argument is taken as the value whatever it looks like, so `-inf` works, and the
        // increment keeps it from being read as an option itself. In the other spelling only the
        // first "=" separates: `--at=5:gain=0.5` yields `5:gain=0.5`.
        if (text == option && i + 1 < args.size())
            values.add (args[++i].text);
        else if (text.startsWith (option + "="))
            values.add (text.fromFirstOccurrenceOf ("=", false, false));
    }
    return values;
}

// The last use wins: `--rate 44100 --rate 48000` gives 48000. The fallback stands in only when the
// option yields no value at all; `--hold=` gives an empty string.
juce::String valueOf (const juce::ArgumentList& args, const juce::String& option, const juce::String& fallback)
{
    const auto values = valuesOf (args, option);
    return values.isEmpty() ? fallback : values[values.size() - 1];
}

// Settings are applied in order, so a later one for the same parameter wins. On a bad one the
// function stops, and those before it stay applied.
bool applyParameters (PluginSession& session, const juce::ArgumentList& args, juce::String& error)
{
    for (const auto& setting : valuesOf (args, "--param"))
    {
        if (! setting.containsChar ('='))
        {
            error = "--param needs <id>=<value>, got: " + setting;
            return false;
        }
        // Split at the first "=", with spaces trimmed from the identifier but not from the value.
        if (! session.setParameter (setting.upToFirstOccurrenceOf ("=", false, false).trim(),
                                    setting.fromFirstOccurrenceOf ("=", false, false), error))
            return false;
    }
    // Lets messages travel for 30 ms once all settings are made, so that notifications queued by
    // them can arrive before the caller goes on.
    PluginSession::pumpMessages (30);
    return true;
}

int main (int argc, char* argv[])
{
    // Must outlive the command: the plug-in and its editor rely on JUCE's message manager, which
    // this object sets up and tears down.
    juce::ScopedJuceInitialiser_GUI juce;
    // The list leaves out the program name, so args[0] is already the command.
    const juce::ArgumentList args (argc, argv);

    // The empty list is tested first because the last test reads args[0]. `--help` counts
    // anywhere, so `info x.vst3 --help` prints the usage and exits with 0, while no arguments at
    // all exit with 2.
    if (args.size() == 0 || args.containsOption ("--help|-h") || args[0].text == "help")
        return usage (args.size() == 0 ? 2 : 0);
    // Each command needs a bundle, so a lone word ends here, known command or not.
    if (args.size() < 2)
        return usage (2);

    const auto command = args[0].text;
    // Only resolves the path; whether a bundle can be loaded from it is left to the command.
    const auto bundle = fileArgument (args[1].text);
    if (command == "info")
        return runInfo (bundle, args);
    if (command == "render")
        return runRender (bundle, args);
    if (command == "state")
        return runState (bundle, args);
    if (command == "demo")
        return runDemo (bundle, args);
    if (command == "editor")
        return runEditor (bundle, args);
    if (command == "steps")
        return runSteps (bundle, args);
    std::cerr << "qx5t-host: unknown command '" << command << "'\n";
    return usage (2);
}
