#pragma once

#include <utility>
#include <vector>

namespace tablereport
{
inline constexpr double sampleRates[6] = { 44100, 48000, 88200, 96000, 176400, 192000 };

// Target 1: impulse peak position less the reported latency, and the worst
// deviation (dB) of mix 50 % from mix 100 % between 20 Hz and 16 kHz.
struct LatencyFigure
{
    int peakOffset;
    double mixDeviationDb;
};
LatencyFigure measureLatency (double sampleRate, int channels);

// Target 2: worst deviation from 0 dB between 20 Hz and the top frequency, and
// the strongest spectral line (dB below a -20 dBFS 15 kHz tone) that is neither
// the tone nor one of its in-band harmonics.
struct TransparencyFigure
{
    double topHz, flatnessDb, spuriousDb;
};
TransparencyFigure measureTransparency (double sampleRate);

// Target 3: settled reduction for a steady 1 kHz sine, the reference model's
// reduction at the same settings from its surface, per level.
double settledReductionDb (double sampleRate, float peakReduct, bool limit, double levelDb, bool zeroLatency = false);
double referenceReductionDb (int row, bool limit, double levelDb); // rows 6 and 21
struct StaticFigure
{
    double worstErrorDb; // where the reference asks for more than 1 dB
    double worstLevelDb;
};
StaticFigure measureStaticCurve (double sampleRate, int row, bool limit);
// Largest fall of settled reduction along level or along peak_reduct (dB; 0 = monotonic).
double measureMonotonicity (double sampleRate);

// Target 4: for every factory program, the worst difference (dB) between the
// settled output levels of the two modes for 1 kHz sines from -30 to 0 dBFS.
struct OutputLevelFigure
{
    double worstDb;
    int worstProgram;
    double worstLevelDb;
    int programsWithin1Db;
};
OutputLevelFigure measureOutputLevels (double sampleRate);
struct OutputLevel
{
    int program;
    double levelDb, originalDb, zeroLatencyDb;
};
std::vector<OutputLevel> outputLevelDifferences (double sampleRate);

// Target 5: after a 10 dB step up, the time to 90 % of the change; after the step
// down, the time to half the recovery and from half to 90 % of it (seconds).
struct DynamicsFigure
{
    double attack90, release50, release50to90, reductionDb;
};
DynamicsFigure measureDynamics (double sampleRate, bool zeroLatency = false);

// Target 6: settled needle positions.
struct MeterFigure
{
    double restGr, sixDbGr, sixDbReduction, plus10Peak03, plus10Peak015, silencePlus10, silencePlus4;
};
MeterFigure measureMeter (double sampleRate);

// Target 7: THD (%) at -10 dBFS, 1 kHz, default settings; the largest output
// magnitude of the knob sweep on 0 dBFS noise (and whether everything stayed
// finite); the slowest block relative to the mean (denormal check); the largest
// settled-reduction step between neighbouring "Peak Reduct" positions.
double measureThdPercent (double sampleRate);
struct SafetyFigure
{
    bool finite;
    double peakOutput, slowdown;
};
// Every `step` positions of each knob (the other at its maximum), both
// "Comp/Limit" states, 1024 frames of 0 dBFS noise then 1024 of silence each.
SafetyFigure measureSafety (double sampleRate, int step);
double measureKnobStepDb (double sampleRate);

// Magnitude (linear) of the DFT of x at frequency f, with a Blackman-Harris window.
double toneMagnitude (const std::vector<float>& x, double sampleRate, double f);
} // namespace tablereport
