#pragma once

#include "engine/EngineHost.h"
#include "processor/LatencyDelayLine.h"
#include "processor/ModeSwitch.h"
#include "processor/ProgramEdits.h"
#include "processor/SafeParameterValue.h"
#include "processor/SmoothCrossfade.h"
#include "processor/Vst3HostEcho.h"
#include "processor/ZeroLatencyModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

// The plug-in's audio processor: buses, parameters, programs and state, the two
// processing modes ("Original Match" through the table engine, "Zero Latency"
// through the analytic model), latency-aligned mix and bypass, and the meter
// values the editor polls.
class Processor : public juce::AudioProcessor,
                  public juce::AudioProcessorValueTreeState::Listener,
                  public juce::VST3ClientExtensions
{
public:
    Processor();
    ~Processor() override;

    const juce::String getName() const override { return "QX-5T"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override { return 5.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    void reset() override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override;
    // The current factory program, or -1 once its settings were edited (so
    // that a host choosing it again loads it; see ProgramEdits).
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void setIComponentHandler (Steinberg::FUnknown* handler) override { hostEcho.setHandler (handler); }

    // The current preset name: the state's "presetName", else the current
    // factory program's name. Setting it tells the host non-parameter state changed.
    juce::String getPresetName() const;
    void setPresetName (const juce::String& name);

    juce::AudioProcessorValueTreeState parameters;
    EngineHost engine;
    ZeroLatencyModel zeroLatencyModel;
    std::atomic<float> outputRms { 0.0f };
    std::atomic<float> needlePosition { 0.6f };
    std::atomic<std::int64_t> blockCounter { 0 };
    // The mode the audio path runs in, or is switching to; written by the
    // audio thread, readable from any thread.
    std::atomic<bool> zeroLatencyActive { false };
    // True once a process call has run on this instance.
    std::atomic<bool> hasProcessed { false };
    std::atomic<int> engineLatency { 87 };
    std::atomic<double> sampleRate { 44100.0 };
    int currentProgram = 0;

private:
    struct PlainValues
    {
        float peakReduct, gain, compLimit, power, mix;
        int meter;
        bool limit, powerOn, bypass, zeroLatency;
    };
    PlainValues readParameters() noexcept;
    bool zeroLatencyRequested() noexcept;
    float plainMix() noexcept;
    int latencyOfMode (bool zeroLatency) const noexcept;
    void reportRequestedLatency();
    void syncLatencyMode (const PlainValues&);
    void startModeSwitch (const PlainValues&);
    void handOverModeSwitch (const PlainValues&);
    void resetEngine (const PlainValues&);
    void processAudio (juce::AudioBuffer<float>&, bool hostBypassed);
    void publishMeters (const PlainValues&, bool hostBypassed, int channels, int numSamples, double sum) noexcept;
    void holdNeedles (bool zeroLatency) noexcept;

    // One stretch of at most `stretch` samples through the modes that run.
    static constexpr int stretch = 256;
    struct Stretch
    {
        float* const* data;
        int channels, start, count;
        bool steady;    // the mix and bypass weights stay at steadyMix and steadyDryWeight
        float steadyMix, steadyDryWeight;
        float mix[stretch], dryWeight[stretch];
        float mixAt (int i) const noexcept { return steady ? steadyMix : mix[i]; }
        float dryWeightAt (int i) const noexcept { return steady ? steadyDryWeight : dryWeight[i]; }
    };
    double processStretches (juce::AudioBuffer<float>&, int channels, const PlainValues&) noexcept;
    // Each writes its output (which may be the input) and returns its sum of squares.
    double runOriginalMatch (const Stretch&, float* const* out) noexcept;
    double runZeroLatency (const Stretch&, float* const* out) noexcept;
    void holdModelReduction() noexcept;
    float zeroLatencyNeedle (int meter) const noexcept;

    Vst3HostEcho hostEcho;
    ProgramEdits programEdits { parameters };
    LatencyDelayLine dryDelay;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixSmoother;
    SmoothCrossfade bypassFade;    // weight of the dry signal
    static constexpr double bypassFadeSeconds = 0.02;
    ModeSwitch modeSwitch;
    float lastInput[2] {};    // the last input frame of the previous stretch
    bool shownZeroLatency = false;    // the mode whose needle is shown
    // The needle readings of the last block that was not bypassed: the
    // engine's, and the model's for each meter mode ("+10", "GR", "+4").
    float heldEngineNeedle = 0.6f;
    float heldModelNeedles[3] { 0.6f, 0.6f, 0.6f };
    double preparedSampleRate = 0.0;
    int preparedNumChannels = 0;

    // Cached once: the audio thread never looks a parameter up by name.
    std::atomic<float>* peakReductValue = nullptr;
    std::atomic<float>* gainValue = nullptr;
    std::atomic<float>* compLimitValue = nullptr;
    std::atomic<float>* meterValue = nullptr;
    std::atomic<float>* powerValue = nullptr;
    std::atomic<float>* masterBypassValue = nullptr;
    std::atomic<float>* latencyModeValue = nullptr;
    std::atomic<float>* mixValue = nullptr;

    // The audio path's view of each value (with prepareToPlay and reset, which
    // never run beside it).
    struct SafeValues
    {
        SafeParameterValue peakReduct, gain, compLimit, meter, power, masterBypass, latencyMode, mix;
    } safe;

    // Reports, on the message thread, the latency of a mode change that arrived
    // on the audio thread (host automation), so that thread never sets it.
    struct LatencyReporter : juce::Timer
    {
        explicit LatencyReporter (Processor& p) : owner (p) {}
        void timerCallback() override { owner.reportRequestedLatency(); }
        Processor& owner;
    };
    LatencyReporter latencyReporter { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
