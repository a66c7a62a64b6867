#pragma once

#include <array>

namespace tabledesign
{
// A second-order section in direct form, normalised so that a0 = 1:
// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// The engine's rotation-form section: cos_a, sin_a, tap_v, cos_b, sin_b, tap_s0, tap_s1.
using Rotation = std::array<double, 7>;

// Analog prototype (n2 s^2 + n1 s + n0) / (d2 s^2 + d1 s + d0) mapped by the
// bilinear transform, prewarped so that the response at prewarpHz is exact.
Biquad bilinear (double n2, double n1, double n0, double d2, double d1, double d0,
                 double prewarpHz, double sampleRate);

// First-order prototype (n1 s + n0) / (d1 s + d0): a2 = 0, so the rotation form
// keeps its one pole exactly (sin_b is the pole), where a second-order design
// near DC would need a sin_b closer to 1 than a float can hold.
Biquad bilinearFirstOrder (double n1, double n0, double d1, double d0, double prewarpHz, double sampleRate);
Biquad firstOrderLowPass (double cornerHz, double sampleRate);
Biquad firstOrderHighPass (double cornerHz, double sampleRate);
// (s + dcGain w) / (s + w): dcGain at zero frequency, 1 far above the corner.
Biquad firstOrderShelf (double cornerHz, double dcGain, double sampleRate);

Biquad butterworthLowPass (double cornerHz, double q, double sampleRate);
Biquad butterworthHighPass (double cornerHz, double q, double sampleRate);
Biquad gain (double g);

// Converts a stable biquad exactly (in double precision) into the rotation
// form: the recursion is a normalised lattice whose reflection coefficients
// give the two sine terms; the three output taps solve for the numerator.
Rotation toRotation (const Biquad& b);

// Response of a rotation-form record, evaluated from its state-space form;
// used to check conversions and the zero-frequency gain of rounded records.
double rotationMagnitude (const Rotation& r, double frequencyHz, double sampleRate);
double rotationDcGain (const Rotation& r);
double biquadMagnitude (const Biquad& b, double frequencyHz, double sampleRate);
} // namespace tabledesign
