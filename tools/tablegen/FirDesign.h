#pragma once

#include <vector>

namespace tabledesign
{
// A linear-phase low-pass coefficient set for a polyphase resampler of factor
// u: `words` coefficients, zero before `firstTap`, symmetric about the centre
// firstTap + (taps - 1) / 2, each phase branch h[p], h[p+u], ... summing to 1.
struct LowPassRequest
{
    int words;        // stored words (T)
    int firstTap;     // leading zero words
    int factor;       // u
    double cutoff;    // -6 dB point, fraction of the model rate
    double kaiserBeta;
};

std::vector<double> designPolyphaseLowPass (const LowPassRequest& request);

// |H(f)| of a coefficient set at f (fraction of its sample rate), DC gain
// normalised away by `scale` (the factor for a set whose branches sum to 1).
double firMagnitude (const std::vector<double>& h, double frequency, double scale);
} // namespace tabledesign
