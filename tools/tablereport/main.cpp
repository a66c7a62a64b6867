// Prints the figure of every target of the "Original Match" tables, measured on
// the engine with the embedded block. Options for design work: --static (settled
// reduction against the reference rows), --dynamics, --tones <rate>.
#include "tools/tablereport/EngineRun.h"
#include "tools/tablereport/Measurements.h"
#include "tools/tablereport/StaticMatch.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

using namespace tablereport;

namespace
{
// Prints one line of the results table. The caller decides pass or fail and hands it over as met,
// so every limit sits next to its measurement in main and the goal text has to be kept in step
// with that test by hand.
void row (const char* target, const char* rate, const char* figure, const char* goal, bool met)
{
    // The widths 26, 8, 34, 28 and 4 match the header in main, whose dash runs are two longer for
    // the spaces around each cell. A longer text is not cut, it only pushes the columns out of
    // line.
    std::printf ("| %-26s | %-8s | %-34s | %-28s | %-4s |\n", target, rate, figure, goal, met ? "met" : "MISS");
}

// Turns 44100 into "44.1 k".
const char* rateName (double fs)
{
    // One static buffer serves every call, so the returned pointer holds only until the next call.
    // Print it before asking for another rate, and never pass two results to the same printf.
    static char text[16];
    std::snprintf (text, sizeof text, "%.1f k", fs / 1000.0);
    return text;
}
} // namespace

// Each option needs its exact argument count. Anything else, such as --tones without a rate, falls
// through to the full report. The exit code is 0 even when rows say MISS, so a script has to read
// the text.
int main (int argc, char** argv)
{
    if (argc == 3 && std::string (argv[1]) == "--tones")
    {
        const double fs = std::atof (argv[2]);
        for (double f : { 12.6, 17.8, 25.2, 35.6, 71.3, 100.8, 1000.0 })
        {
            // Four seconds are rendered and only the last two measured, which keeps the onset out
            // of the figure. At 48000 Hz that is 192000 samples with a tail of 96000.
            const int n = (int) (4.0 * fs);
            auto out = runSignal (fs, 2, Settings {}, sine (fs, f, -20.0, n)).output;
            std::vector<float> tail (out.end() - (int) (2.0 * fs), out.end());
            // Dividing by 0.1, the amplitude of the -20 dB input, turns the reading into gain: an
            // output tone of 0.05 prints as -6.021 dB.
            std::printf ("%8.1f Hz %8.3f dB\n", f, 20.0 * std::log10 (toneMagnitude (tail, fs, f) / 0.1));
        }
        return 0;
    }
    if (argc == 4 && std::string (argv[1]) == "--match")
    {
        // Every point of one frequency: the gap (dB) per level, knob and switch.
        const double fs = std::atof (argv[2]), f = std::atof (argv[3]);
        for (bool limit : { false, true })
            for (float k : { 0.0f, 0.5f, 0.8f, 1.0f })
            {
                std::printf ("%s %3.0f:", limit ? "Limit" : "Comp ", k * 100.0f);
                // Steps of 5.0 are exact in a double, so the loop does reach 0 dBFS and gives nine
                // columns.
                for (double level = -40.0; level <= 0.0; level += 5.0)
                    std::printf (" %+6.2f", staticGapDb (fs, { f, level, k, limit }));
                std::printf ("\n");
            }
        return 0;
    }
    if (argc == 2 && std::string (argv[1]) == "--programs")
    {
        for (const auto& d : outputLevelDifferences (44100.0))
            std::printf ("program %2d %+5.0f dBFS: Original Match %+7.2f dB, Zero Latency %+7.2f dB\n", d.program, d.levelDb, d.originalDb, d.zeroLatencyDb);
        return 0;
    }
    if (argc == 2 && std::string (argv[1]) == "--dynamics")
    {
        for (double fs : { 44100.0, 192000.0 })
        {
            const auto d = measureDynamics (fs);
            // The times arrive in seconds. The last one counts on from the half release point, so
            // the full time to 90 % is the sum of both.
            std::printf ("%.0f Hz: %.1f dB step, attack %.1f ms, release half %.0f ms, then +%.0f ms to 90 %%\n", fs, d.reductionDb,
                         d.attack90 * 1e3, d.release50 * 1e3, d.release50to90 * 1e3);
        }
        std::printf ("THD %.3f %%\n", measureThdPercent (44100.0));
        return 0;
    }
    if (argc == 2 && std::string (argv[1]) == "--static")
    {
        // Row 6 is compared at knob 0.2774658203125 and row 21 at 0.95. A further row in the list
        // would silently get 0.95 until the choice below is extended.
        for (bool limit : { false, true })
            for (int r : { 6, 21 })
                for (double level = -54.0; level <= 6.0; level += 3.0)
                    std::printf ("%s row %2d %+5.0f dBFS: reference %6.2f engine %6.2f\n", limit ? "Limit" : "Comp ", r, level,
                                 referenceReductionDb (r, limit, level),
                                 settledReductionDb (44100.0, r == 6 ? 0.2774658203125f : 0.95f, limit, level));
        return 0;
    }
    const auto start = std::chrono::steady_clock::now();
    // Shared by all rows below. Each figure is printed before the next one overwrites it, and
    // snprintf cuts it at 95 characters.
    char f[96];
    std::printf ("| %-26s | %-8s | %-34s | %-28s | %-4s |\n", "target", "rate", "figure", "goal", "");
    std::printf ("|%s|%s|%s|%s|%s|\n", "----------------------------", "----------", "------------------------------------", "------------------------------", "------");
    for (double fs : sampleRates)
        for (int ch : { 1, 2 })
        {
            const auto l = measureLatency (fs, ch);
            std::snprintf (f, sizeof f, "%s: peak %+d, mix 50%% %.2f dB", ch == 1 ? "mono" : "stereo", l.peakOffset, l.mixDeviationDb);
            // Below 150 kHz the peak must land exactly on its sample. Above that one sample either
            // way passes, about 5.2 microseconds at 192 kHz.
            const bool met = (fs < 150000.0 ? l.peakOffset == 0 : std::abs (l.peakOffset) <= 1) && l.mixDeviationDb <= 0.5;
            row ("1 latency, mix comb", rateName (fs), f, "peak 0 (+-1 high), <= 0.5 dB", met);
        }
    for (double fs : sampleRates)
    {
        const auto t = measureTransparency (fs);
        std::snprintf (f, sizeof f, "+-%.2f dB to %.0f k, spurious %.1f dB", t.flatnessDb, t.topHz / 1000.0, t.spuriousDb);
        row ("2 transparency at rest", rateName (fs), f, "+-0.5 dB, <= -80 dB", t.flatnessDb <= 0.5 && t.spuriousDb <= -80.0);
    }
    for (double fs : { 44100.0, 96000.0 })
        for (bool limit : { false, true })
            for (int r : { 6, 21 })
            {
                // The error is compared without fabs, so it has to arrive as a magnitude, unlike
                // the signed gaps further down.
                const auto s = measureStaticCurve (fs, r, limit);
                std::snprintf (f, sizeof f, "%s row %d: worst %.2f dB at %+.0f dBFS", limit ? "Limit" : "Comp", r, s.worstErrorDb, s.worstLevelDb);
                row ("3 static vs Zero Latency", rateName (fs), f, "within +-1.5 dB", s.worstErrorDb <= 1.5);
            }
    // Static match across the spectrum: every rate, both switch states, the
    // levels -40..0 dBFS in 5 dB steps and four "Peak Reduct" positions.
    std::vector<double> matchLevels;
    for (double level = -40.0; level <= 0.0; level += 5.0)
        matchLevels.push_back (level);
    const std::vector<double> frequencies (std::begin (matchFrequencies), std::end (matchFrequencies));
    // One entry per sample rate, in the order of sampleRates, kept because the closing table
    // prints the same results again.
    std::vector<std::vector<MatchFigure>> match;
    for (double fs : sampleRates)
    {
        match.push_back (measureStaticMatch (fs, frequencies, matchLevels, { 0.0f, 0.5f, 0.8f, 1.0f }));
        // Starts from the first figure, so the frequency list must not be empty. Comparing
        // magnitudes but keeping the sign lets -1.4 dB win over +1.2 dB and still print as -1.4.
        MatchFigure w = match.back().front();
        for (const auto& m : match.back())
            if (std::fabs (m.gapDb) > std::fabs (w.gapDb))
                w = m;
        std::snprintf (f, sizeof f, "%+.2f dB at %.0f Hz (%s %.0f, %+.0f dBFS)", w.gapDb, w.frequency, w.worst.limit ? "Limit" : "Comp",
                       w.worst.peakReduct * 100.0, w.worst.levelDb);
        row ("3 static match 40 Hz-10 k", rateName (fs), f, "within +-1.5 dB", std::fabs (w.gapDb) <= 1.5);
    }
    {
        const double fall = measureMonotonicity (48000.0);
        std::snprintf (f, sizeof f, "largest fall %.3f dB", fall);
        row ("3 monotonic level/knob", rateName (48000.0), f, "no fall (<= 0.01 dB)", fall <= 0.01);
    }
    for (double fs : { 44100.0 })
    {
        const auto o = measureOutputLevels (fs);
        // The count decides the row, not the worst figure: 28 programs within 1 dB is a miss
        // however small the excess.
        std::snprintf (f, sizeof f, "%d/29 within 1 dB; worst %.2f dB (#%d, %+.0f dBFS)", o.programsWithin1Db, o.worstDb, o.worstProgram, o.worstLevelDb);
        row ("4 output level, programs", rateName (fs), f, "all 29 within 1 dB", o.programsWithin1Db == 29);
    }
    for (bool zl : { false, true })
        for (double fs : { 44100.0, 192000.0 })
        {
            const auto d = measureDynamics (fs, zl);
            std::snprintf (f, sizeof f, "%.1f dB: att %.1f ms, rel %.0f / +%.0f ms", d.reductionDb, d.attack90 * 1e3, d.release50 * 1e3, d.release50to90 * 1e3);
            // Limits are in seconds and inclusive, and the second release stage must be strictly
            // longer than the first. The reduction depth is shown but not judged.
            row (zl ? "5 dynamics (Zero Latency)" : "5 dynamics (Original Match)", rateName (fs), f, "10-40 ms, 40-150 ms, slower",
                 d.attack90 >= 0.01 && d.attack90 <= 0.04 && d.release50 >= 0.04 && d.release50 <= 0.15 && d.release50to90 > d.release50);
        }
    for (double fs : { 44100.0, 192000.0 })
    {
        const auto m = measureMeter (fs);
        std::snprintf (f, sizeof f, "GR %.4f, %.1f dB->%.3f, +10 %.2f/%.3f", m.restGr, m.sixDbReduction, m.sixDbGr, m.plus10Peak03, m.plus10Peak015);
        // Works out to about 0.5166, the ~0.517 of the goal text, so readings from roughly 0.487
        // to 0.547 pass.
        const double halfPeakNeedle = (0.15 * 46.004658 + 0.0751061) * 0.07406;
        // The 6 dB reading is printed for information and has no part in the verdict.
        row ("6 meter", rateName (fs), f, "0.599+-0.002, ~0.30, 1, ~0.517", std::fabs (m.restGr - 0.599) <= 0.002 && m.plus10Peak03 >= 1.0
                                                                           && std::fabs (m.plus10Peak015 - halfPeakNeedle) <= 0.03);
        std::snprintf (f, sizeof f, "silence +10 %.4f, +4 %.4f", m.silencePlus10, m.silencePlus4);
        row ("6 meter silence", rateName (fs), f, "about 0.0056", std::fabs (m.silencePlus10 - 0.0056) < 0.0005 && std::fabs (m.silencePlus4 - 0.0056) < 0.0005);
    }
    for (double fs : { 44100.0, 96000.0 })
    {
        const double thd = measureThdPercent (fs);
        std::snprintf (f, sizeof f, "THD %.3f %%", thd);
        // The lower limit counts too: 0.005 % is a miss just as 2 % is.
        row ("7 colour", rateName (fs), f, "0.01 to 1 %", thd >= 0.01 && thd <= 1.0);
    }
    for (double fs : sampleRates)
    {
        const auto s = measureSafety (fs, 64);
        std::snprintf (f, sizeof f, "%s, peak %.2f, silence/noise time %.2f", s.finite ? "finite" : "NOT FINITE", s.peakOutput, s.slowdown);
        // The peak limit of 4.0 is linear, about +12 dB over full scale. The time for silence may
        // be at most just under 1.5 times that for noise.
        row ("7 safety sweep, step 64", rateName (fs), f, "finite, bounded, no slowdown", s.finite && s.peakOutput < 4.0 && s.slowdown < 1.5);
    }
    {
        const double step = measureKnobStepDb (48000.0);
        std::snprintf (f, sizeof f, "largest neighbour step %.4f dB", step);
        row ("7 knob smoothness", rateName (48000.0), f, "<= 0.25 dB", step <= 0.25);
    }
    // Second table, built from the stored results without measuring again.
    std::printf ("\nStatic match, Original Match less Zero Latency settled output level (dB), worst per frequency:\n\n| frequency |");
    for (double fs : sampleRates)
        std::printf (" %-8s |", rateName (fs));
    std::printf ("\n|-----------|");
    for (size_t i = 0; i < std::size (sampleRates); ++i)
        std::printf ("----------|");
    std::printf ("\n");
    for (size_t k = 0; k < frequencies.size(); ++k)
    {
        std::printf ("| %6.0f Hz |", frequencies[k]);
        // Results are stored by rate but printed by frequency, so index k must mean the same
        // frequency in every entry. That holds as long as measureStaticMatch returns one figure
        // per requested frequency, in the order given.
        for (const auto& perRate : match)
            std::printf (" %+8.2f |", perRate[k].gapDb);
        std::printf ("\n");
    }
    std::printf ("report took %.1f s\n", std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
}
