// The per-sample processing of the two modes. Each blends with its dry signal
// by the smoothed mix and crossfades to it while bypassed; while the mode is
// being switched both run and their outputs crossfade. The engine and the
// model run while bypassed too, so that releasing the bypass fades into what
// they make of the current input, never into audio they held from before it.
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
    return SmoothCrossfade::blend (out, dry, bypassWeight);
}

inline float gainOfReduction (double reductionDb) noexcept
{
    return (float) std::pow (10.0, -reductionDb / 20.0);
}

inline double reductionOf (float gain) noexcept
{
    return gain > 0.0f && gain < 1.0f ? -20.0 * std::log10 ((double) gain) : 0.0;    // NaN reads as none
}
} // namespace

double Processor::processStretches (juce::AudioBuffer<float>& buffer, int channels, const PlainValues& v) noexcept
{
    const int numSamples = buffer.getNumSamples();
    if (modeSwitch.running (false) && engine.hasTableSet())
    {
        engine.beginBlock (numSamples);
        engine.setParameters (v.peakReduct, v.gain, v.limit, v.powerOn, v.meter);
    }
    if (modeSwitch.running (true))
        zeroLatencyModel.setTargets (v.peakReduct, v.gain, v.compLimit, v.power);

    Stretch s;
    s.data = buffer.getArrayOfWritePointers();
    s.channels = channels;
    double sum = 0.0;
    for (int start = 0; start < numSamples; start += s.count)
    {
        s.start = start;
        s.count = std::min ({ stretch, numSamples - start, modeSwitch.untilNextStep() });
        // Mostly neither the mix nor the bypass moves: one value each for the stretch.
        s.steady = ! mixSmoother.isSmoothing() && bypassFade.atRest();
        s.steadyMix = mixSmoother.getTargetValue();
        s.steadyDryWeight = bypassFade.heading() ? 1.0f : 0.0f;
        for (int i = 0; ! s.steady && i < s.count; ++i)
        {
            s.mix[i] = mixSmoother.getNextValue();
            s.dryWeight[i] = bypassFade.nextWeight();
        }
        for (int c = 0; c < channels; ++c)
            lastInput[c] = s.data[c][start + s.count - 1];    // before the output replaces it

        const bool runsOriginalMatch = modeSwitch.running (false), runsZeroLatency = modeSwitch.running (true);
        if (! (runsOriginalMatch && runsZeroLatency))
        {
            float* out[2] = { s.data[0] + start, channels > 1 ? s.data[1] + start : nullptr };
            sum += runsZeroLatency ? runZeroLatency (s, out) : runOriginalMatch (s, out);
        }
        else
        {
            // The model runs first: an engine warming up takes its reduction.
            float originalMatch[2][stretch], zeroLatency[2][stretch];
            float* originalMatchOut[2] = { originalMatch[0], originalMatch[1] };
            float* zeroLatencyOut[2] = { zeroLatency[0], zeroLatency[1] };
            runZeroLatency (s, zeroLatencyOut);
            runOriginalMatch (s, originalMatchOut);
            for (int i = 0; i < s.count; ++i)
            {
                const float weight = modeSwitch.nextWeight();
                for (int c = 0; c < channels; ++c)
                {
                    const float out = SmoothCrossfade::blend (originalMatch[c][i], zeroLatency[c][i], weight);
                    s.data[c][start + i] = out;
                    sum += (double) out * (double) out;
                }
            }
        }

        if (modeSwitch.advance (s.count))
            handOverModeSwitch (v);
    }
    return sum;
}

double Processor::runOriginalMatch (const Stretch& s, float* const* out) noexcept
{
    const int latency = engine.latencySamples;
    const bool engineReady = engine.hasTableSet();
    // A warming engine holds the reduction the model applies now.
    if (engineReady && modeSwitch.holding() && ! modeSwitch.target())
        holdModelReduction();

    double sum = 0.0;
    for (int i = 0; i < s.count; ++i)
    {
        float wet[2] = { 0.0f, 0.0f };
        float dry[2] = { 0.0f, 0.0f };

        // The dry line runs all the time, so a bypass that engages fades into
        // the input delayed by the latency, with no gap and nothing from an
        // earlier bypassed stretch.
        for (int c = 0; c < s.channels; ++c)
            dry[c] = dryDelay.process (c, s.data[c][s.start + i], latency);
        dryDelay.advance();

        if (engineReady)
        {
            // EngineHost::processFrame takes a sample that is not finite as silence.
            for (int c = 0; c < s.channels; ++c)
                wet[c] = s.data[c][s.start + i];
            engine.processFrame (wet);
        }
        else
        {
            // No table set: pass the input through, aligned with the latency.
            wet[0] = dry[0];
            wet[1] = dry[1];
        }

        for (int c = 0; c < s.channels; ++c)
        {
            const float y = mixedOutput (dry[c], wet[c], s.mixAt (i), s.dryWeightAt (i));
            out[c][i] = y;
            sum += (double) y * (double) y;
        }
    }
    return sum;
}

double Processor::runZeroLatency (const Stretch& s, float* const* out) noexcept
{
    // The model runs on a copy, so that the dry input stays for the mix (out
    // may be the input itself).
    float wetStore[2][stretch];
    float* wet[2] = { wetStore[0], wetStore[1] };
    for (int c = 0; c < s.channels; ++c)
        std::copy (s.data[c] + s.start, s.data[c] + s.start + s.count, wet[c]);
    zeroLatencyModel.processBlock (wet, s.channels, s.count);

    double sum = 0.0;
    for (int i = 0; i < s.count; ++i)
        for (int c = 0; c < s.channels; ++c)
        {
            const float y = mixedOutput (s.data[c][s.start + i], wet[c][i], s.mixAt (i), s.dryWeightAt (i));
            out[c][i] = y;
            sum += (double) y * (double) y;
        }
    return sum;
}

void Processor::startModeSwitch (const PlainValues& v)
{
    // The mode switched to starts fresh but from what the other holds: its
    // reduction (handed over again when the warm-up ends) and its needle.
    mixSmoother.setCurrentAndTargetValue (v.mix);
    outputRms.exchange (0.0f);
    if (modeSwitch.target())
    {
        zeroLatencyModel.clearState();
        zeroLatencyModel.continueFrom (lastInput, 2);
    }
    else
    {
        resetEngine (v);
        dryDelay.clear();
        holdModelReduction();
        engine.holdNeedle (zeroLatencyNeedle (v.meter));
    }
}

void Processor::handOverModeSwitch (const PlainValues& v)
{
    if (modeSwitch.target())
    {
        // The model's stages take the engine's reduction; its output peak
        // (what "+10" and "+4" show) the engine's needle reading.
        zeroLatencyModel.holdReduction (reductionOf (engine.getGain()), reductionOf (engine.getSlowGain()));
        if (v.meter != needle::gainReduction && engine.hasTableSet())
            zeroLatencyModel.outputPeak = needle::outputAt (v.meter, engine.getNeedlePosition());
    }
    else
    {
        engine.releaseReduction();
    }
}

void Processor::holdModelReduction() noexcept
{
    // The engine's two cells stand for the model's two stages: the slow cell
    // keeps what the slow stage keeps.
    engine.holdReduction (gainOfReduction (zeroLatencyModel.gainReductionDb), gainOfReduction (zeroLatencyModel.slowStage));
}

float Processor::zeroLatencyNeedle (int meter) const noexcept
{
    // The engine's meter law: gain in "GR", the rectified output otherwise.
    const double level = meter == needle::gainReduction ? std::pow (10.0, -zeroLatencyModel.gainReductionDb / 20.0)
                                                        : needle::levelOfOutput (zeroLatencyModel.outputPeak);
    const double position = needle::settledPosition (meter, level);
    return position >= 0.0 ? (float) std::min (position, 1.0) : 0.0f; // NaN reads as 0
}
