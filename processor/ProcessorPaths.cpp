// The two per-sample processing paths and the host's bypassed call. Both paths
// blend with the dry signal by the smoothed mix and return the sum of squares
// of what they wrote, for the level meter.
#include "processor/Processor.h"

#include <algorithm>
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

    // The model runs on a stretch of frames at a time, on a copy, so that the
    // dry input stays in the buffer for the mix.
    constexpr int stretch = 256;
    float wetStore[2][stretch];
    float* wet[2] = { wetStore[0], wetStore[1] };

    double sum = 0.0;
    for (int start = 0; start < numSamples; start += stretch)
    {
        const int count = juce::jmin (stretch, numSamples - start);
        for (int c = 0; c < channels; ++c)
            std::copy (data[c] + start, data[c] + start + count, wet[c]);
        if (! v.bypass)
            zeroLatencyModel.processBlock (wet, channels, count);

        for (int i = 0; i < count; ++i)
        {
            const float m = mixSmoother.getNextValue();
            for (int c = 0; c < channels; ++c)
            {
                const float dry = data[c][start + i];
                float out;
                if (v.bypass || m >= 1.0f)
                    out = wet[c][i];
                else if (m <= 0.0f)
                    out = dry;
                else
                    out = (1.0f - m) * dry + m * wet[c][i];
                data[c][start + i] = out;
                sum += (double) out * (double) out;
            }
        }
    }
    return sum;
}

float Processor::zeroLatencyNeedle (int meter) const noexcept
{
    double v;
    if (meter == 1)
        v = -zeroLatencyModel.gainReductionDb;
    else
        v = 20.0 * std::log10 (std::max (zeroLatencyModel.outputPeak, 1e-12)) + (meter == 0 ? 10.0 : 4.0);
    return (float) juce::jlimit (0.0, 1.0, (v + 20.0) / 33.4);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    blockCounter.fetch_add (1);
    syncLatencyMode();

    if (! zeroLatencyActive)
    {
        mixSmoother.setCurrentAndTargetValue (plainMix());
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
