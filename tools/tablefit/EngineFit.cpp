// Closed-loop refinement on the engine itself: the detector gain, the
// rectifier-to-light gain, the loop gain and the rectifier drive are scaled in a freshly reset image
// and the settled reduction of a steady 1 kHz sine is compared with the
// reference surface.
#include "tools/tablefit/EngineFit.h"

#include "tools/tablefit/CoordinateSearch.h"

#include "tools/tablereport/EngineRun.h"
#include "tools/tablereport/Measurements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
using namespace tablereport;

// Builds a new run per call, so the scales multiply the constants as loaded and never pile up from
// one trial to the next.
double settled (const double scale[4], float knob, double level)
{
    Settings s;
    s.peakReduct = knob;
    EngineRun run (44100.0, 2, s);
    auto& m = run.engine().memory;
    const int p = run.engine().engineIndex + 96;
    m[(size_t) (p + 24)].f = (float) (m[(size_t) (p + 24)].f * scale[0]);
    m[(size_t) (p + 60)].f = (float) (m[(size_t) (p + 60)].f * scale[1]);
    m[(size_t) (p + 70)].f = (float) (m[(size_t) (p + 70)].f * scale[2]);
    // The fourth scale belongs to word 45, out of ascending order; the starting array and the
    // printed summary rely on this same order.
    m[(size_t) (p + 45)].f = (float) (m[(size_t) (p + 45)].f * scale[3]);
    const auto r = runSignal (run, sine (44100.0, 1000.0, level, 52920));
    double sum = 0.0;
    // 52920 samples at 44.1 kHz last 1.2 s; averaging just the final eighth of the gain trace
    // leaves out the attack. A mean gain of 0.5 returns 6.02 dB, so reduction is positive.
    const size_t last = r.gainA.size() / 8;
    for (size_t i = r.gainA.size() - last; i < r.gainA.size(); ++i)
        sum += r.gainA[i];
    return -20.0 * std::log10 (sum / (double) last);
}

double worst (const double scale[4], bool print)
{
    double w = 0.0;
    for (int row : { 6, 21 })
        for (double level = -54.0; level <= 6.0; level += 3.0)
        {
            const double want = referenceReductionDb (row, false, level);
            // Skipped before the costly engine run: where the reference reduces by 1 dB or less,
            // the engine's behaviour does not count towards the error.
            if (want <= 1.0)
                continue;
            const double got = settled (scale, row == 6 ? 0.2774658203125f : 0.95f, level);
            if (print)
                std::printf ("  row %2d %+4.0f dBFS  reference %6.2f  engine %6.2f\n", row, level, want, got);
            w = std::max (w, std::fabs (got - want));
        }
    return w;
}
} // namespace

void refineOnEngine()
{
    std::array<double, 4> scale { 1.0, 1.0, 1.0, 1.0 };
    // One error evaluation covers up to 42 engine runs (2 rows of 21 levels). Trials only multiply
    // or divide, so the scales stay positive. The search updates scale in place, which is why the
    // next call prints the table for the fitted values.
    const double best = coordinateSearch (scale, 0.4, 0.01, [] (const std::array<double, 4>& t) { return worst (t.data(), false); });
    worst (scale.data(), true);
    std::printf ("engine scales: detector gain x%.5f  rectifier-to-light x%.5f  loop gain x%.5f  rectifier drive x%.5f\n",
                 scale[0], scale[1], scale[2], scale[3]);
    std::printf ("worst settled error on the engine where the reference exceeds 1 dB: %.3f dB\n", best);
}
