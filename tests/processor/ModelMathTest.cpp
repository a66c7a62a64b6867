#include "processor/ModelMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// Units in the last place between a and b.
double ulps (double a, double b)
{
    return std::abs (a - b) / (std::nextafter (std::abs (b), INFINITY) - std::abs (b));
}
} // namespace

TEST (ModelMath, ExpAgreesWithTheLibraryToAFewUlps)
{
    // The model's arguments (-11..0 and -5..0), the reduction's edges, the far
    // ends and points around the halfway marks of the range reduction.
    for (double x : { 0.0, -0.0, 1e-300, -1e-17, 0.34657359027997264, -0.34657359027997264, 0.3465735902799727, -1.0, -2.5,
                      -4.99, -11.0, 1.0, 10.0, -700.0, -708.0, 700.0, 709.0 })
        EXPECT_LE (ulps (modelmath::exp (x), std::exp (x)), 4.0) << x;

    std::mt19937_64 random (1);
    std::uniform_real_distribution<double> range (-30.0, 30.0);
    double worst = 0.0;
    for (int i = 0; i < 200000; ++i)
    {
        const double x = range (random);
        worst = std::max (worst, ulps (modelmath::exp (x), std::exp (x)));
    }
    EXPECT_LE (worst, 4.0);

    // Past the ends: the value at the nearer end, never an infinity or a wrap.
    EXPECT_EQ (modelmath::exp (-1e6), modelmath::exp (-708.0));
    EXPECT_EQ (modelmath::exp (1e6), modelmath::exp (709.0));
    EXPECT_TRUE (std::isfinite (modelmath::exp (1e6)));
}

TEST (ModelMath, LogAgreesWithTheLibraryToAFewUlps)
{
    // The model's floor 1e-16, both sides of the mantissa fold at sqrt 2, near
    // 1 (where the result is small), and the far ends of the normal range.
    for (double x : { 1e-16, 1.0, std::nextafter (1.0, 2.0), std::nextafter (1.0, 0.0), 1.4142135623730951,
                      std::nextafter (1.4142135623730951, 2.0), 0.7071067811865476, 2.0, 0.5, 3.981e-6, 3.98, 1e300,
                      2.2250738585072014e-308, 1.7976931348623157e308 })
        EXPECT_LE (std::abs (modelmath::log (x) - std::log (x)), 4.0 * std::abs (std::log (x)) * 2.3e-16 + 1e-300) << x;

    std::mt19937_64 random (2);
    std::uniform_real_distribution<double> exponent (-40.0, 40.0);
    double worst = 0.0;
    for (int i = 0; i < 200000; ++i)
    {
        const double x = std::pow (10.0, exponent (random));
        const double expected = std::log (x);
        // Relative to the result, or absolute near 1 where the result is near 0.
        worst = std::max (worst, std::abs (modelmath::log (x) - expected) / std::max (std::abs (expected), 1.0));
    }
    EXPECT_LE (worst, 1e-15);
}
