/*
 * Compares and measures multichannel audio for the end-to-end tests. The checks return a
 * GoogleTest assertion result that names the first failing channel and sample, while the measuring
 * functions return plain numbers for the tests to set limits on. Sample ranges are half-open, and
 * apart from the second difference they are not clamped, so callers must keep them inside each
 * channel.
 */
#pragma once

#include "Rig.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace e2e
{
// Every sample finite, within the bound, and never subnormal (a subnormal in
// the output means one travels through the state, where it costs time).
inline ::testing::AssertionResult isSane (const Channels& s, float bound)
{
    for (size_t c = 0; c < s.size(); ++c)
        for (size_t i = 0; i < s[c].size(); ++i)
        {
            const float x = s[c][i];
            // NaN compares false with everything, so without isfinite it would slip past the
            // bound. Exact zero is let through before the FLT_MIN test.
            if (! std::isfinite (x) || std::abs (x) > bound || (x != 0.0f && std::abs (x) < FLT_MIN))
                return ::testing::AssertionFailure() << "channel " << c << " sample " << i << " is " << x;
        }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult isDelayedCopy (const Channels& out, const Channels& in, int delay, int from = 0)
{
    for (size_t c = 0; c < in.size(); ++c)
        for (int i = from; i < (int) in[c].size(); ++i)
        {
            // With a delay of 3, samples 0 to 2 must be zero and sample 3 must equal input sample
            // 0, bit-exact without tolerance.
            const float expected = i < delay ? 0.0f : in[c][(size_t) (i - delay)];
            if (out[c][(size_t) i] != expected)
                return ::testing::AssertionFailure() << "channel " << c << " sample " << i << ": " << out[c][(size_t) i]
                                                     << " instead of " << expected << " (delay " << delay << ")";
        }
    return ::testing::AssertionSuccess();
}

// The first argument sets the extent compared, so the second needs at least as many channels and
// samples.
inline ::testing::AssertionResult isIdentical (const Channels& a, const Channels& b, int from = 0)
{
    for (size_t c = 0; c < a.size(); ++c)
        for (int i = from; i < (int) a[c].size(); ++i)
            if (a[c][(size_t) i] != b[c][(size_t) i])
                return ::testing::AssertionFailure() << "channel " << c << " sample " << i << ": " << a[c][(size_t) i]
                                                     << " against " << b[c][(size_t) i];
    return ::testing::AssertionSuccess();
}

inline double rmsDb (const Channels& s, int from, int to)
{
    double sum = 0;
    for (auto& ch : s)
        for (int i = from; i < to; ++i)
            sum += (double) ch[(size_t) i] * ch[(size_t) i];
    // The mean runs over all channels together. The tiny offset keeps silence finite, at -300 dB;
    // a constant 0.1 gives -20 dB.
    return 10 * std::log10 (sum / ((to - from) * (double) s.size()) + 1e-30);
}

inline float peak (const Channels& s, int from, int to)
{
    float p = 0;
    for (auto& ch : s)
        for (int i = from; i < to; ++i)
            p = std::max (p, std::abs (ch[(size_t) i]));
    return p;
}

// Largest |x[i-1] - 2 x[i] + x[i+1]| over the channels, for i in [from, to).
inline double largestSecondDifference (const Channels& s, int from, int to)
{
    double largest = 0;
    // Both neighbours must exist, so the range shrinks to leave out a channel's first and last
    // samples.
    for (auto& ch : s)
        for (int i = std::max (from, 1); i < std::min (to, (int) ch.size() - 1); ++i)
            largest = std::max (largest, std::abs ((double) ch[(size_t) i - 1] - 2.0 * ch[(size_t) i] + ch[(size_t) i + 1]));
    return largest;
}

inline Channels slice (const Channels& s, int from, int to)
{
    Channels r;
    for (auto& ch : s)
        r.emplace_back (ch.begin() + from, ch.begin() + to);
    return r;
}

constexpr float originalMatch = 0.0f, zeroLatency = 1.0f;

class ByLoad : public ::testing::TestWithParam<Load>
{
};

inline std::string loadName (const ::testing::TestParamInfo<Load>& info)
{
    // GoogleTest allows no spaces or hyphens in these names.
    return info.param == Load::bundle ? "Vst3Bundle" : "InProcess";
}
} // namespace e2e
