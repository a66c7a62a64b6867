#pragma once

#include <functional>
#include <vector>

class EngineHost;

namespace tablereport
{
// Frequencies at which the two modes' static gains are compared.
inline constexpr double matchFrequencies[9] = { 40.0, 60.0, 100.0, 200.0, 300.0, 500.0, 1000.0, 3000.0, 10000.0 };

// One steady sine: its frequency and peak level, and the knob and switch it meets.
struct MatchPoint
{
    double frequency, levelDb;
    float peakReduct;
    bool limit;
};

// Settled output level (dB, mean square of the last quarter second) of the sine
// of p through each mode, at the "Gain" value that makes the engine's fixed
// gains 1. `patch` may change the freshly reset engine image before the run.
double originalMatchLevelDb (double sampleRate, const MatchPoint& p, const std::function<void (EngineHost&)>& patch = {});
double zeroLatencyLevelDb (double sampleRate, const MatchPoint& p);
// "Original Match" less "Zero Latency" (dB).
double staticGapDb (double sampleRate, const MatchPoint& p);

// Every point of the grid: frequencies x both "Comp/Limit" states x knobs x levels.
std::vector<MatchPoint> matchGrid (const std::vector<double>& frequencies, const std::vector<double>& levelsDb,
                                   const std::vector<float>& peakReducts);
// Runs job (0 .. count - 1) on up to eight threads.
void runInParallel (size_t count, const std::function<void (size_t)>& job);

// The gap of largest magnitude (signed) over the grid, per frequency.
struct MatchFigure
{
    double frequency, gapDb;
    MatchPoint worst;
};
std::vector<MatchFigure> measureStaticMatch (double sampleRate, const std::vector<double>& frequencies,
                                             const std::vector<double>& levelsDb, const std::vector<float>& peakReducts);
std::vector<MatchFigure> worstPerFrequency (const std::vector<MatchPoint>& points, const std::vector<double>& gapsDb);
} // namespace tablereport
