#include "processor/Processor.h"

#include "editor/Editor.h"

#include "processor/InputBound.h"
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

    const auto safeValueOf = [this] (const char* id)
    {
        auto* parameter = parameters.getParameter (id);
        const auto& range = parameter->getNormalisableRange();
        return SafeParameterValue (range.start, range.end, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    };
    safe = { safeValueOf (ids::peakReduct), safeValueOf (ids::gain),         safeValueOf (ids::compLimit),
             safeValueOf (ids::meter),      safeValueOf (ids::power),        safeValueOf (ids::masterBypass),
             safeValueOf (ids::latencyMode), safeValueOf (ids::mix) };

    parameters.addParameterListener (ids::latencyMode, this);
    setLatencySamples (87);
    latencyReporter.startTimer (10);
}

Processor::~Processor()
{
    // A host may release the plug-in before it closes the editor, which then
    // outlives this processor.
    if (auto* editor = dynamic_cast<Editor*> (getActiveEditor()))
        editor->detachFromProcessor();
    latencyReporter.stopTimer();
    parameters.removeParameterListener (ParameterIds::latencyMode, this);
}

Processor::PlainValues Processor::readParameters() noexcept
{
    PlainValues v {};
    v.peakReduct = safe.peakReduct (peakReductValue->load());
    v.gain = safe.gain (gainValue->load());
    v.compLimit = safe.compLimit (compLimitValue->load());
    v.meter = (int) safe.meter (meterValue->load());
    v.power = safe.power (powerValue->load());
    v.mix = plainMix();
    v.limit = v.compLimit > 0.5f;
    v.powerOn = v.power > 0.5f;
    v.bypass = safe.masterBypass (masterBypassValue->load()) > 0.5f;
    v.zeroLatency = zeroLatencyRequested();
    return v;
}

bool Processor::zeroLatencyRequested() noexcept
{
    return safe.latencyMode (latencyModeValue->load()) > 0.5f;
}

float Processor::plainMix() noexcept
{
    return safe.mix (mixValue->load());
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
        // A switch in flight, or one not yet begun, ends here: the mode is
        // the requested one at once.
        if (! modeSwitch.restingOn (zeroLatencyRequested()))
        {
            reset();
            return;
        }
        engine.clearBuffers();
        dryDelay.clear();
        mixSmoother.setCurrentAndTargetValue (plainMix());
        bypassFade.snap (safe.masterBypass (masterBypassValue->load()) > 0.5f);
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
    zeroLatencyActive = zeroLatencyRequested();
    setLatencySamples (latencyOfMode (zeroLatencyActive));
    reset();
}

void Processor::resetEngine (const PlainValues& v)
{
    if (engine.hasTableSet())
        engine.reset (v.peakReduct, v.gain, v.limit, v.powerOn, v.meter);
}

void Processor::reset()
{
    // Rests on the requested mode at once, with no switch in flight.
    const auto v = readParameters();
    zeroLatencyActive = v.zeroLatency;
    modeSwitch.reset (sampleRate.load(), engine.latencySamples, v.zeroLatency);
    shownZeroLatency = v.zeroLatency;
    lastInput[0] = lastInput[1] = 0.0f;
    resetEngine (v);
    dryDelay.clear();
    mixSmoother.reset ((int) std::floor (sampleRate.load() * 0.01));
    mixSmoother.setCurrentAndTargetValue (v.mix);
    zeroLatencyModel.clearState();
    bypassFade.reset (sampleRate.load(), bypassFadeSeconds, v.bypass);
    holdNeedles (v.zeroLatency);
    outputRms.exchange (0.0f);
    needlePosition.exchange (0.6f);
}

void Processor::holdNeedles (bool zeroLatency) noexcept
{
    if (zeroLatency)
    {
        for (int meter = 0; meter < 3; ++meter)
            heldModelNeedles[meter] = zeroLatencyNeedle (meter);
    }
    else if (engine.hasTableSet())
    {
        heldEngineNeedle = engine.getNeedlePosition();
    }
}

int Processor::latencyOfMode (bool zeroLatency) const noexcept
{
    return zeroLatency ? 0 : engineLatency.load();
}

namespace
{
// Set on every thread that has run a process call: once this instance has been
// processed too, a mode change arriving on such a thread is the host's
// automation, delivered inside a process call.
thread_local bool runsProcessCalls = false;
} // namespace

void Processor::syncLatencyMode (const PlainValues& v)
{
    runsProcessCalls = true;
    hasProcessed.store (true, std::memory_order_relaxed);
    // Steers the path only; the reported latency is set on other threads
    // (parameterChanged, reportRequestedLatency).
    switch (modeSwitch.request (v.zeroLatency))
    {
        case ModeSwitch::Change::start:
            startModeSwitch (v);
            break;
        case ModeSwitch::Change::cancel:
            engine.releaseReduction();
            break;
        case ModeSwitch::Change::turn:
        case ModeSwitch::Change::none:
            break;
    }
    zeroLatencyActive = modeSwitch.target();
}

void Processor::parameterChanged (const juce::String&, float newValue)
{
    // A change from the editor or the host's own thread is reported at once;
    // the audio path follows at the start of the next block. One that arrives
    // with the host's automation on the audio thread is left to the latency
    // reporter, so the audio thread never sets the latency nor takes the
    // framework's listener lock for it. A host that processes on its message
    // thread has no other thread to race with and is told at once as well.
    if (! std::isfinite (newValue))
        return;
    if (runsProcessCalls && hasProcessed.load (std::memory_order_relaxed)
        && ! juce::MessageManager::existsAndIsCurrentThread())
        return;
    setLatencySamples (latencyOfMode (newValue > 0.5f));
}

void Processor::reportRequestedLatency()
{
    // setLatencySamples tells the host only of a new value: nothing is sent
    // while the mode stays, and each flip is sent once.
    const float requested = latencyModeValue->load();
    if (std::isfinite (requested))
        setLatencySamples (latencyOfMode (requested > 0.5f));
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
    auto v = readParameters();
    v.bypass = v.bypass || hostBypassed;
    syncLatencyMode (v);

    const int channels = juce::jmin (buffer.getNumChannels(), 2);
    const int numSamples = buffer.getNumSamples();
    // The dry and bypassed paths take the input as the engine and the model do,
    // so no path passes on a NaN or a sample far beyond any real signal.
    inputbound::boundBlock (buffer.getArrayOfWritePointers(), channels, numSamples);
    mixSmoother.setTargetValue (v.mix);
    bypassFade.moveTo (v.bypass);

    // While bypassed the engine and the model keep running under the
    // crossfade, but the needle shows what they read when the bypass engaged.
    const double sum = processStretches (buffer, channels, v);
    publishMeters (v, hostBypassed, channels, numSamples, sum);
}

void Processor::publishMeters (const PlainValues& v, bool hostBypassed, int channels, int numSamples, double sum) noexcept
{
    // The needle shows the mode that is heard the more; a bypass holds the
    // reading across a switch.
    const int meter = v.meter == 0 || v.meter == 1 ? v.meter : 2;
    const bool shown = modeSwitch.heardZeroLatency();
    if (shown != shownZeroLatency && v.bypass)
    {
        if (shown)
            std::fill (std::begin (heldModelNeedles), std::end (heldModelNeedles), heldEngineNeedle);
        else
            heldEngineNeedle = heldModelNeedles[meter];
    }
    shownZeroLatency = shown;
    if (! v.bypass)
        holdNeedles (shown);
    if (! hostBypassed && (shown || engine.hasTableSet()))
        needlePosition.exchange (shown ? heldModelNeedles[meter] : heldEngineNeedle);

    if (! zeroLatencyActive)
    {
        if (numSamples > 0 && channels > 0)
            outputRms.exchange ((float) std::sqrt (sum / (double) (numSamples * channels)));
    }
    else
    {
        outputRms.exchange (numSamples > 0 ? (float) std::sqrt (sum / (double) juce::jmax (numSamples * channels, 1)) : 0.0f);
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Processor();
}
