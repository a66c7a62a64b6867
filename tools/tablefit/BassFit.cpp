/*
 * Finds, or just evaluates, the corner and lift of a bass shelf by running the engine and
 * comparing its output level with a reference level. Constructing a Fit builds the grid of test
 * points and the reference levels once; its error function then patches a candidate shelf into the
 * engine for each point and returns the largest absolute gap. The search minimises that single
 * number.
 */
#include "tools/tablefit/BassFit.h"

#include "tools/tablefit/CoordinateSearch.h"

#include "engine/EngineHost.h"
#include "tools/tablegen/SectionDesign.h"
#include "tools/tablegen/TableBlock.h"
#include "tools/tablereport/StaticMatch.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
using namespace tablereport;
constexpr double fs = 44100.0;

struct Lift
{
    double cornerHz, lift;
};

void patch (EngineHost& host, const Lift& l)
{
    const auto b = tabledesign::firstOrderShelf (l.cornerHz, l.lift, tabledesign::setGeometries[0].modelRate());
    auto* p = &host.memory[(size_t) (host.engineIndex + 96)];
    // The engine's order puts a1 ahead of b2. The five values land in words 38 to 42 of the block.
    const double coefficients[5] = { b.b0, b.b1, b.a1, b.b2, b.a2 };
    for (int i = 0; i < 5; ++i)
        p[38 + i].f = (float) coefficients[i];
}

struct Fit
{
    std::vector<MatchPoint> points;
    std::vector<double> zeroLatency;

    Fit()
    {
        std::vector<double> f (std::begin (matchFrequencies), std::end (matchFrequencies)), levels;
        for (double l = -40.0; l <= 0.0; l += 5.0)
            levels.push_back (l);
        points = matchGrid (f, levels, { 0.5f, 0.8f, 1.0f });
        // Sized before the parallel run, because each task writes only its own index and nothing
        // may reallocate meanwhile.
        zeroLatency.resize (points.size());
        runInParallel (points.size(), [this] (size_t i) { zeroLatency[i] = zeroLatencyLevelDb (fs, points[i]); });
    }

    double worst (const Lift& l, bool print) const
    {
        std::vector<double> gaps (points.size());
        runInParallel (points.size(), [&] (size_t i)
                       { gaps[i] = originalMatchLevelDb (fs, points[i], [&l] (EngineHost& h) { patch (h, l); }) - zeroLatency[i]; });
        double w = 0.0;
        for (const auto& m : worstPerFrequency (points, gaps))
        {
            if (print)
                std::printf ("  %6.0f Hz  worst %+5.2f dB (%s %3.0f, %+3.0f dBFS)\n", m.frequency, m.gapDb, m.worst.limit ? "Limit" : "Comp",
                             m.worst.peakReduct * 100.0f, m.worst.levelDb);
            w = std::max (w, std::fabs (m.gapDb));
        }
        if (print)
            std::printf ("corner %.4g Hz, lift %.5g: worst %.3f dB\n", l.cornerHz, l.lift, w);
        return w;
    }
};
} // namespace

void fitBassLift (int argc, char** argv)
{
    Fit fit;
    if (argc >= 2)
    {
        // The arguments arrive without program name or option, so argv[0] is the corner. A single
        // argument is not enough and falls through to the search.
        fit.worst ({ std::atof (argv[0]), std::atof (argv[1]) }, true);
        return;
    }
    std::array<double, 2> x { 60.0, 1.4 }; // corner (Hz), lift
    // Steps go 0.3, 0.15, 0.075, 0.0375 and end at 0.01875, below the 0.02 limit. The first trials
    // for the corner are 78 and about 46.2 Hz.
    coordinateSearch (x, 0.3, 0.02, [&fit] (const std::array<double, 2>& t) { return fit.worst ({ t[0], t[1] }, false); });
    fit.worst ({ x[0], x[1] }, true);
}
