#pragma once

#include "FilterTestImage.h"

#include "engine/Resampler.h"

#include <cmath>
#include <vector>

namespace engine::test
{
// One resampler record with its ring, coefficient set and I/O areas, plus a
// double-precision model of the conversion over the whole signal so far.
struct ResamplerFixture : TestImage
{
    static constexpr std::int32_t config = 20000, coefficients = 30000, input = 32000, output = 34000;
    std::int32_t u, channels, frames, taps, ring;
    std::vector<std::vector<double>> signal; // per channel, every input frame so far

    ResamplerFixture (std::int32_t factor, std::int32_t c, std::int32_t n, std::int32_t t, std::int32_t r)
        : u (factor), channels (c), frames (n), taps (t), ring (r), signal (static_cast<std::size_t> (c))
    {
        namespace rc = ResamplerConfig;
        i (config + rc::data_index) = config + rc::size;
        i (config + rc::position) = 0;
        i (config + rc::frame_length) = n;
        i (config + rc::tap_count) = t;
        i (config + rc::ring_length) = r;
        i (config + rc::factor) = factor;
        i (config + rc::coefficient_index) = coefficients;
        i (config + rc::channels_minus_one) = c - 1;
    }

    std::int32_t position() { return i (config + ResamplerConfig::position); }
    float h (std::int32_t n) { return f (coefficients + n); }

    // Each phase branch h[p], h[p + u], ... sums to one.
    void unityPhases()
    {
        for (std::int32_t n = 0; n < taps; ++n)
        {
            const double x = (n - (taps - 1) / 2.0) / u;
            f (coefficients + n) = static_cast<float> (0.54 + 0.46 * std::cos (2.0 * M_PI * x / (taps / static_cast<double> (u))));
        }
        for (std::int32_t p = 0; p < u; ++p)
        {
            double total = 0.0;
            for (std::int32_t n = p; n < taps; n += u)
                total += f (coefficients + n);
            for (std::int32_t n = p; n < taps; n += u)
                f (coefficients + n) = static_cast<float> (f (coefficients + n) / total);
        }
    }

    void recordInput (std::int32_t count)
    {
        for (std::int32_t w = 0; w < count; ++w)
            signal[static_cast<std::size_t> (w % channels)].push_back (f (input + w));
    }

    double x (std::int32_t c, long frame) const
    {
        const auto& s = signal[static_cast<std::size_t> (c)];
        return frame < 0 || frame >= static_cast<long> (s.size()) ? 0.0 : s[static_cast<std::size_t> (frame)];
    }

    // Expected output word for interpolator output frame m of the latest block.
    double interpolated (std::int32_t m, std::int32_t c) const
    {
        const long base = static_cast<long> (signal[0].size()) - frames;
        const std::int32_t k = m / u, p = m % u;
        double sum = 0.0;
        for (std::int32_t t = 0; t < taps / u; ++t)
            sum += static_cast<double> (coefficientsCopy[static_cast<std::size_t> (u * t + p)]) * x (c, base + k - t);
        return sum;
    }

    // Expected output word for decimator output frame k of the latest block.
    double decimated (std::int32_t k, std::int32_t c) const
    {
        const long base = static_cast<long> (signal[0].size()) - static_cast<long> (u) * frames;
        double sum = 0.0;
        for (std::int32_t n = 0; n < taps; ++n)
            sum += static_cast<double> (coefficientsCopy[static_cast<std::size_t> (n)]) * x (c, base + u * k + u - taps + n);
        return sum / u;
    }

    void keepCoefficients() { coefficientsCopy = get (coefficients, taps); }
    std::vector<float> coefficientsCopy;
};
} // namespace engine::test
