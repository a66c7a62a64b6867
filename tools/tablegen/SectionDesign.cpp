/*
 * Turns analog filter prototypes into digital sections and rewrites those sections in the rotation
 * form. The shaping functions fill in prototype coefficients and pass them to one of two bilinear
 * transforms, which return a Biquad with a0 divided out. toRotation then takes the two sines from
 * the denominator and fits the three taps to the numerator by running the recursion on an impulse.
 * The magnitude functions evaluate either form on the unit circle, so a conversion can be compared
 * with its source. No state is kept between calls.
 */
#include "tools/tablegen/SectionDesign.h"

#include <cmath>
#include <complex>

namespace tabledesign
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// One sample of the section recursion in double precision, with the outputs
// (v, s0', s1') that the three taps weigh.
struct SectionStep
{
    double v, s0, s1;
};

// Updates s0 and s1 in place. v uses s0 from before the update, while the returned s0 and s1 are
// the new values; rotationMagnitude relies on the same timing.
SectionStep step (const Rotation& r, double& s0, double& s1, double x)
{
    const double w = r[0] * x + r[1] * s0;
    const double v = r[0] * s0 - r[1] * x;
    const double n0 = r[3] * s1 - r[4] * w;
    // n0 and n1 both need the old s1, so the states are written back only after both are computed.
    const double n1 = r[4] * s1 + r[3] * w;
    s0 = n0;
    s1 = n1;
    return { v, n0, n1 };
}
} // namespace

Biquad bilinear (double n2, double n1, double n0, double d2, double d1, double d0,
                 double prewarpHz, double sampleRate)
{
    const double wp = 2.0 * pi * prewarpHz;
    // Substitutes s = k (1 - z^-1) / (1 + z^-1). prewarpHz must lie above 0, where this would be 0
    // / 0, and below half the sample rate, beyond which k turns negative. At a quarter of the
    // sample rate the tangent is 1 and k equals wp.
    const double k = wp / std::tan (wp / (2.0 * sampleRate));
    const double k2 = k * k;
    const double a0 = d2 * k2 + d1 * k + d0;
    Biquad b;
    b.b0 = (n2 * k2 + n1 * k + n0) / a0;
    b.b1 = (2.0 * n0 - 2.0 * n2 * k2) / a0;
    b.b2 = (n2 * k2 - n1 * k + n0) / a0;
    b.a1 = (2.0 * d0 - 2.0 * d2 * k2) / a0;
    b.a2 = (d2 * k2 - d1 * k + d0) / a0;
    return b;
}

Biquad bilinearFirstOrder (double n1, double n0, double d1, double d0, double prewarpHz, double sampleRate)
{
    const double wp = 2.0 * pi * prewarpHz;
    const double k = wp / std::tan (wp / (2.0 * sampleRate));
    const double a0 = d1 * k + d0;
    Biquad b;
    b.b0 = (n1 * k + n0) / a0;
    b.b1 = (n0 - n1 * k) / a0;
    b.a1 = (d0 - d1 * k) / a0;
    return b;
}

Biquad firstOrderLowPass (double cornerHz, double sampleRate)
{
    const double w = 2.0 * pi * cornerHz;
    return bilinearFirstOrder (0.0, w, 1.0, w, cornerHz, sampleRate);
}

Biquad firstOrderHighPass (double cornerHz, double sampleRate)
{
    return bilinearFirstOrder (1.0, 0.0, 1.0, 2.0 * pi * cornerHz, cornerHz, sampleRate);
}

Biquad firstOrderShelf (double cornerHz, double dcGain, double sampleRate)
{
    const double w = 2.0 * pi * cornerHz;
    return bilinearFirstOrder (1.0, dcGain * w, 1.0, w, cornerHz, sampleRate);
}

Biquad butterworthLowPass (double cornerHz, double q, double sampleRate)
{
    const double w = 2.0 * pi * cornerHz;
    // The gain at cornerHz equals q, so 0.7071 gives the usual -3 dB.
    return bilinear (0.0, 0.0, w * w, 1.0, w / q, w * w, cornerHz, sampleRate);
}

Biquad butterworthHighPass (double cornerHz, double q, double sampleRate)
{
    const double w = 2.0 * pi * cornerHz;
    return bilinear (1.0, 0.0, 0.0, 1.0, w / q, w * w, cornerHz, sampleRate);
}

Biquad gain (double g)
{
    Biquad b;
    b.b0 = g;
    return b;
}

Rotation toRotation (const Biquad& b)
{
    // The recursion's characteristic polynomial is z^2 + sin_b (sin_a - 1) z - sin_a.
    Rotation r {};
    // Needs |a2| < 1 and |a1| < 1 + a2, otherwise a root below gets a negative argument or the
    // division fails. For a1 = -1, a2 = 0.25 the sines are -0.25 and 0.8, the cosines about 0.968
    // and 0.6.
    r[1] = -b.a2;
    r[4] = -b.a1 / (1.0 + b.a2);
    r[0] = std::sqrt (1.0 - r[1] * r[1]);
    r[3] = std::sqrt (1.0 - r[4] * r[4]);

    // Numerator of each tapped output: its first three impulse-response
    // samples convolved with the denominator.
    double basis[3][3] {};
    double s0 = 0.0, s1 = 0.0;
    double h[3][3] {};
    for (int n = 0; n < 3; ++n)
    {
        const auto o = step (r, s0, s1, n == 0 ? 1.0 : 0.0);
        h[0][n] = o.v;
        h[1][n] = o.s0;
        h[2][n] = o.s1;
    }
    const double a[3] = { 1.0, b.a1, b.a2 };
    for (int t = 0; t < 3; ++t)
        for (int n = 0; n < 3; ++n)
            for (int m = 0; m <= n; ++m)
                basis[n][t] += h[t][m] * a[n - m];

    // Cramer's rule on basis * (tap_v, tap_s0, tap_s1) = (b0, b1, b2).
    const double rhs[3] = { b.b0, b.b1, b.b2 };
    auto det = [] (const double m[3][3])
    {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
             - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
             + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double d = det (basis);
    // Slots of tap_v, tap_s0 and tap_s1 in Rotation. A plain gain g has a1 = a2 = 0, which makes
    // the outputs pure delays of 2, 1 and 0 samples, so the taps come out as 0, 0, g.
    const int tapIndex[3] = { 2, 5, 6 };
    for (int t = 0; t < 3; ++t)
    {
        double m[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m[i][j] = j == t ? rhs[i] : basis[i][j];
        r[(std::size_t) tapIndex[t]] = det (m) / d;
    }
    return r;
}

double rotationMagnitude (const Rotation& r, double frequencyHz, double sampleRate)
{
    // State space: s' = A s + B x, y = C s + D x.
    using C = std::complex<double>;
    const double A[2][2] = { { -r[4] * r[1], r[3] }, { r[3] * r[1], r[4] } };
    const double B[2] = { -r[4] * r[0], r[3] * r[0] };
    // The taps weigh the updated states, so A and B are folded into the output row and into D.
    const double Cy[2] = { r[2] * r[0] + r[5] * A[0][0] + r[6] * A[1][0], r[5] * A[0][1] + r[6] * A[1][1] };
    const double D = -r[2] * r[1] + r[5] * B[0] + r[6] * B[1];
    const C z = std::polar (1.0, 2.0 * pi * frequencyHz / sampleRate);
    const C m00 = z - A[0][0], m01 = -A[0][1], m10 = -A[1][0], m11 = z - A[1][1];
    const C det = m00 * m11 - m01 * m10;
    // Solves (zI - A) x = B with the 2x2 inverse; a pole exactly at z makes det zero.
    const C x0 = (m11 * B[0] - m01 * B[1]) / det;
    const C x1 = (-m10 * B[0] + m00 * B[1]) / det;
    return std::abs (D + Cy[0] * x0 + Cy[1] * x1);
}

// At 0 Hz z is 1 whatever the rate, so 1.0 merely avoids dividing by zero. The result is a
// magnitude, so an inverting section also reads positive.
double rotationDcGain (const Rotation& r) { return rotationMagnitude (r, 0.0, 1.0); }

double biquadMagnitude (const Biquad& b, double frequencyHz, double sampleRate)
{
    const auto z1 = std::polar (1.0, -2.0 * pi * frequencyHz / sampleRate);
    const auto z2 = z1 * z1;
    return std::abs ((b.b0 + b.b1 * z1 + b.b2 * z2) / (1.0 + b.a1 * z1 + b.a2 * z2));
}
} // namespace tabledesign
