#pragma once

#include <cstdint>

// Natural exponential and logarithm for the "Zero Latency" model's per-sample
// path, on two values at once: plain double arithmetic and bit operations, no
// library call, no branch, so a block of frames keeps the pipeline full and
// every platform computes the same bits. Both agree with the C library to a
// few units in the last place over the ranges the model uses.
namespace modelmath
{
typedef double Pair __attribute__ ((vector_size (16)));
typedef std::uint64_t PairBits __attribute__ ((vector_size (16)));

inline Pair pair (double a, double b) noexcept { return Pair { a, b }; }

// ln 2 split in two: the high part has its low bits clear, so that its product
// with a whole number up to 2^11 is exact.
constexpr double ln2Hi = 0x1.62e42fee00000p-1;
constexpr double ln2Lo = 0x1.a39ef35793c76p-33;

// e^x for any x; beyond [-708, 709] the result is that of the nearer end.
inline Pair exp (Pair x) noexcept
{
    constexpr double invLn2 = 1.4426950408889634074;
    constexpr double shift = 0x1.8p52;    // adding it rounds to a whole number, kept in the low bits

    x = x < -708.0 ? Pair { -708.0, -708.0 } : x;
    x = x > 709.0 ? Pair { 709.0, 709.0 } : x;
    const Pair shifted = x * invLn2 + shift;
    const Pair k = shifted - shift;
    const Pair r = (x - k * ln2Hi) - k * ln2Lo;    // |r| <= ln 2 / 2

    // Taylor series to r^13 (the first term left out is below 5e-18), summed
    // in groups so that the steps do not wait on each other in a line.
    const Pair r2 = r * r;
    const Pair r4 = r2 * r2;
    const Pair r8 = r4 * r4;
    const Pair a = (1.0 + r) + r2 * (0.5 + r * (1.0 / 6.0));
    const Pair b = (1.0 / 24.0 + r * (1.0 / 120.0)) + r2 * (1.0 / 720.0 + r * (1.0 / 5040.0));
    const Pair c = (1.0 / 40320.0 + r * (1.0 / 362880.0)) + r2 * (1.0 / 3628800.0 + r * (1.0 / 39916800.0));
    const Pair d = 1.0 / 479001600.0 + r * (1.0 / 6227020800.0);
    const Pair p = (a + r4 * b) + r8 * (c + r4 * d);

    // 2^k from the whole number in the low bits of `shifted`.
    const PairBits scale = ((PairBits) shifted + 1023u) << 52;
    return p * (Pair) scale;
}

// ln x for a positive, finite, normal x.
inline Pair log (Pair x) noexcept
{
    constexpr double sqrt2 = 1.4142135623730950488;
    constexpr double exponentBias = 0x1p52 + 1023.0;

    // x = m * 2^e with m in [1, 2), then folded into (sqrt 2 / 2, sqrt 2].
    const PairBits bits = (PairBits) x;
    Pair e = (Pair) ((bits >> 52) | 0x4330000000000000ull) - exponentBias;
    Pair m = (Pair) ((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
    const auto high = m > sqrt2;
    m = high ? m * 0.5 : m;
    e = high ? e + 1.0 : e;

    // ln m = 2 atanh s = 2 (s + s^3/3 + s^5/5 + ...), |s| <= 0.1716: to s^19,
    // the first term left out is below 3e-17 of the sum.
    const Pair s = (m - 1.0) / (m + 1.0);
    const Pair s2 = s * s;
    const Pair s4 = s2 * s2;
    const Pair s8 = s4 * s4;
    const Pair a = (1.0 + s2 * (1.0 / 3.0)) + s4 * (1.0 / 5.0 + s2 * (1.0 / 7.0));
    const Pair b = (1.0 / 9.0 + s2 * (1.0 / 11.0)) + s4 * (1.0 / 13.0 + s2 * (1.0 / 15.0));
    const Pair c = 1.0 / 17.0 + s2 * (1.0 / 19.0);
    const Pair p = (a + s8 * b) + (s8 * s8) * c;
    return e * ln2Hi + (2.0 * s * p + e * ln2Lo);
}

inline double exp (double x) noexcept { return exp (pair (x, x))[0]; }
inline double log (double x) noexcept { return log (pair (x, x))[0]; }
} // namespace modelmath
