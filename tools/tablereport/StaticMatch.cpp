/*
 * Compares the settled output levels of the two modes over a grid of steady sines and keeps the
 * largest gap per frequency. matchGrid lists the points, worker threads measure the gap at each
 * one, and worstPerFrequency reduces the results once the threads have joined. Points and gaps are
 * tied together by index alone, so neither list may be reordered in between.
 */
#include "tools/tablereport/StaticMatch.h"

#include "tools/tablereport/EngineRun.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace tablereport
{
namespace
{
// Both modes settle within about a second (the slow cell, the slow stage).
constexpr double runSeconds = 2.5;

// Mean square (dB) of the last whole periods of f, about a quarter second, of y.
double settledLevelDb (const std::vector<float>& y, double fs, double f)
{
    // Whole periods keep the mean square free of ripple from a partial cycle; very low tones still
    // get one. At 44.1 kHz, 40 Hz gives 10 periods or 11025 samples, and y must be at least that
    // long.
    const double periods = std::max (1.0, std::round (0.25 * f));
    const auto length = (size_t) std::lround (periods * fs / f);
    double sum = 0.0;
    for (size_t i = y.size() - length; i < y.size(); ++i)
        sum += (double) y[i] * y[i];
    return 10.0 * std::log10 (sum / (double) length + 1e-30);
}

Settings settingsOf (const MatchPoint& p)
{
    Settings s;
    s.peakReduct = p.peakReduct;
    s.limit = p.limit;
    return s;
}
} // namespace

double originalMatchLevelDb (double fs, const MatchPoint& p, const std::function<void (EngineHost&)>& patch)
{
    EngineRun run (fs, 2, settingsOf (p));
    // The constructor has already prepared and reset the engine, so the patch is not overwritten
    // by that reset and is in place before the first block.
    if (patch)
        patch (run.engine());
    return settledLevelDb (runSignal (run, sine (fs, p.frequency, p.levelDb, (int) (runSeconds * fs))).output, fs, p.frequency);
}

double zeroLatencyLevelDb (double fs, const MatchPoint& p)
{
    const auto x = sine (fs, p.frequency, p.levelDb, (int) (runSeconds * fs));
    return settledLevelDb (runZeroLatency (fs, 2, settingsOf (p), x).output, fs, p.frequency);
}

double staticGapDb (double fs, const MatchPoint& p)
{
    return originalMatchLevelDb (fs, p) - zeroLatencyLevelDb (fs, p);
}

std::vector<MatchPoint> matchGrid (const std::vector<double>& frequencies, const std::vector<double>& levels,
                                   const std::vector<float>& knobs)
{
    std::vector<MatchPoint> points;
    for (double f : frequencies)
        for (bool limit : { false, true })
            for (float k : knobs)
                for (double l : levels)
                    points.push_back ({ f, l, k, limit });
    return points;
}

void runInParallel (size_t count, const std::function<void (size_t)>& job)
{
    std::atomic<size_t> next { 0 };
    auto work = [&]
    {
        // The atomic increment hands each index to one thread, in no fixed order of completion.
        // Jobs must therefore not depend on each other, and must not throw, since an exception
        // leaving a thread ends the program.
        for (size_t i; (i = next++) < count;)
            job (i);
    };
    std::vector<std::thread> pool;
    // hardware_concurrency may return 0 when the count is unknown; the lower bound then still
    // starts one thread.
    const unsigned threads = std::clamp (std::thread::hardware_concurrency(), 1u, 8u);
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back (work);
    for (auto& t : pool)
        t.join();
}

std::vector<MatchFigure> worstPerFrequency (const std::vector<MatchPoint>& points, const std::vector<double>& gaps)
{
    std::vector<MatchFigure> figures;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const double f = points[i].frequency;
        // Exact comparison works because points of one frequency carry copies of the same grid
        // value. Figures keep the order in which frequencies first appear.
        auto m = std::find_if (figures.begin(), figures.end(), [f] (const MatchFigure& x) { return x.frequency == f; });
        if (m == figures.end())
            m = figures.insert (figures.end(), { f, 0.0, points[i] });
        // Because equality passes, the first point replaces the placeholder even with a gap of 0,
        // and a later point wins a tie.
        if (std::fabs (gaps[i]) >= std::fabs (m->gapDb))
            *m = { f, gaps[i], points[i] };
    }
    return figures;
}

std::vector<MatchFigure> measureStaticMatch (double fs, const std::vector<double>& frequencies,
                                             const std::vector<double>& levels, const std::vector<float>& knobs)
{
    const auto points = matchGrid (frequencies, levels, knobs);
    std::vector<double> gaps (points.size());
    // The vector has its full size beforehand and each job writes its own element, so no lock is
    // needed.
    runInParallel (points.size(), [&] (size_t i) { gaps[i] = staticGapDb (fs, points[i]); });
    return worstPerFrequency (points, gaps);
}
} // namespace tablereport
