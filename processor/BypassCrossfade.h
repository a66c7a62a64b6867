#pragma once

#include <algorithm>
#include <cmath>

// Master Bypass as the output hears it: a raised-cosine crossfade between the
// processed signal and the latency-aligned dry signal, so that switching never
// steps the output. Both signals keep running under it; at rest it passes one
// of them exactly. A switch back before a fade has ended turns it round where
// it stands.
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
        position = bypassed ? length : 0;
    }

    // The side to move towards from the next sample on.
    void setBypassed (bool bypassed) noexcept { target = bypassed; }

    // Advances one sample; returns the weight of the dry signal in it
    // (exactly 0 at rest on the processed side, exactly 1 at rest bypassed).
    float nextDryWeight() noexcept
    {
        if (target && position < length)
            ++position;
        else if (! target && position > 0)
            --position;
        if (position == 0)
            return 0.0f;
        if (position == length)
            return 1.0f;
        return (float) (0.5 - 0.5 * std::cos (3.141592653589793 * position / length));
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
    int length = 882;
    int position = 0;
    bool target = false;
};
