#pragma once

#include <algorithm>
#include <cmath>

// A crossfade between two signals that never steps the output: the weight of
// the second signal moves between 0 and 1 over a fixed length and rests on
// exactly 0 or 1. Master Bypass fades between the processed and the dry
// signal with one, a processing-mode switch between the two modes with another.
//
// The weight follows a cubic from where it stands, with the slope it has, to
// the new side with a flat end; from rest that is the smoothstep curve. A
// switch back before a fade has ended therefore bends the weight round
// without a corner.
class SmoothCrossfade
{
public:
    // Sets the fade length and rests on the given side at once.
    void reset (double sampleRate, double seconds, bool second) noexcept
    {
        length = std::max (1, (int) std::lround (sampleRate * seconds));
        snap (second);
    }

    void snap (bool second) noexcept
    {
        target = second;
        start = second ? 1.0 : 0.0;
        startSlope = 0.0;
        elapsed = length;
    }

    // The side to move towards from the next sample on.
    void moveTo (bool second) noexcept
    {
        if (second == target)
            return;
        const double s = (double) elapsed / length;
        const double weight = weightAt (s), slope = slopeAt (s);
        target = second;
        start = weight;
        startSlope = slope;
        elapsed = 0;
    }

    // Advances one sample; returns the weight of the second signal in it
    // (exactly 0 at rest on the first side, exactly 1 at rest on the second).
    float nextWeight() noexcept
    {
        if (elapsed < length)
            ++elapsed;
        if (elapsed == length)
            return target ? 1.0f : 0.0f;
        return (float) std::clamp (weightAt ((double) elapsed / length), 0.0, 1.0);
    }

    bool heading() const noexcept { return target; }
    bool atRest() const noexcept { return elapsed == length; }
    // The side that weighs more in the sample last returned.
    bool louderSide() const noexcept { return atRest() ? target : weightAt ((double) elapsed / length) >= 0.5; }

    static float blend (float first, float second, float secondWeight) noexcept
    {
        if (secondWeight <= 0.0f)
            return first;
        if (secondWeight >= 1.0f)
            return second;
        return (1.0f - secondWeight) * first + secondWeight * second;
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
