#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

// Natural exponential and logarithm for the "Zero Latency" model's per-sample
// path, in plain double arithmetic: no library call and no branch, so a block
// of frames keeps the pipeline full, and every platform computes the same
// bits. Both agree with the C library to a few units in the last place over
// the ranges the model uses.
namespace modelmath
{
// ln 2 split in two: the high part has its low bits clear, so that its product
// with a whole number up to 2^11 is exact.
constexpr double ln2Hi = 0x1.62e42fee00000p-1;
constexpr double ln2Lo = 0x1.a39ef35793c76p-33;

inline double fromBits (std::uint64_t bits) noexcept
{
    double x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

inline std::uint64_t toBits (double x) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

// e^x for any x; beyond [-708, 709] the result is that of the nearer end.
inline double exp (double x) noexcept
{
    constexpr double invLn2 = 1.4426950408889634074;
    constexpr double roundingShift = 0x1.8p52;        // adding it rounds to an integer

    x = std::min (std::max (x, -708.0), 709.0);
    const double k = (x * invLn2 + roundingShift) - roundingShift;
    const double r = (x - k * ln2Hi) - k * ln2Lo;    // |r| <= ln 2 / 2

    // Taylor series to r^13 (the first term left out is below 5e-18), summed
    // in pairs of terms so that the steps do not wait on each other in a line.
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double r8 = r4 * r4;
    const double a = (1.0 + r) + r2 * (0.5 + r * (1.0 / 6.0));
    const double b = (1.0 / 24.0 + r * (1.0 / 120.0)) + r2 * (1.0 / 720.0 + r * (1.0 / 5040.0));
    const double c = (1.0 / 40320.0 + r * (1.0 / 362880.0)) + r2 * (1.0 / 3628800.0 + r * (1.0 / 39916800.0));
    const double d = 1.0 / 479001600.0 + r * (1.0 / 6227020800.0);
    const double p = (a + r4 * b) + r8 * (c + r4 * d);

    const auto scale = fromBits ((std::uint64_t) ((std::int64_t) k + 1023) << 52);
    return p * scale;
}

// ln x for a positive, finite, normal x.
inline double log (double x) noexcept
{
    constexpr double sqrt2 = 1.4142135623730950488;

    const auto bits = toBits (x);
    double e = (double) ((int) (bits >> 52) - 1023);
    double m = fromBits ((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull);    // x = m * 2^e, m in [1, 2)
    const bool high = m > sqrt2;
    m = high ? m * 0.5 : m;    // m in (sqrt 2 / 2, sqrt 2]
    e = high ? e + 1.0 : e;

    // ln m = 2 atanh s = 2 (s + s^3/3 + s^5/5 + ...), |s| <= 0.1716: to s^19,
    // the first term left out is below 3e-17 of the sum.
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    const double s4 = s2 * s2;
    const double s8 = s4 * s4;
    const double a = (1.0 + s2 * (1.0 / 3.0)) + s4 * (1.0 / 5.0 + s2 * (1.0 / 7.0));
    const double b = (1.0 / 9.0 + s2 * (1.0 / 11.0)) + s4 * (1.0 / 13.0 + s2 * (1.0 / 15.0));
    const double c = 1.0 / 17.0 + s2 * (1.0 / 19.0);
    const double p = (a + s8 * b) + (s8 * s8) * c;
    return e * ln2Hi + (2.0 * s * p + e * ln2Lo);
}
} // namespace modelmath
