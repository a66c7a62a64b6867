// The two per-sample processing paths and the host's bypassed call. Both paths
// blend with the dry signal by the smoothed mix and return the sum of squares
// of what they wrote, for the level meter.
#include "processor/Processor.h"
#include "processor/NeedleLaw.h"

#include <cmath>

double Processor::processOriginalMatch (juce::AudioBuffer<float>& buffer, int channels, const PlainValues& v) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int latency = engine.latencySamples;
    const bool engineReady = engine.hasTableSet();
    float* const* data = buffer.getArrayOfWritePointers();

    if (! v.bypass && engineReady)
    {
        engine.beginBlock (numSamples);
        engine.setParameters (v.peakReduct, v.gain, v.limit, v.powerOn, v.meter);
    }

    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        float wet[2] = { 0.0f, 0.0f };
        float dry[2] = { 0.0f, 0.0f };
        const float m = mixSmoother.getNextValue();

        // The dry line runs all the time, so a bypass that engages plays it and
        // carries on from the input at once: a line fed only while bypassed
        // would start with a gap, or replay the end of the last bypassed stretch.
        for (int c = 0; c < channels; ++c)
            dry[c] = dryDelay.process (c, data[c][i], latency);
        dryDelay.advance();

        if (! v.bypass && engineReady)
        {
            // EngineHost::processFrame takes a sample that is not finite as silence.
            for (int c = 0; c < channels; ++c)
                wet[c] = data[c][i];
            engine.processFrame (wet);
        }
        else if (! v.bypass)
        {
            // No table set: pass the input through, aligned with the latency.
            wet[0] = dry[0];
            wet[1] = dry[1];
        }

        for (int c = 0; c < channels; ++c)
        {
            float out;
            if (v.bypass)
                out = dry[c];
            else if (m >= 1.0f)
                out = wet[c];
            else if (m <= 0.0f)
                out = dry[c];
            else
                out = (1.0f - m) * dry[c] + m * wet[c];
            data[c][i] = out;
            sum += (double) out * (double) out;
        }
    }
    return sum;
}

double Processor::processZeroLatency (juce::AudioBuffer<float>& buffer, int channels, const PlainValues& v) noexcept
{
    const int numSamples = buffer.getNumSamples();
    float* const* data = buffer.getArrayOfWritePointers();
    zeroLatencyModel.setTargets (v.peakReduct, v.gain, v.compLimit, v.power);

    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        float proc[2] = { 0.0f, 0.0f };
        float dry[2] = { 0.0f, 0.0f };
        for (int c = 0; c < channels; ++c)
            proc[c] = dry[c] = data[c][i];
        const float m = mixSmoother.getNextValue();

        if (! v.bypass)
            zeroLatencyModel.processFrame (proc, channels);

        for (int c = 0; c < channels; ++c)
        {
            float out;
            if (v.bypass || m >= 1.0f)
                out = proc[c];
            else if (m <= 0.0f)
                out = dry[c];
            else
                out = (1.0f - m) * dry[c] + m * proc[c];
            data[c][i] = out;
            sum += (double) out * (double) out;
        }
    }
    return sum;
}

float Processor::zeroLatencyNeedle (int meter) const noexcept
{
    // The engine's meter law: gain in "GR", the rectified output otherwise.
    const double level = meter == needle::gainReduction ? std::pow (10.0, -zeroLatencyModel.gainReductionDb / 20.0)
                                                        : needle::levelOfOutput (zeroLatencyModel.outputPeak);
    const double position = needle::settledPosition (meter, level);
    return position >= 0.0 ? (float) std::min (position, 1.0) : 0.0f; // NaN reads as 0
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    blockCounter.fetch_add (1);
    syncLatencyMode();

    if (! zeroLatencyActive)
    {
        mixSmoother.setCurrentAndTargetValue (mixValue->load());
        const int channels = juce::jmin (buffer.getNumChannels(), 2);
        const int numSamples = buffer.getNumSamples();
        const int latency = engine.latencySamples;
        float* const* data = buffer.getArrayOfWritePointers();

        for (int i = 0; i < numSamples; ++i)
        {
            for (int c = 0; c < channels; ++c)
                data[c][i] = dryDelay.process (c, data[c][i], latency);
            dryDelay.advance();
        }
    }

    outputRms.exchange (0.0f);
}
