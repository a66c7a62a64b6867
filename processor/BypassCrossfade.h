#pragma once

#include <algorithm>
#include <cmath>

// Master Bypass as the output hears it: a crossfade of fadeSeconds between the
// processed signal and the latency-aligned dry signal, so that switching never
// steps the output. Both signals keep running under it; at rest it passes one
// of them exactly.
//
// The dry weight follows a cubic from where it stands, with the slope it has,
// to the new side with a flat end; from rest that is the smoothstep curve.
// A switch back before a fade has ended therefore bends the weight round
// without a corner.
class BypassCrossfade
{
public:
    static constexpr double fadeSeconds = 0.02;

    // Sets the fade length for the rate and rests on the given side at once.
    void reset (double sampleRate, bool bypassed) noexcept
    {
        length = std::max (1, (int) std::lround (sampleRate * fadeSeconds));
        snap (bypassed);
    }

    void snap (bool bypassed) noexcept
    {
        target = bypassed;
        start = bypassed ? 1.0 : 0.0;
        startSlope = 0.0;
        elapsed = length;
    }

    // The side to move towards from the next sample on.
    void setBypassed (bool bypassed) noexcept
    {
        if (bypassed == target)
            return;
        const double s = (double) elapsed / length;
        const double weight = weightAt (s), slope = slopeAt (s);
        target = bypassed;
        start = weight;
        startSlope = slope;
        elapsed = 0;
    }

    // Advances one sample; returns the weight of the dry signal in it
    // (exactly 0 at rest on the processed side, exactly 1 at rest bypassed).
    float nextDryWeight() noexcept
    {
        if (elapsed < length)
            ++elapsed;
        if (elapsed == length)
            return target ? 1.0f : 0.0f;
        return (float) std::clamp (weightAt ((double) elapsed / length), 0.0, 1.0);
    }

    static float blend (float processed, float dry, float dryWeight) noexcept
    {
        if (dryWeight <= 0.0f)
            return processed;
        if (dryWeight >= 1.0f)
            return dry;
        return (1.0f - dryWeight) * processed + dryWeight * dry;
    }

private:
    // The cubic Hermite segment over s = 0..1 (one fade length): from `start`
    // with slope `startSlope` (per fade length) to the target with slope 0.
    double weightAt (double s) const noexcept
    {
        const double end = target ? 1.0 : 0.0;
        const double s2 = s * s, s3 = s2 * s;
        return (2.0 * s3 - 3.0 * s2 + 1.0) * start + (s3 - 2.0 * s2 + s) * startSlope + (3.0 * s2 - 2.0 * s3) * end;
    }

    double slopeAt (double s) const noexcept
    {
        const double end = target ? 1.0 : 0.0;
        const double s2 = s * s;
        return (6.0 * s2 - 6.0 * s) * (start - end) + (3.0 * s2 - 4.0 * s + 1.0) * startSlope;
    }

    int length = 882;
    int elapsed = 882;
    bool target = false;
    double start = 0.0, startSlope = 0.0;
};
