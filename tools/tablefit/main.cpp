// Static fit of the detector chain: for a steady 1 kHz sine the cells settle
// where the light equals the drive, so the settled gain A solves
// gA * (1 + loopGain * drive(gA * input)) = 1 with the drive taken as the
// period mean of the twice-rectified detector signal (the light store smooths it).
#include "tools/tablefit/BassFit.h"
#include "tools/tablefit/CoordinateSearch.h"
#include "tools/tablefit/EngineFit.h"
#include "tools/tablegen/DesignConstants.h"
#include "tools/tablegen/ModelDesign.h"
#include "tools/tablegen/SectionDesign.h"
#include "tools/tablegen/TableBlock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using namespace tabledesign;
constexpr double pi = 3.14159265358979323846;

// The reference surface's telling rows ("Comp" rows 6 and 21), columns -54..+6 dB.
const double row6[21] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.00310397, 0.00910998, 0.0141996, 0.0185467, 0.201646, 1.20148, 3.00388, 5.16271, 7.47427, 9.86435, 12.2916 };
const double row21[21] = { 0, 0, 0.123969, 1.11528, 2.93631, 5.10661, 7.4238, 9.81679, 12.2492, 14.6848, 17.1149, 19.5866, 21.9959, 24.3105, 26.5357, 28.6854, 30.7662, 32.7882, 34.7519, 36.6558, 38.5012 };

// Reference reduction for a sine of peak level inputDb: its detector weights the
// sine by |1 + 0.5 LP300| and reads 10 log10(2 * mean power).
double referenceReduction (const double* row, double inputDb)
{
    const double w = 1000.0 / 300.0;
    const double re = 1.0 + 0.5 / (1.0 + w * w), im = -0.5 * w / (1.0 + w * w);
    const double level = inputDb + 10.0 * std::log10 (re * re + im * im);
    const double h = std::clamp ((level + 54.0) / 3.0, 0.0, 20.0);
    const int k = std::min ((int) h, 19);
    return row[k] + (row[k + 1] - row[k]) * (h - k);
}

struct Params
{
    double drive, lightGain, loopGain, gainAtDefault;
};

double meanDrive (const Params& p, double detectorAmplitude)
{
    const int n = 512;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        double y = detectorAmplitude * std::sin (pi * (i + 0.5) / n);
        y = std::min (y, design::detectorClamp);
        y = std::min (y, 1.0) * p.drive;
        const double m = p.lightGain * (y <= 1.0 ? 0.0 : y < 3.0 ? 0.25 * (y - 1.0) * (y - 1.0) : y - 2.0);
        sum += m > 0.62 ? m - 0.31 : 0.80645162 * m * m;
    }
    return sum / n;
}

double settledReduction (const Params& p, double knob, double inputDb, double detectorGainAt1k)
{
    const double g24 = detectorGainForKnob (knob) * p.gainAtDefault / design::detectorGainAtDefault;
    const double input = std::pow (10.0, inputDb / 20.0);
    double lo = 1e-6, hi = 1.0;
    for (int it = 0; it < 60; ++it)
    {
        const double g = 0.5 * (lo + hi);
        const double q = meanDrive (p, g24 * design::productGain * detectorGainAt1k * g * input);
        (g * (1.0 + p.loopGain * q) > 1.0 ? hi : lo) = g;
    }
    return -20.0 * std::log10 (0.5 * (lo + hi));
}

double worstError (const Params& p, double h1k, bool print)
{
    double worst = 0.0;
    for (const auto& [knob, row] : { std::pair { 0.2774658203125, row6 }, std::pair { 0.95, row21 } })
        for (double in = -54.0; in <= 6.0; in += 1.0)
        {
            const double want = referenceReduction (row, in);
            const double got = settledReduction (p, knob, in, h1k);
            if (print && std::fmod (in, 3.0) == 0.0)
                std::printf ("  knob %.4f  %+5.0f dB  reference %6.2f  engine %6.2f\n", knob, in, want, got);
            if (want > 1.0)
                worst = std::max (worst, std::fabs (want - got));
        }
    return worst;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc > 1 && std::string (argv[1]) == "--bass")
    {
        fitBassLift (argc - 2, argv + 2);
        return 0;
    }
    if (argc > 1)
    {
        refineOnEngine();
        return 0;
    }
    const SetSections s = designSections (setGeometries[0]);
    // The detector's weighting of the 1 kHz sine: its first section and the bass lift.
    const double modelRate = setGeometries[0].modelRate();
    const double h1k = rotationMagnitude (toRotation (s.detector1), 1000.0, modelRate) * biquadMagnitude (s.bassLift, 1000.0, modelRate);
    std::array<double, 4> x { design::rectifierDrive, design::lightGain, design::loopGain, design::detectorGainAtDefault };
    auto params = [] (const std::array<double, 4>& t) { return Params { t[0], t[1], t[2], t[3] }; };
    const double best = coordinateSearch (x, 0.5, 1e-4, [&] (const std::array<double, 4>& t)
                                          { return t[0] < 1.0 ? HUGE_VAL : worstError (params (t), h1k, false); });
    const Params p = params (x);
    worstError (p, h1k, true);
    std::printf ("rectifierDrive %.6g  lightGain %.6g  loopGain %.6g  detectorGainAtDefault %.6g\n",
                 p.drive, p.lightGain, p.loopGain, p.gainAtDefault);
    std::printf ("worst static error where the reference exceeds 1 dB: %.3f dB\n", best);
}
