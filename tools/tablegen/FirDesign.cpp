/*
 * Designs Kaiser-windowed sinc low-pass coefficients for a polyphase resampler, scales each phase
 * branch to unit sum, and evaluates a set's magnitude response by direct Fourier summation.
 */
#include "tools/tablegen/FirDesign.h"

#include <cmath>

namespace tabledesign
{
namespace
{
constexpr double pi = 3.14159265358979323846;

double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    // Power series: each term is the previous one times (x / 2k)^2, and the loop ends once a term
    // is negligible against the sum.
    for (int k = 1; k < 200 && term > 1e-20 * sum; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}
} // namespace

std::vector<double> designPolyphaseLowPass (const LowPassRequest& request)
{
    const int taps = request.words - request.firstTap;
    const double centre = 0.5 * (taps - 1);
    std::vector<double> h ((size_t) request.words, 0.0);
    for (int n = 0; n < taps; ++n)
    {
        const double t = n - centre;
        // The sinc's limit at t = 0 is 2 * cutoff. That case arises for odd tap counts: 224 words
        // with firstTap 3 leave 221 taps, so n = 110 sits on the centre.
        const double sinc = t == 0.0 ? 2.0 * request.cutoff : std::sin (2.0 * pi * request.cutoff * t) / (pi * t);
        const double r = t / centre;
        const double window = besselI0 (request.kaiserBeta * std::sqrt (std::max (0.0, 1.0 - r * r))) / besselI0 (request.kaiserBeta);
        h[(size_t) (request.firstTap + n)] = sinc * window;
    }
    // Mirrored phases have equal sums, so normalising each keeps the symmetry.
    for (int p = 0; p < request.factor; ++p)
    {
        double sum = 0.0;
        for (int n = p; n < request.words; n += request.factor)
            sum += h[(size_t) n];
        for (int n = p; n < request.words; n += request.factor)
            h[(size_t) n] /= sum;
    }
    return h;
}

double firMagnitude (const std::vector<double>& h, double frequency, double scale)
{
    double re = 0.0, im = 0.0;
    for (size_t n = 0; n < h.size(); ++n)
    {
        re += h[n] * std::cos (2.0 * pi * frequency * (double) n);
        im -= h[n] * std::sin (2.0 * pi * frequency * (double) n);
    }
    return std::sqrt (re * re + im * im) / scale;
}
} // namespace tabledesign
