#include "processor/ZeroLatencyModel.h"

#include "processor/ModelMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The fast stage's weight in the reduction for a static target (dB): 0.736735
// without reduction, approaching 0.936735 for large targets. `exp` is the
// exponential of the caller's number type (a frame, or a pair of frames).
template <typename Number, typename Exp>
inline Number stageWeight (Number target, Exp&& exp) noexcept
{
    return (1.0 - exp (-target / 4.0)) * 0.2 + 0.736735;
}
} // namespace

void ZeroLatencyModel::prepare (double fs)
{
    sampleRate = fs;
    envelopeCoeff = std::exp (-1.0 / (fs * 0.001263));
    fastAttackCoeff = std::exp (-1.0 / (fs * 0.001439));
    slowAttackCoeff = std::exp (-1.0 / (fs * 0.13947));
    fastReleaseCoeff = std::exp (-1.0 / (fs * 0.07104));
    slowReleaseCoeff = std::exp (-1.0 / (fs * 0.82727));
    smoothingCoeff = std::exp (-1.0 / (fs * 0.005));
    dcBlockerCoeff = std::exp (-31.41592653589793 / fs);    // 5 Hz pole
    peakCoeff = std::exp (-1.0 / (fs * 0.15));
    detectorCoeff = std::exp (-1884.9555921538758 / fs);    // 300 Hz pole

    // Slope 1 at the origin, bending toward a ceiling of 1.6357626058973.
    for (int i = 0; i < saturationSize; ++i)
    {
        const double x = i / 256.0;
        saturationTable[i] = x / std::pow (std::pow (x / 1.6357626058973, 5.084301514658171) + 1.0, 0.19668385069551333);
    }
}

void ZeroLatencyModel::clearState()
{
    envelope = fastStage = slowStage = gainReductionDb = outputPeak = 0.0;
    for (int c = 0; c < 2; ++c)
        dcPreviousInput[c] = dcState[c] = detectorState[c] = 0.0;
    snapPending = true;
}

void ZeroLatencyModel::continueFrom (const float* previousFrame, int numChannels) noexcept
{
    for (int c = 0; c < std::min (numChannels, 2); ++c)
    {
        const double x = std::isfinite (previousFrame[c]) ? (double) previousFrame[c] : 0.0;
        dcPreviousInput[c] = dcState[c] = x;
    }
}

void ZeroLatencyModel::holdReduction (double reductionDb, double slowReductionDb) noexcept
{
    if (! std::isfinite (reductionDb) || ! std::isfinite (slowReductionDb))
        return;
    // The slow stage keeps what the longer past held; the fast stage takes the
    // rest, so that the two mix (with the weight of that reduction) to it.
    const double reduction = std::max (reductionDb, 0.0);
    const double z = stageWeight (reduction, [] (double v) { return std::exp (v); });
    slowStage = std::max (slowReductionDb, 0.0);
    fastStage = std::max ((reduction - (1.0 - z) * slowStage) / z, 0.0);
    gainReductionDb = reduction;
}

void ZeroLatencyModel::setTargets (float peakReduct, float gainKnob, float compLimit, float power)
{
    // A value that is not finite keeps the previous target: a NaN would stay
    // in the smoothed values for good, and (int) NaN indexes nothing.
    if (std::isfinite (peakReduct))
        peakTarget = std::clamp ((double) peakReduct, 0.0, 1.0);

    if (std::isfinite (gainKnob))
    {
        const double g = std::clamp ((double) gainKnob, 0.0, 1.0) * 100.0;
        const int i = std::min ((int) g, 99);
        gainTarget = gainKnobTable[i] + (gainKnobTable[i + 1] - gainKnobTable[i]) * (g - i);
    }

    if (std::isfinite (compLimit))
        limit = compLimit > 0.5f;
    if (std::isfinite (power))
        powerTarget = power > 0.5f ? 1.0 : 0.0;

    if (snapPending)
    {
        peakSmoothed = peakTarget;
        gainSmoothed = gainTarget;
        powerSmoothed = powerTarget;
        snapPending = false;
    }
}

namespace
{
inline modelmath::Pair load (const double* p) noexcept
{
    modelmath::Pair v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline void store (double* p, modelmath::Pair v) noexcept
{
    std::memcpy (p, &v, sizeof v);
}

// The two rows of a reduction surface around a peak_reduct value, and the
// weight of the upper one.
struct SurfaceRows
{
    const double* lower;
    const double* upper;
    double weight;
};

SurfaceRows surfaceRows (const double* table, double peak) noexcept
{
    constexpr int rows = ZeroLatencyModel::curveRows;
    int j = (int) (std::upper_bound (peakAxis, peakAxis + rows, peak) - peakAxis) - 1;
    j = std::clamp (j, 0, rows - 2);
    const double fr = std::clamp ((peak - peakAxis[j]) / (peakAxis[j + 1] - peakAxis[j]), 0.0, 1.0);
    const double* lower = table + j * ZeroLatencyModel::curveColumns;
    return { lower, lower + ZeroLatencyModel::curveColumns, fr };
}

// Static reduction in dB at column position h (bilinear between the rows).
inline double surfaceAt (const SurfaceRows& r, double h) noexcept
{
    const double hc = std::min (std::max (h, 0.0), 20.0);
    const int k = std::min ((int) hc, 19);
    const double fc = hc - k;
    return ((1.0 - fc) * r.lower[k] + fc * r.lower[k + 1]) * (1.0 - r.weight)
         + ((1.0 - fc) * r.upper[k] + fc * r.upper[k + 1]) * r.weight;
}
} // namespace

void ZeroLatencyModel::processFrame (float* frame, int n) noexcept
{
    float* channels[2] = { frame, n > 1 ? frame + 1 : frame };
    processBlock (channels, n, 1);
}

void ZeroLatencyModel::processBlock (float* const* channels, int n, int numFrames) noexcept
{
    for (int start = 0; start < numFrames; start += chunkFrames)
    {
        float* chunk[2] = { n > 0 ? channels[0] + start : nullptr, n > 1 ? channels[1] + start : nullptr };
        const int count = std::min (chunkFrames, numFrames - start);
        if (n >= 2)
            processChunk<2> (chunk, count);
        else if (n == 1)
            processChunk<1> (chunk, count);
        else
            processChunk<0> (chunk, count);
    }
}

template <int n>
void ZeroLatencyModel::processChunk (float* const* ch, int count) noexcept
{
    constexpr double columnsPerNeper = 1.4476482730108394255;    // 10 / (3 ln 10): a column is 3 dB
    constexpr double nepersPerDb = 0.1151292546497022842;        // ln 10 / 20

    // Frame by frame, in passes that each keep one kind of work in line:
    // smoothing, detector and envelope; the static reduction and its weight;
    // the two stages; the gain they give. While peak_reduct has settled the
    // surface rows stay the same for the whole chunk.
    double level[chunkFrames], peakS[chunkFrames], gain[chunkFrames], power[chunkFrames];
    const bool peakSettled = peakSmoothed == peakTarget;
    if (peakSettled && gainSmoothed == gainTarget && powerSmoothed == powerTarget)
    {
        // Every smoothed value sits on its target, where its step leaves it.
        std::fill (gain, gain + count, gainTarget);
        std::fill (power, power + count, powerTarget);
    }
    else
    {
        double peakValue = peakSmoothed, gainValue = gainSmoothed, powerValue = powerSmoothed;
        for (int i = 0; i < count; ++i)
        {
            peakValue = (peakValue - peakTarget) * smoothingCoeff + peakTarget;
            gainValue = (gainValue - gainTarget) * smoothingCoeff + gainTarget;
            powerValue = (powerValue - powerTarget) * smoothingCoeff + powerTarget;
            if (std::abs (powerValue - powerTarget) < 1e-9)
                powerValue = powerTarget;
            peakS[i] = peakValue;
            gain[i] = gainValue;
            power[i] = powerValue;
        }
        peakSmoothed = peakValue;
        gainSmoothed = gainValue;
        powerSmoothed = powerValue;
    }

    // The channels as the two lanes of a pair (a missing channel's lane runs
    // on silence and is never stored back), linked by the maximum.
    using modelmath::Pair;
    using modelmath::PairBits;
    Pair inputs[chunkFrames];
    Pair detector { detectorState[0], detectorState[1] };
    double env = envelope;
    for (int i = 0; i < count; ++i)
    {
        Pair x { 0.0, 0.0 };
        for (int c = 0; c < n; ++c)
            x[c] = (double) ch[c][i];
        // A sample that is not finite counts as silence: kept, it would stay
        // in the detector and DC-blocker states and mute the channel for good.
        x = x - x == 0.0 ? x : 0.0;
        inputs[i] = x;

        detector = (detector - x) * detectorCoeff + x;
        const Pair v = (x + 0.5 * detector) * (x + 0.5 * detector);
        double d = 0.0;
        for (int c = 0; c < n; ++c)
            d = std::max (d, v[c]);
        env = (env - d) * envelopeCoeff + d;
        level[i] = std::max (2.0 * env, 1e-16);
    }
    envelope = env;
    for (int c = 0; c < n; ++c)
        detectorState[c] = detector[c];

    // The transcendental steps run on pairs of frames; an odd chunk gets a
    // harmless last entry to make up its last pair.
    const int pairs = (count + 1) / 2;
    const bool odd = count % 2 != 0;
    if (odd)
    {
        level[count] = 1.0;
        gain[count] = 0.0;
    }

    double column[chunkFrames];
    for (int i = 0; i < pairs; ++i)
    {
        // The level in dB, 10 log10 (level), as a column position: from -54 dB in steps of 3 dB.
        store (column + 2 * i, modelmath::log (load (level + 2 * i)) * columnsPerNeper + 18.0);
    }

    const double* table = limit ? limitCurveTable : compCurveTable;
    const SurfaceRows settledRows = surfaceRows (table, peakTarget);
    double target[chunkFrames], weight[chunkFrames];
    for (int i = 0; i < count; ++i)
        target[i] = surfaceAt (peakSettled ? settledRows : surfaceRows (table, peakS[i]), column[i]);
    if (odd)
        target[count] = 0.0;
    for (int i = 0; i < pairs; ++i)
        store (weight + 2 * i, stageWeight (load (target + 2 * i), [] (modelmath::Pair v) { return modelmath::exp (v); }));

    double reductions[chunkFrames];
    double fast = fastStage, slow = slowStage, reduction = gainReductionDb;
    for (int i = 0; i < count; ++i)
    {
        const double t = target[i];
        fast = (fast - t) * (t > fast ? fastAttackCoeff : fastReleaseCoeff) + t;
        slow = (slow - t) * (t > slow ? slowAttackCoeff : slowReleaseCoeff) + t;
        reduction = (1.0 - weight[i]) * slow + weight[i] * fast;
        reductions[i] = reduction;
    }
    fastStage = fast;
    slowStage = slow;
    gainReductionDb = reduction;

    if (odd)
        reductions[count] = 0.0;
    for (int i = 0; i < pairs; ++i)
        store (gain + 2 * i, load (gain + 2 * i) * modelmath::exp (-load (reductions + 2 * i) * nepersPerDb));

    // DC blocker, gain, saturation and the power crossfade, the channels as
    // the two lanes of a pair (a missing channel's lane runs on silence); the
    // output peak follower.
    constexpr std::uint64_t signBit = 0x8000000000000000ull;
    Pair state { dcState[0], dcState[1] }, previous { dcPreviousInput[0], dcPreviousInput[1] };
    double follower = outputPeak;
    for (int i = 0; i < count; ++i)
    {
        const Pair x = inputs[i];
        state = state * dcBlockerCoeff + (x - previous);
        previous = x;
        const Pair y = state * gain[i];

        // NaN-safe: a NaN y reads the last entry and is put back below, so
        // that the sample is written as 0.
        const Pair magnitude = (Pair) ((PairBits) y & ~signBit) * 256.0;
        const Pair s = magnitude < 4096.0 ? magnitude : 4096.0;
        Pair curve;
        for (int c = 0; c < 2; ++c)
        {
            const int k = std::min ((int) s[c], 4095);
            curve[c] = saturationTable[k] + (saturationTable[k + 1] - saturationTable[k]) * (s[c] - k);
        }
        Pair t = (Pair) ((PairBits) curve | ((PairBits) y & signBit));    // the sign of y
        t = y != y ? y : t;

        Pair out = power[i] != 0.0 ? x + (t - x) * power[i] : x;
        out = out - out == 0.0 ? out : 0.0;    // not finite: written as 0
        // The peak follows what was written, so a non-finite sample cannot
        // poison the meter.
        double p = 0.0;
        for (int c = 0; c < n; ++c)
        {
            ch[c][i] = (float) out[c];
            p = std::max (p, std::abs ((double) ch[c][i]));
        }
        follower = (follower - p) * peakCoeff + p;
    }
    for (int c = 0; c < n; ++c)
    {
        dcState[c] = state[c];
        dcPreviousInput[c] = previous[c];
    }
    outputPeak = follower;
}
