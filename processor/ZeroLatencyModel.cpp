#include "processor/ZeroLatencyModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

double ZeroLatencyModel::staticReduction (double h) const noexcept
{
    const double* table = limit ? limitCurveTable : compCurveTable;

    int j = (int) (std::upper_bound (peakAxis, peakAxis + curveRows, peakSmoothed) - peakAxis) - 1;
    j = std::clamp (j, 0, curveRows - 2);
    const double fr = std::clamp ((peakSmoothed - peakAxis[j]) / (peakAxis[j + 1] - peakAxis[j]), 0.0, 1.0);

    const double hc = std::clamp (h, 0.0, 20.0);
    const int k = std::min ((int) hc, 19);
    const double fc = hc - k;

    const double* lower = table + j * curveColumns;
    const double* upper = lower + curveColumns;
    return ((1.0 - fc) * lower[k] + fc * lower[k + 1]) * (1.0 - fr)
         + ((1.0 - fc) * upper[k] + fc * upper[k + 1]) * fr;
}

void ZeroLatencyModel::processFrame (float* frame, int n)
{
    peakSmoothed = (peakSmoothed - peakTarget) * smoothingCoeff + peakTarget;
    gainSmoothed = (gainSmoothed - gainTarget) * smoothingCoeff + gainTarget;
    powerSmoothed = (powerSmoothed - powerTarget) * smoothingCoeff + powerTarget;
    if (std::abs (powerSmoothed - powerTarget) < 1e-9)
        powerSmoothed = powerTarget;

    double x[2] = { 0.0, 0.0 };
    double d = 0.0;
    for (int c = 0; c < n; ++c)
    {
        // A sample that is not finite counts as silence: kept, it would stay in
        // the detector and DC-blocker states and mute the channel for good.
        x[c] = std::isfinite (frame[c]) ? (double) frame[c] : 0.0;
        detectorState[c] = (detectorState[c] - x[c]) * detectorCoeff + x[c];
        const double v = (x[c] + 0.5 * detectorState[c]) * (x[c] + 0.5 * detectorState[c]);
        d = std::max (d, v);
    }

    envelope = (envelope - d) * envelopeCoeff + d;
    const double level = 10.0 * std::log10 (std::max (2.0 * envelope, 1e-16));
    const double target = staticReduction ((level + 54.0) / 3.0);

    fastStage = (fastStage - target) * (target > fastStage ? fastAttackCoeff : fastReleaseCoeff) + target;
    slowStage = (slowStage - target) * (target > slowStage ? slowAttackCoeff : slowReleaseCoeff) + target;

    const double z = (1.0 - std::exp (-target / 4.0)) * 0.2 + 0.736735;
    gainReductionDb = (1.0 - z) * slowStage + z * fastStage;
    const double G = std::pow (10.0, -gainReductionDb / 20.0) * gainSmoothed;

    double p = 0.0;
    for (int c = 0; c < n; ++c)
    {
        dcState[c] = dcState[c] * dcBlockerCoeff + (x[c] - dcPreviousInput[c]);
        dcPreviousInput[c] = x[c];
        const double y = dcState[c] * G;

        double t = 0.0;    // a NaN y leaves t at 0 and the sample is written as 0 below
        if (! std::isnan (y))
        {
            const double s = std::min (std::abs (y) * 256.0, 4096.0);
            const int i = std::min ((int) s, 4095);
            t = std::copysign (saturationTable[i] + (saturationTable[i + 1] - saturationTable[i]) * (s - i), y);
        }

        double out = x[c];
        if (powerSmoothed != 0.0)
            out = std::isnan (y) ? std::numeric_limits<double>::quiet_NaN() : x[c] + (t - x[c]) * powerSmoothed;

        frame[c] = std::isfinite (out) ? (float) out : 0.0f;
        // The peak follows what was written, so a non-finite sample cannot
        // poison the meter.
        p = std::max (p, std::abs ((double) frame[c]));
    }

    outputPeak = (outputPeak - p) * peakCoeff + p;
}
