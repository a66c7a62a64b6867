// The two per-sample processing paths. Both blend with the dry signal by the
// smoothed mix, crossfade to the dry signal while bypassed, and return the sum
// of squares of what they wrote, for the level meter. The engine and the model
// run while bypassed too, so that releasing the bypass fades into what they
// make of the current input, never into audio they held from before it.
#include "processor/Processor.h"

#include <algorithm>
#include <cmath>

double Processor::processOriginalMatch (juce::AudioBuffer<float>& buffer, int channels, const PlainValues& v) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int latency = engine.latencySamples;
    const bool engineReady = engine.hasTableSet();
    float* const* data = buffer.getArrayOfWritePointers();

    if (engineReady)
    {
        engine.beginBlock (numSamples);
        engine.setParameters (v.peakReduct, v.gain, v.limit, v.powerOn, v.meter);
    }
    bypassFade.setBypassed (v.bypass);

    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        float wet[2] = { 0.0f, 0.0f };
        float dry[2] = { 0.0f, 0.0f };
        const float m = mixSmoother.getNextValue();

        // The dry line runs all the time, so a bypass that engages fades into
        // the input delayed by the latency, with no gap and nothing from an
        // earlier bypassed stretch.
        for (int c = 0; c < channels; ++c)
            dry[c] = dryDelay.process (c, data[c][i], latency);
        dryDelay.advance();

        if (engineReady)
        {
            // EngineHost::processFrame takes a sample that is not finite as silence.
            for (int c = 0; c < channels; ++c)
                wet[c] = data[c][i];
            engine.processFrame (wet);
        }
        else
        {
            // No table set: pass the input through, aligned with the latency.
            wet[0] = dry[0];
            wet[1] = dry[1];
        }

        const float bypassWeight = bypassFade.nextDryWeight();
        for (int c = 0; c < channels; ++c)
        {
            float out;
            if (m >= 1.0f)
                out = wet[c];
            else if (m <= 0.0f)
                out = dry[c];
            else
                out = (1.0f - m) * dry[c] + m * wet[c];
            out = BypassCrossfade::blend (out, dry[c], bypassWeight);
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
    bypassFade.setBypassed (v.bypass);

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
        zeroLatencyModel.processBlock (wet, channels, count);

        for (int i = 0; i < count; ++i)
        {
            const float m = mixSmoother.getNextValue();
            const float bypassWeight = bypassFade.nextDryWeight();
            for (int c = 0; c < channels; ++c)
            {
                const float dry = data[c][start + i];
                float out;
                if (m >= 1.0f)
                    out = wet[c][i];
                else if (m <= 0.0f)
                    out = dry;
                else
                    out = (1.0f - m) * dry + m * wet[c][i];
                out = BypassCrossfade::blend (out, dry, bypassWeight);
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
