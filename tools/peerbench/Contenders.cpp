/*
 * Lists the compressors to compare and turns an entry of that list into a prepared plug-in
 * instance. loadContender finds the hosting format by name, picks the mono or stereo identifier,
 * creates the instance, checks its channels, prepares it, and then looks up each setting's
 * parameter through findParameter. A step that fails returns a null pointer with the reason in
 * error, so a caller can note the contender as missing and carry on.
 */
#include "Contenders.h"

// Both QX-5T entries use one bundle for stereo and mono and differ in their latency_mode setting;
// the peers name a separate URI for each layout and leave isQx5t at its default of false. 20 dB
// under full scale is a gain of 10^(-20/20) = 0.1, hence thresholds of "0.1" beside others of
// "-20".
std::vector<Contender> makeContenders (const juce::String& qx5tBundle)
{
    // Every peer compresses the bench signal: its threshold is set 20 dB under
    // full scale (as a gain where the port takes a gain), the rest at defaults.
    return {
        { "QX-5T Zero Latency", "ZL", "VST3", qx5tBundle, qx5tBundle,
          { { "latency_mode", "1", true }, { "peak_reduct", "0.6", true } }, true },
        { "QX-5T Original Match", "OM", "VST3", qx5tBundle, qx5tBundle,
          { { "latency_mode", "0", true }, { "peak_reduct", "0.6", true } }, true },
        { "LSP Compressor", "LSP", "LV2", "http://lsp-plug.in/plugins/lv2/compressor_stereo",
          "http://lsp-plug.in/plugins/lv2/compressor_mono", { { "sym:al", "0.1", false } } },
        { "ZamCompX2 / ZamComp", "Zam", "LV2", "urn:zamaudio:ZamCompX2", "urn:zamaudio:ZamComp", { { "sym:thr", "-20", false } } },
        { "Calf Compressor", "Calf", "LV2", "http://calf.sourceforge.net/plugins/Compressor",
          "http://calf.sourceforge.net/plugins/MonoCompressor", { { "sym:threshold", "0.1", false } } },
        { "a-comp", "a-comp", "LV2", "urn:ardour:a-comp#stereo", "urn:ardour:a-comp", { { "sym:thr", "-20", false } } },
    };
}

namespace
{
// The mask clears the sign bit and keeps the rest, so a hash of -1 becomes 2147483647.
juce::String vst3IdFor (const juce::String& stringId)
{
    // JUCE's VST3 client numbers parameters by the string id's hash, made positive.
    return juce::String ((juce::int32) (stringId.hashCode() & 0x7fffffff));
}

// Accepts a key as the exact identifier, as the string whose hash is the identifier, or as the
// name in any letter case. The first parameter in the plug-in's order that fits in one of these
// ways wins; one without a hosted identifier can still be found by name.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& key)
{
    for (auto* parameter : plugin.getParameters())
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        const auto id = hosted != nullptr ? hosted->getParameterID() : juce::String();
        if (id == key || id == vst3IdFor (key) || parameter->getName (256).equalsIgnoreCase (key))
            return parameter;
    }
    return nullptr;
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> loadContender (juce::AudioPluginFormatManager& formats,
                                                          const Contender& contender, int channels, double rate,
                                                          int blockSize, juce::String& error)
{
    juce::AudioPluginFormat* format = nullptr;
    for (auto* f : formats.getFormats())
        if (f->getName() == contender.format)
            format = f;
    // Any channel count other than 1 selects the stereo variant.
    const auto& id = channels == 1 ? contender.monoId : contender.stereoId;
    if (format == nullptr)
    {
        error = "no " + contender.format + " hosting";
        return nullptr;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, id);
    if (found.isEmpty())
    {
        error = contender.isQx5t ? "missing (no VST3 bundle at " + id + ": build the plug-in, or name it with --bundle)"
                                 : "missing (" + id + " is not installed: run scripts/setup-bench.sh)";
        return nullptr;
    }

    // Where several descriptions are found, the first is the one used.
    auto plugin = format->createInstanceFromDescription (*found.getFirst(), rate, blockSize, error);
    if (plugin == nullptr)
    {
        error = "could not be loaded: " + (error.isEmpty() ? juce::String ("no reason given") : error);
        return nullptr;
    }

    // The same bundle serves both layouts here, so the channel count has to be requested, and
    // before preparation; a peer's count comes with the variant chosen by its identifier.
    if (contender.isQx5t)
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        if (! plugin->setBusesLayout (layout))
        {
            error = "does not take the layout";
            return nullptr;
        }
    }
    // Inputs beyond the signal's channels are side-chain inputs, left silent.
    if (plugin->getTotalNumInputChannels() < channels || plugin->getTotalNumOutputChannels() != channels)
    {
        error = "has " + juce::String (plugin->getTotalNumInputChannels()) + " in, "
              + juce::String (plugin->getTotalNumOutputChannels()) + " out, not " + juce::String (channels);
        return nullptr;
    }

    // Set after preparation: JUCE's LV2 hosting makes a new instance there,
    // restored from a saved state that need not hold values set before.
    plugin->setRateAndBufferSizeDetails (rate, blockSize);
    plugin->prepareToPlay (rate, blockSize);
    for (const auto& s : contender.settings)
    {
        auto* parameter = findParameter (*plugin, s.key);
        if (parameter == nullptr)
        {
            error = "has no parameter " + juce::String (s.key);
            return nullptr;
        }
        const auto text = juce::String (s.value);
        // "0.6" marked as normalised is passed on as 0.6, while "-20" is first turned into the
        // parameter's own 0..1 position.
        parameter->setValueNotifyingHost (s.normalised ? text.getFloatValue() : parameter->getValueForText (text));
    }
    return plugin;
}
