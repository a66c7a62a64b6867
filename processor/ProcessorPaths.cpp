// The two per-sample processing paths. Both blend with the dry signal by the
// smoothed mix, crossfade to the dry signal while bypassed, and return the sum
// of squares of what they wrote, for the level meter. The engine and the model
// run while bypassed too, so that releasing the bypass fades into what they
// make of the current input, never into audio they held from before it.
#include "processor/Processor.h"
#include "processor/NeedleLaw.h"

#include <algorithm>
#include <cmath>

namespace
{
// One output sample: the processed sample blended with the dry one by the
// mix, then crossfaded towards the dry one by the bypass weight.
inline float mixedOutput (float dry, float wet, float mix, float bypassWeight) noexcept
{
    float out;
    if (mix >= 1.0f)
        out = wet;
    else if (mix <= 0.0f)
        out = dry;
    else
        out = (1.0f - mix) * dry + mix * wet;
    return BypassCrossfade::blend (out, dry, bypassWeight);
}
} // namespace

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
            const float out = mixedOutput (dry[c], wet[c], m, bypassWeight);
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
                const float out = mixedOutput (data[c][start + i], wet[c][i], m, bypassWeight);
                data[c][start + i] = out;
                sum += (double) out * (double) out;
            }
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
