/*
 * Turns runs of sines, impulses, square waves and noise into figures for latency, flatness,
 * compression, timing, metering, distortion and speed. A test signal goes through runSignal,
 * runZeroLatency or an EngineRun driven directly, and the figure is read from the settled tail,
 * the impulse response or the per-block gain. settledReductionDb is the shared step behind the
 * static curve, monotonicity and knob step figures. Runs start from a new engine or model, so no
 * audio state passes from one to the next.
 */
#include "tools/tablereport/Measurements.h"

#include "processor/FactoryPrograms.h"
#include "tools/tablereport/EngineRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <random>

namespace tablereport
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr float defaultPeak = 0.2774658203125f;
constexpr float defaultGain = 0.321868896484375f;

std::complex<double> dft (const std::vector<float>& h, double f, double fs)
{
    std::complex<double> sum;
    // The phasor is advanced by one multiplication per sample instead of a sine and cosine call.
    // The sum is not normalised, since for an impulse response it is already the complex gain at
    // f.
    const auto step = std::polar (1.0, -2.0 * pi * f / fs);
    std::complex<double> z = 1.0;
    for (float v : h)
    {
        sum += (double) v * z;
        z *= step;
    }
    return sum;
}

std::vector<double> logFrequencies (double lo, double hi, int perOctave)
{
    std::vector<double> f;
    for (double x = lo; x < hi; x *= std::pow (2.0, 1.0 / perOctave))
        f.push_back (x);
    // The loop stops below hi, so the top frequency is added by hand and gets measured even when
    // the octave steps miss it.
    f.push_back (hi);
    return f;
}

std::vector<float> impulseResponse (double fs, int channels, float amplitude, int frames)
{
    std::vector<float> x ((size_t) frames, 0.0f);
    x[0] = amplitude;
    auto r = runSignal (fs, channels, Settings {}, x);
    // Scaling back to a unit impulse gives a true response only while the path acts linearly,
    // hence the small amplitude passed by the callers and the default settings with peakReduct at
    // 0.
    for (auto& v : r.output)
        v /= amplitude;
    return r.output;
}

// Reductions in dB at 21 weighted levels from -54 to 6 dB in steps of 3, so index 18 stands for 0
// dB. referenceReductionDb interpolates between neighbours.
const double compRow6[21] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.00310397, 0.00910998, 0.0141996, 0.0185467, 0.201646, 1.20148, 3.00388, 5.16271, 7.47427, 9.86435, 12.2916 };
const double compRow21[21] = { 0, 0, 0.123969, 1.11528, 2.93631, 5.10661, 7.4238, 9.81679, 12.2492, 14.6848, 17.1149, 19.5866, 21.9959, 24.3105, 26.5357, 28.6854, 30.7662, 32.7882, 34.7519, 36.6558, 38.5012 };
const double limitRow6[21] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.00310397, 0.00910998, 0.0141996, 0.019087, 0.242559, 1.34035, 3.25191, 5.53857, 8.01362, 10.6223, 13.3377 };
const double limitRow21[21] = { 0, 0, 0.160612, 1.25737, 3.18621, 5.48248, 7.96169, 10.5722, 13.291, 16.1041, 19.0315, 22.1159, 25.2904, 28.547, 31.8888, 35.2907, 38.6871, 41.1482, 42.2577, 42.8995, 43.2964 };
} // namespace

namespace
{
std::complex<double> windowedDft (const std::vector<float>& x, double fs, double f)
{
    const size_t n = x.size();
    std::complex<double> sum;
    double wsum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        // Dividing by n rather than n - 1 makes the window periodic, which suits a stretch holding
        // whole cycles.
        const double t = 2.0 * pi * (double) i / (double) n;
        const double w = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2 * t) - 0.01168 * std::cos (3 * t);
        sum += (double) x[i] * w * std::polar (1.0, -2.0 * pi * f * (double) i / fs);
        wsum += w;
    }
    // A real sine splits its amplitude between f and -f, so the factor 2 restores the peak value,
    // and wsum removes the window's own gain: a sine of peak 0.1 reads about 0.1.
    return 2.0 * sum / wsum;
}

// Complex gain of the processed path at f, relative to the input delayed by the
// reported latency, from a steady tone: the low end, where an impulse response
// would have to be seconds long.
std::complex<double> toneGain (double fs, int channels, double f)
{
    // One and a half seconds to settle, then one second to measure, in which the whole-number
    // frequencies of lowTones complete whole cycles.
    const int settle = (int) (1.5 * fs), length = (int) fs;
    const auto in = sine (fs, f, -20.0, settle + length);
    const auto out = runSignal (fs, channels, Settings {}, in).output;
    const int latency = EngineRun (fs, channels, Settings {}).latency();
    const std::vector<float> wet (out.end() - length, out.end());
    // The dry stretch ends latency samples earlier, so both windows cover the same part of the
    // input and the ratio holds no delay. The latency must not exceed the settling time, or the
    // range would start before the input.
    const std::vector<float> dry (in.end() - length - latency, in.end() - latency);
    return windowedDft (wet, fs, f) / windowedDft (dry, fs, f);
}

// Below this the figures come from tones, above it from the impulse response.
constexpr double toneBelowHz = 200.0;
const double lowTones[] = { 20.0, 40.0, 80.0, 160.0 };
} // namespace

double toneMagnitude (const std::vector<float>& x, double fs, double f)
{
    return std::abs (windowedDft (x, fs, f));
}

LatencyFigure measureLatency (double fs, int channels)
{
    const auto h = impulseResponse (fs, channels, 0.01f, (int) (0.5 * fs));
    const int latency = EngineRun (fs, channels, Settings {}).latency();
    // Compared by magnitude, so a negative peak counts too; of equal peaks the first is taken.
    const auto peak = std::max_element (h.begin(), h.end(), [] (float a, float b) { return std::fabs (a) < std::fabs (b); });
    LatencyFigure r { (int) (peak - h.begin()) - latency, 0.0 };
    auto deviation = [] (std::complex<double> wetOverDry)
    {
        // Compares half wet plus half dry with wet alone. A gain of 1 gives 0 dB, while a phase
        // error of 90 degrees gives |0.5 (1 + j)| = 0.707, about 3 dB.
        return std::fabs (20.0 * std::log10 (std::abs (0.5 * (wetOverDry + 1.0)) / std::abs (wetOverDry)));
    };
    // Dividing by the phase of a pure delay of latency samples leaves the gain against the delayed
    // input, the same quantity toneGain returns for the low tones.
    for (double f : logFrequencies (toneBelowHz, 16000.0, 12))
        r.mixDeviationDb = std::max (r.mixDeviationDb, deviation (dft (h, f, fs) / std::polar (1.0, -2.0 * pi * f * latency / fs)));
    for (double f : lowTones)
        r.mixDeviationDb = std::max (r.mixDeviationDb, deviation (toneGain (fs, channels, f)));
    return r;
}

TransparencyFigure measureTransparency (double fs)
{
    // The 40 kHz limit applies from 96 kHz upwards; at 88.2 kHz the top is still 20 kHz.
    TransparencyFigure r { fs >= 96000.0 ? 40000.0 : 20000.0, 0.0, 0.0 };
    const auto h = impulseResponse (fs, 2, 0.01f, (int) (0.5 * fs));
    for (double f : logFrequencies (toneBelowHz, r.topHz, 12))
        r.flatnessDb = std::max (r.flatnessDb, std::fabs (20.0 * std::log10 (std::abs (dft (h, f, fs)))));
    for (double f : lowTones)
        r.flatnessDb = std::max (r.flatnessDb, std::fabs (20.0 * std::log10 (std::abs (toneGain (fs, 2, f)))));

    // The first second is dropped so that the start of the tone does not show up as spurious
    // lines.
    const int settle = (int) fs, length = 16384;
    auto out = runSignal (fs, 2, Settings {}, sine (fs, 15000.0, -20.0, settle + length)).output;
    std::vector<float> tail (out.end() - length, out.end());
    const double tone = toneMagnitude (tail, fs, 15000.0);
    double worst = 0.0;
    const double bin = fs / length;
    // Steps of one bin, 2.93 Hz at 48 kHz, ending four bins short of half the sample rate.
    for (double f = 20.0; f < fs / 2.0 - 4 * bin; f += bin)
    {
        bool harmonic = false;
        // k = 1 is the tone itself. The margin of 6 bins is wider than the window's main lobe of 4
        // bins to either side, so a harmonic's skirt is not taken for a spurious line.
        for (int k = 1; k * 15000.0 < fs / 2.0; ++k)
            harmonic = harmonic || std::fabs (f - k * 15000.0) < 6 * bin;
        if (! harmonic)
            worst = std::max (worst, toneMagnitude (tail, fs, f));
    }
    r.spuriousDb = 20.0 * std::log10 (worst / tone);
    return r;
}

double settledReductionDb (double fs, float peakReduct, bool limit, double levelDb, bool zeroLatency)
{
    Settings s;
    s.peakReduct = peakReduct;
    s.limit = limit;
    const auto x = sine (fs, 1000.0, levelDb, (int) (2.5 * fs));
    const auto r = zeroLatency ? runZeroLatency (fs, 2, s, x) : runSignal (fs, 2, s, x);
    // The last tenth of the blocks, about a quarter second of the 2.5 s run, counts as settled.
    // Gains are averaged as linear values and converted to dB afterwards.
    const size_t last = r.gainA.size() / 10;
    double sum = 0.0;
    for (size_t i = r.gainA.size() - last; i < r.gainA.size(); ++i)
        sum += r.gainA[i];
    return -20.0 * std::log10 (sum / (double) last);
}

double referenceReductionDb (int row, bool limit, double levelDb)
{
    const double* t = row == 6 ? (limit ? limitRow6 : compRow6) : (limit ? limitRow21 : compRow21);
    // The reference detector weights the sine by |1 + 0.5 LP300| and reads
    // 10 log10 (2 * mean power): a sine's peak level plus that weighting.
    const double w = 1000.0 / 300.0;
    // Real and imaginary parts of 1 + 0.5 / (1 + jw). At 1 kHz the weighting comes to about +0.43
    // dB.
    const double re = 1.0 + 0.5 / (1.0 + w * w), im = -0.5 * w / (1.0 + w * w);
    // Position in the table, held to its ends. A 0 dB sine gives (0.43 + 54) / 3 = 18.14, so
    // compRow6 yields 7.47 plus 0.14 of the step to 9.86, about 7.81 dB.
    const double h = std::clamp ((levelDb + 10.0 * std::log10 (re * re + im * im) + 54.0) / 3.0, 0.0, 20.0);
    // Capped at 19 so that t[k + 1] stays inside the table; at h = 20 the fraction becomes 1 and
    // the last entry is returned.
    const int k = std::min ((int) h, 19);
    return t[k] + (t[k + 1] - t[k]) * (h - k);
}

StaticFigure measureStaticCurve (double fs, int row, bool limit)
{
    StaticFigure r { 0.0, 0.0 };
    const float knob = row == 6 ? defaultPeak : 0.95f;
    for (double level = -54.0; level <= 6.0; level += 3.0)
    {
        // The target is the settled reduction of the zero latency model at the same settings, not
        // the tabulated rows. Levels where it is 1 dB or less are skipped.
        const double want = settledReductionDb (fs, knob, limit, level, true);
        if (want <= 1.0)
            continue;
        const double err = std::fabs (settledReductionDb (fs, knob, limit, level) - want);
        if (err > r.worstErrorDb)
            r = { err, level };
    }
    return r;
}

double measureMonotonicity (double fs)
{
    const float knobs[] = { 0.0f, 0.1f, 0.2f, 0.3f, 0.45f, 0.6f, 0.75f, 0.9f, 1.0f };
    const double levels[] = { -40.0, -25.0, -10.0, 0.0, 6.0 };
    double worstFall = 0.0;
    std::vector<double> previousRow;
    for (float k : knobs)
    {
        std::vector<double> row;
        for (double l : levels)
            row.push_back (settledReductionDb (fs, k, false, l));
        // A fall is positive when the louder level is reduced less than the quieter one before it;
        // rises are negative and never exceed the starting 0.
        for (size_t i = 1; i < row.size(); ++i)
            worstFall = std::max (worstFall, row[i - 1] - row[i]);
        // previousRow is empty for the first knob position, so the comparison along the knob
        // begins with the second.
        for (size_t i = 0; i < previousRow.size(); ++i)
            worstFall = std::max (worstFall, previousRow[i] - row[i]);
        previousRow = row;
    }
    return worstFall;
}

std::vector<OutputLevel> outputLevelDifferences (double fs)
{
    std::vector<OutputLevel> r;
    const int length = (int) (0.5 * fs);
    auto rmsDb = [length] (const std::vector<float>& y)
    {
        double sum = 0.0;
        for (auto i = y.size() - (size_t) length; i < y.size(); ++i)
            sum += (double) y[i] * y[i];
        // The small offset keeps the logarithm finite: pure silence reads -300 dB.
        return 10.0 * std::log10 (sum / length + 1e-30);
    };
    for (int p = 0; p < factoryProgramCount; ++p)
    {
        const auto& program = factoryPrograms[p];
        Settings s;
        s.peakReduct = (float) program.peakReduct;
        s.gain = (float) program.gain;
        s.limit = program.compLimit > 0.5;
        s.power = program.power > 0.5;
        // Rounds the program value to a meter setting: 0, 0.5 and 1 become 0, 1 and 2.
        s.meter = (int) (program.meter * 2.0 + 0.5);
        for (double level = -30.0; level <= 0.0; level += 6.0)
        {
            const auto x = sine (fs, 1000.0, level, (int) (3.0 * fs));
            r.push_back ({ p, level, rmsDb (runSignal (fs, 2, s, x).output), rmsDb (runZeroLatency (fs, 2, s, x).output) });
        }
    }
    return r;
}

OutputLevelFigure measureOutputLevels (double fs)
{
    OutputLevelFigure r { 0.0, -1, 0.0, 0 };
    std::vector<double> worst (factoryProgramCount, 0.0);
    for (const auto& d : outputLevelDifferences (fs))
    {
        const double diff = std::fabs (d.originalDb - d.zeroLatencyDb);
        worst[(size_t) d.program] = std::max (worst[(size_t) d.program], diff);
        // The strict comparison keeps the first program on a tie, and worstProgram stays -1 if no
        // difference is above 0.
        if (diff > r.worstDb)
            r = { diff, d.program, d.levelDb, 0 };
    }
    // A program counts when its worst level is within 1 dB, not its average.
    for (double w : worst)
        r.programsWithin1Db += w <= 1.0 ? 1 : 0;
    return r;
}

DynamicsFigure measureDynamics (double fs, bool zeroLatency)
{
    // The block length sets the time resolution: 64 frames are 1.33 ms at 48 kHz.
    const int block = 64;
    const int settle = (int) (3.0 * fs), high = (int) (1.0 * fs), after = (int) (4.0 * fs);
    auto low = sine (fs, 1000.0, -10.0, settle + high + after);
    auto loud = sine (fs, 1000.0, 0.0, settle + high + after);
    // Both sines share phase from index 0, so the splice changes the amplitude without a phase
    // jump that could disturb the detector.
    for (int i = settle; i < settle + high; ++i)
        low[(size_t) i] = loud[(size_t) i];
    Settings s;
    s.peakReduct = defaultPeak;
    const auto r = zeroLatency ? runZeroLatency (fs, 2, s, low, block) : runSignal (fs, 2, s, low, block);
    std::vector<double> gr;
    for (float g : r.gainA)
        gr.push_back (-20.0 * std::log10 (g));
    // The divisions round down, so gr[up - 1] and gr[down - 1] come from blocks lying wholly
    // before their steps, even where a step falls inside a block.
    const size_t up = (size_t) (settle / block), down = (size_t) ((settle + high) / block);
    const double before = gr[up - 1], top = gr[down - 1];
    DynamicsFigure d { 0, 0, 0, top - before };
    // Time to the end of the first block that reaches the target, hence the + 1: a hit in the
    // first block reads one block length. A target that is never reached gives 1e9.
    auto timeTo = [&] (size_t from, double target, bool rising)
    {
        for (size_t i = from; i < gr.size(); ++i)
            if (rising ? gr[i] >= target : gr[i] <= target)
                return (double) (i - from + 1) * block / fs;
        return 1e9;
    };
    d.attack90 = timeTo (up, before + 0.9 * (top - before), true);
    // The value four seconds after the step down stands for full recovery. With top at 10 dB and
    // rest at 2 dB, the half point is 6 dB and the 90 % point 2.8 dB.
    const double rest = gr.back();
    d.release50 = timeTo (down, top - 0.5 * (top - rest), false);
    d.release50to90 = timeTo (down, top - 0.9 * (top - rest), false) - d.release50;
    return d;
}

MeterFigure measureMeter (double fs)
{
    MeterFigure m {};
    const int frames = (int) (2.0 * fs);
    // Runs x through a new engine in stereo blocks of 256 and returns the final needle position
    // and reduction in dB. A remainder shorter than a block is dropped.
    auto settledNeedle = [&] (Settings s, const std::vector<float>& x)
    {
        EngineRun run (fs, 2, s);
        std::vector<float> in (512), out (512);
        for (size_t at = 0; at + 256 <= x.size(); at += 256)
        {
            for (int i = 0; i < 256; ++i)
                in[(size_t) (2 * i)] = in[(size_t) (2 * i + 1)] = x[at + (size_t) i];
            run.process (in.data(), out.data(), 256);
        }
        return std::pair { (double) run.needle(), -20.0 * std::log10 ((double) run.gainA()) };
    };
    const std::vector<float> silence ((size_t) frames, 0.0f);
    m.restGr = settledNeedle (Settings {}, silence).first;
    Settings s;
    s.peakReduct = defaultPeak;
    // About 6 dB of reduction at the default position (static curve: ~ -2.5 dBFS).
    const auto six = settledNeedle (s, sine (fs, 1000.0, -2.2, frames));
    m.sixDbGr = six.first;
    m.sixDbReduction = six.second;
    // Square waves whose model-rate audio peaks at 0.3 and 0.15 (output gain P[105] after it).
    s = Settings {};
    s.meter = 0;
    auto square = [&] (float peak)
    {
        std::vector<float> x ((size_t) frames);
        // The sign flips every fs / 200 samples, rounded down, which makes a wave of about 100 Hz.
        // At 48 kHz that is 240 samples, and a peak of 0.3 enters as 0.486.
        for (int i = 0; i < frames; ++i)
            x[(size_t) i] = ((i / (int) (fs / 200.0)) % 2 ? -peak : peak) * 1.62f;
        return x;
    };
    m.plus10Peak03 = settledNeedle (s, square (0.3f)).first;
    m.plus10Peak015 = settledNeedle (s, square (0.15f)).first;
    m.silencePlus10 = settledNeedle (s, silence).first;
    s.meter = 2;
    m.silencePlus4 = settledNeedle (s, silence).first;
    return m;
}

double measureThdPercent (double fs)
{
    Settings s;
    s.peakReduct = defaultPeak;
    s.gain = defaultGain;
    const int length = 16384;
    auto out = runSignal (fs, 2, s, sine (fs, 1000.0, -10.0, (int) (2.0 * fs) + length)).output;
    std::vector<float> tail (out.end() - length, out.end());
    const double f1 = toneMagnitude (tail, fs, 1000.0);
    double h = 0.0;
    // Harmonics from the second up to, but not including, 20 kHz or half the sample rate,
    // whichever is lower. Their amplitudes add as squares, and the root is taken relative to the
    // fundamental.
    for (int k = 2; k * 1000.0 < std::min (20000.0, fs / 2.0); ++k)
    {
        const double a = toneMagnitude (tail, fs, k * 1000.0);
        h += a * a;
    }
    return 100.0 * std::sqrt (h) / f1;
}

SafetyFigure measureSafety (double fs, int step)
{
    SafetyFigure r { true, 0.0, 0.0 };
    // The fixed seed repeats the same noise sequence from run to run, so figures can be compared.
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const int n = 1024;
    std::vector<float> in ((size_t) n * 2), out ((size_t) n * 2), zeros ((size_t) n * 2, 0.0f);
    double noiseTime = 0.0, silenceTime = 0.0;
    int noiseBlocks = 0, silenceBlocks = 0;
    for (bool limit : { false, true })
        for (int sweep = 0; sweep < 2; ++sweep)
            for (int pos = 0; pos <= 32768; pos += step)
            {
                Settings s;
                s.limit = limit;
                s.peakReduct = sweep == 0 ? pos / 32768.0f : 1.0f;
                s.gain = sweep == 1 ? pos / 32768.0f : 1.0f;
                EngineRun run (fs, 2, s);
                for (auto& v : in)
                    v = noise (rng);
                // Two noise blocks and then two silent ones go through the same engine, so the
                // silent timings include the decay of its state.
                for (int rep = 0; rep < 4; ++rep)
                {
                    const bool loud = rep < 2;
                    // The clock spans the process call alone, leaving the output checks below out
                    // of the timing.
                    const auto t0 = std::chrono::steady_clock::now();
                    run.process (loud ? in.data() : zeros.data(), out.data(), n);
                    const double t = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
                    (loud ? noiseTime : silenceTime) += t;
                    ++(loud ? noiseBlocks : silenceBlocks);
                    for (float v : out)
                    {
                        // The flag stays false once a bad sample is seen. It is needed beside the
                        // peak, because std::max keeps its first argument when the second is NaN.
                        r.finite = r.finite && std::isfinite (v);
                        r.peakOutput = std::max (r.peakOutput, (double) std::fabs (v));
                    }
                }
            }
    // Mean time of a silent block over that of a noise block of equal length; 1 means silence
    // costs the same, and a larger value means it runs slower.
    r.slowdown = (silenceTime / silenceBlocks) / (noiseTime / noiseBlocks);
    return r;
}

double measureKnobStepDb (double fs)
{
    // Settled reduction at neighbouring positions, in stretches where the knob
    // law is steepest in effect (loud input, where the reduction is large).
    double worst = 0.0;
    for (double level : { -20.0, 0.0 })
        for (int h : { 3300, 9092, 20000, 31000 })
        {
            // Neighbours differ by 1 / 32768, one knob position, and both values are exact as
            // floats.
            const double a = settledReductionDb (fs, h / 32768.0f, false, level);
            const double b = settledReductionDb (fs, (h + 1) / 32768.0f, false, level);
            worst = std::max (worst, std::fabs (b - a));
        }
    return worst;
}
} // namespace tablereport
