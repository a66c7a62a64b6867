#include "processor/Processor.h"

#include "editor/Editor.h"

#include "processor/ParameterIds.h"
#include "processor/ParameterLayout.h"

#include <cmath>
#include <stdexcept>

Processor::Processor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "QX5T", createParameterLayout())
{
    namespace ids = ParameterIds;
    peakReductValue = parameters.getRawParameterValue (ids::peakReduct);
    gainValue = parameters.getRawParameterValue (ids::gain);
    compLimitValue = parameters.getRawParameterValue (ids::compLimit);
    meterValue = parameters.getRawParameterValue (ids::meter);
    powerValue = parameters.getRawParameterValue (ids::power);
    masterBypassValue = parameters.getRawParameterValue (ids::masterBypass);
    latencyModeValue = parameters.getRawParameterValue (ids::latencyMode);
    mixValue = parameters.getRawParameterValue (ids::mix);

    parameters.addParameterListener (ids::latencyMode, this);
    setLatencySamples (87);
}

Processor::~Processor()
{
    parameters.removeParameterListener (ParameterIds::latencyMode, this);
}

Processor::PlainValues Processor::readParameters() const noexcept
{
    PlainValues v {};
    v.peakReduct = peakReductValue->load();
    v.gain = gainValue->load();
    v.compLimit = compLimitValue->load();
    v.meter = (int) meterValue->load();
    v.power = powerValue->load();
    v.mix = mixValue->load();
    v.limit = v.compLimit > 0.5f;
    v.powerOn = v.power > 0.5f;
    v.bypass = masterBypassValue->load() > 0.5f;
    v.zeroLatency = latencyModeValue->load() > 0.5f;
    return v;
}

juce::AudioProcessorParameter* Processor::getBypassParameter() const
{
    return parameters.getParameter (ParameterIds::masterBypass);
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

bool Processor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    return input == output
        && (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo());
}

void Processor::prepareToPlay (double newSampleRate, int)
{
    sampleRate.exchange (newSampleRate);
    const int channels = getTotalNumInputChannels();

    if (newSampleRate == preparedSampleRate && channels == preparedNumChannels)
    {
        engine.clearBuffers();
        dryDelay.clear();
        mixSmoother.setCurrentAndTargetValue (mixValue->load());
        bypassFade.snap (masterBypassValue->load() > 0.5f);
        return;
    }

    preparedSampleRate = newSampleRate;
    preparedNumChannels = channels;
    try
    {
        engine.prepare (newSampleRate, channels);
    }
    catch (const std::runtime_error&)
    {
        // The shared tables could not be built. The processor stays usable: the
        // engine is never run without a table set ("Original Match" passes the
        // input through, delayed by the reported latency), and the next
        // prepareToPlay tries the whole preparation again.
        preparedSampleRate = 0.0;
        preparedNumChannels = 0;
    }

    zeroLatencyModel.prepare (newSampleRate);
    zeroLatencyModel.clearState();
    engineLatency.exchange (engine.latencySamples);
    zeroLatencyActive = latencyModeValue->load() > 0.5f;
    setLatencySamples (zeroLatencyActive ? 0 : engine.latencySamples);
    reset();
}

void Processor::resetEngine (const PlainValues& v)
{
    if (engine.hasTableSet())
        engine.reset (v.peakReduct, v.gain, v.limit, v.powerOn, v.meter);
}

void Processor::reset()
{
    const auto v = readParameters();
    resetEngine (v);
    dryDelay.clear();
    mixSmoother.reset ((int) std::floor (sampleRate.load() * 0.01));
    mixSmoother.setCurrentAndTargetValue (v.mix);
    zeroLatencyModel.clearState();
    bypassFade.reset (sampleRate.load(), v.bypass);
    holdNeedles();
    outputRms.exchange (0.0f);
    needlePosition.exchange (0.6f);
}

void Processor::holdNeedles() noexcept
{
    if (zeroLatencyActive)
    {
        for (int meter = 0; meter < 3; ++meter)
            heldModelNeedles[meter] = zeroLatencyNeedle (meter);
    }
    else if (engine.hasTableSet())
    {
        heldEngineNeedle = engine.getNeedlePosition();
    }
}

void Processor::syncLatencyMode()
{
    const bool zeroLatency = latencyModeValue->load() > 0.5f;
    if (zeroLatency != zeroLatencyActive)
    {
        zeroLatencyActive = zeroLatency;
        reset();
    }
    setLatencySamples (zeroLatencyActive ? 0 : engineLatency.load());
}

void Processor::parameterChanged (const juce::String&, float newValue)
{
    // Reported at once on the changing thread; the audio path follows at the
    // start of the next block.
    setLatencySamples (newValue > 0.5f ? 0 : engineLatency.load());
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processAudio (buffer, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The host's own bypass fades into the latency-aligned input as Master
    // Bypass does; the level reads 0 and the needle stays where it is.
    processAudio (buffer, true);
    outputRms.exchange (0.0f);
}

void Processor::processAudio (juce::AudioBuffer<float>& buffer, bool hostBypassed)
{
    // After a long silence the engine's cell states decay into subnormal
    // numbers, which make the model core several times slower for good;
    // flushing them to zero changes only results that would be subnormal.
    const juce::ScopedNoDenormals noDenormals;
    blockCounter.fetch_add (1);
    syncLatencyMode();

    const int channels = juce::jmin (buffer.getNumChannels(), 2);
    const int numSamples = buffer.getNumSamples();
    auto v = readParameters();
    v.bypass = v.bypass || hostBypassed;
    mixSmoother.setTargetValue (v.mix);

    // While bypassed the engine and the model keep running under the
    // crossfade, but the needle shows what they read when the bypass engaged.
    if (! zeroLatencyActive)
    {
        const double sum = processOriginalMatch (buffer, channels, v);
        if (! v.bypass)
            holdNeedles();
        if (engine.hasTableSet() && ! hostBypassed)
            needlePosition.exchange (heldEngineNeedle);
        if (numSamples > 0 && channels > 0)
            outputRms.exchange ((float) std::sqrt (sum / (double) (numSamples * channels)));
    }
    else
    {
        const double sum = processZeroLatency (buffer, channels, v);
        if (! v.bypass)
            holdNeedles();
        if (! hostBypassed)
            needlePosition.exchange (heldModelNeedles[v.meter == 0 || v.meter == 1 ? v.meter : 2]);
        outputRms.exchange (numSamples > 0 ? (float) std::sqrt (sum / (double) juce::jmax (numSamples * channels, 1)) : 0.0f);
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Processor();
}
