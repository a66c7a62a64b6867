// The block-wise model against a plain per-sample transcription of the model's
// formulas (C library log10, exp and pow, the row search on every sample), on
// signals and parameter moves that reach every branch: outputs and meters must
// agree to 1e-6 relative.
#include "processor/ZeroLatencyModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
// One frame of the model exactly as its formulas read, on the model's own
// coefficients, tables and state.
void referenceFrame (ZeroLatencyModel& m, float* frame, int n)
{
    constexpr int rows = ZeroLatencyModel::curveRows;
    constexpr int cols = ZeroLatencyModel::curveColumns;

    // Each value closes in on its target by the factor smoothingCoeff per frame: that share of the
    // distance is left.
    m.peakSmoothed = (m.peakSmoothed - m.peakTarget) * m.smoothingCoeff + m.peakTarget;
    m.gainSmoothed = (m.gainSmoothed - m.gainTarget) * m.smoothingCoeff + m.gainTarget;
    m.powerSmoothed = (m.powerSmoothed - m.powerTarget) * m.smoothingCoeff + m.powerTarget;
    // Ends the glide exactly, so that power off reaches a true 0 and the output below becomes the
    // input itself.
    if (std::abs (m.powerSmoothed - m.powerTarget) < 1e-9)
        m.powerSmoothed = m.powerTarget;

    double x[2] = { 0.0, 0.0 };
    double d = 0.0;
    for (int c = 0; c < n; ++c)
    {
        // A sample that is not finite is taken as 0 before it reaches any state, or it would stay
        // in the filters for good.
        x[c] = std::isfinite (frame[c]) ? (double) frame[c] : 0.0;
        m.detectorState[c] = (m.detectorState[c] - x[c]) * m.detectorCoeff + x[c];
        const double v = (x[c] + 0.5 * m.detectorState[c]) * (x[c] + 0.5 * m.detectorState[c]);
        // The louder channel drives the detector for both, so the reduction is common to the
        // channels.
        d = std::max (d, v);
    }
    m.envelope = (m.envelope - d) * m.envelopeCoeff + d;
    // The floor of 1e-16 holds silence at -160 dB instead of minus infinity. An envelope of 0.5
    // gives 0 dB and so column (0 + 54) / 3 = 18.
    const double level = 10.0 * std::log10 (std::max (2.0 * m.envelope, 1e-16));
    const double h = (level + 54.0) / 3.0;

    const double* table = m.limit ? limitCurveTable : compCurveTable;
    // The last row whose axis value is not above the setting. The clamp leaves room for row j + 1,
    // whatever the setting.
    int j = (int) (std::upper_bound (peakAxis, peakAxis + rows, m.peakSmoothed) - peakAxis) - 1;
    j = std::clamp (j, 0, rows - 2);
    const double fr = std::clamp ((m.peakSmoothed - peakAxis[j]) / (peakAxis[j + 1] - peakAxis[j]), 0.0, 1.0);
    const double hc = std::clamp (h, 0.0, 20.0);
    // At the top hc is 20, so k is held at 19 and fc becomes 1: column 20 is read with full weight
    // and no column 21 is touched.
    const int k = std::min ((int) hc, 19);
    const double fc = hc - k;
    const double* lower = table + j * cols;
    const double* upper = lower + cols;
    const double target = ((1.0 - fc) * lower[k] + fc * lower[k + 1]) * (1.0 - fr)
                        + ((1.0 - fc) * upper[k] + fc * upper[k + 1]) * fr;

    m.fastStage = (m.fastStage - target) * (target > m.fastStage ? m.fastAttackCoeff : m.fastReleaseCoeff) + target;
    m.slowStage = (m.slowStage - target) * (target > m.slowStage ? m.slowAttackCoeff : m.slowReleaseCoeff) + target;
    // The share of the fast stage grows with the target, from 0.736735 at 0 dB towards 0.936735;
    // at 4 dB it is about 0.863.
    const double z = (1.0 - std::exp (-target / 4.0)) * 0.2 + 0.736735;
    m.gainReductionDb = (1.0 - z) * m.slowStage + z * m.fastStage;
    const double G = std::pow (10.0, -m.gainReductionDb / 20.0) * m.gainSmoothed;

    double p = 0.0;
    for (int c = 0; c < n; ++c)
    {
        m.dcState[c] = m.dcState[c] * m.dcBlockerCoeff + (x[c] - m.dcPreviousInput[c]);
        m.dcPreviousInput[c] = x[c];
        const double y = m.dcState[c] * G;
        double t = 0.0;
        if (! std::isnan (y))
        {
            // The curve has 256 steps per unit: y = 0.5 is position 128. Past 16 the position
            // stops at 4096, read as entry 4095 plus a full step. NaN is kept out because
            // converting it to int is undefined.
            const double s = std::min (std::abs (y) * 256.0, 4096.0);
            const int i = std::min ((int) s, 4095);
            t = std::copysign (m.saturationTable[i] + (m.saturationTable[i + 1] - m.saturationTable[i]) * (s - i), y);
        }
        double out = x[c];
        // At weight 0 x passes through without arithmetic; otherwise the output is a blend of x
        // and the saturated value. A NaN result is turned into 0 below.
        if (m.powerSmoothed != 0.0)
            out = std::isnan (y) ? std::numeric_limits<double>::quiet_NaN() : x[c] + (t - x[c]) * m.powerSmoothed;
        frame[c] = std::isfinite (out) ? (float) out : 0.0f;
        p = std::max (p, std::abs ((double) frame[c]));
    }
    m.outputPeak = (m.outputPeak - p) * m.peakCoeff + p;
}

struct Targets
{
    float peak, gain, compLimit, power;
};

struct Scenario
{
    const char* name;
    double rate;
    int channels;
    int seconds100;    // length in hundredths of a second
    std::function<float (int channel, int i, double rate)> signal;
    std::function<Targets (int block)> targets;    // the parameters of each host block
    std::vector<int> blockSizes;                   // host block sizes, used in turn
};

float sine (double amplitude, double frequency, int i, double rate)
{
    return (float) (amplitude * std::sin (6.283185307179586 * frequency * i / rate));
}

Targets steady (int) { return { 0.6f, 0.4f, 0.0f, 1.0f }; }

struct Render
{
    std::vector<float> audio;                 // room for two channels, one after the other
    std::vector<double> reductions, peaks;    // the meters after each block
};

Render render (const Scenario& s, bool reference)
{
    auto model = std::make_unique<ZeroLatencyModel>();
    model->prepare (s.rate);
    model->clearState();

    const int frames = (int) (s.rate * s.seconds100 / 100.0);
    Render r;
    // The resize zeroes both halves, so a channel the scenario lacks stays silent in both renders
    // and compares equal.
    r.audio.resize ((size_t) frames * 2);
    for (int c = 0; c < s.channels; ++c)
        for (int i = 0; i < frames; ++i)
            r.audio[(size_t) (c * frames + i)] = s.signal (c, i, s.rate);

    int block = 0;
    // Targets change at host block borders in both renders, so the two differ just in how the
    // samples between are processed. The last block is cut to the frames left.
    for (int start = 0; start < frames; ++block)
    {
        const int count = std::min (s.blockSizes[(size_t) block % s.blockSizes.size()], frames - start);
        const auto t = s.targets (block);
        model->setTargets (t.peak, t.gain, t.compLimit, t.power);
        float* channels[2] = { r.audio.data() + start, r.audio.data() + frames + start };
        if (reference)
        {
            for (int i = 0; i < count; ++i)
            {
                float frame[2] = { s.channels > 0 ? channels[0][i] : 0.0f, s.channels > 1 ? channels[1][i] : 0.0f };
                referenceFrame (*model, frame, s.channels);
                for (int c = 0; c < s.channels; ++c)
                    channels[c][i] = frame[c];
            }
        }
        else
        {
            model->processBlock (channels, s.channels, count);
        }
        r.reductions.push_back (model->gainReductionDb);
        r.peaks.push_back (model->outputPeak);
        start += count;
    }
    return r;
}

bool near (double value, double expected, double relative)
{
    // The small absolute term lets an expected 0 match a value of rounding size; a NaN fails, as
    // comparisons with it are false.
    return std::abs (value - expected) <= relative * std::abs (expected) + 1e-20;
}
} // namespace

TEST (ZeroLatencyModelBlocks, MatchThePerSampleFormulas)
{
    // A fixed seed keeps the noise the same from run to run. The noise scenario reads 44100 * 3 *
    // 2 = 264600 of the 384000 values.
    std::mt19937 noiseSeed (7);
    std::vector<float> noise (192000 * 2);
    std::normal_distribution<float> gauss (0.0f, 0.3f);
    for (auto& v : noise)
        v = gauss (noiseSeed);

    // Lengths are in hundredths of a second: 600 at 48 kHz is 288000 frames. The level steps rise
    // by 13 dB a second, from -60 to +5 dB. In the row jumps b * 7 modulo 23 runs 0, 7, 14, 21, 5,
    // so the setting leaps up and down. Uneven block sizes such as 1, 37 and 65 put the host block
    // borders at shifting places.
    const Scenario scenarios[] = {
        // Steady tones from below the surface to past its top, one per second.
        { "level steps", 48000, 2, 600,
          [] (int c, int i, double rate) { return sine (std::pow (10.0, (-60.0 + 13.0 * (i / (int) rate)) / 20.0), 1000.0 + 300 * c, i, rate); },
          steady, { 512 } },
        // Noise with the knobs moving every block: peak_reduct never settles.
        { "noise, moving knobs", 44100, 2, 300,
          [&] (int c, int i, double) { return noise[(size_t) (2 * i + c)]; },
          [] (int b) { return Targets { 0.5f + 0.5f * (float) std::sin (b * 0.3), 0.2f + 0.01f * (float) (b % 60), (b / 20) % 2 ? 1.0f : 0.0f, 1.0f }; },
          { 256 } },
        // Bursts with power switched off and on again, and Limit.
        { "bursts, power toggles", 96000, 2, 400,
          [] (int c, int i, double rate) { return (i / 9600) % 2 ? sine (0.9, 220.0, i, rate) + 0.05f * c : 0.001f; },
          [] (int b) { return Targets { 0.9f, 0.6f, 1.0f, (b / 150) % 2 ? 0.0f : 1.0f }; },
          { 1, 37, 64, 65, 700, 1024 } },
        // Loud enough to reach the end of the saturation curve, with DC.
        { "overload and DC", 192000, 1, 200,
          [] (int, int i, double rate) { return 0.3f + sine (i < 96000 ? 3.0 : 300.0, 50.0, i, rate); },
          [] (int) { return Targets { 1.0f, 1.0f, 0.0f, 1.0f }; },
          { 512, 3 } },
        // Samples that are not finite among a tone.
        { "non-finite samples", 48000, 2, 100,
          [] (int c, int i, double rate) {
              // 1013 is not a multiple of the 480-sample block, so the bad samples land at 17,
              // then 70, then 123 within their blocks; the first channel gets NaN, the second
              // infinity.
              if (i % 1013 == 17)
                  return c == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
              return sine (0.5, 440.0, i, rate);
          },
          steady, { 480 } },
        // Peak_reduct jumps across the rows, gain from the floor to the top.
        { "row jumps", 44100, 1, 300,
          [] (int, int i, double rate) { return sine (0.7, 1000.0, i, rate); },
          [] (int b) { return Targets { (float) ((b * 7) % 23) / 22.0f, (b % 3) * 0.5f, 0.0f, 1.0f }; },
          { 2048 } },
        // No channels: the smoothing, envelope and stages still move.
        { "no channels", 48000, 0, 50, [] (int, int, double) { return 0.0f; },
          [] (int b) { return Targets { b < 10 ? 0.9f : 0.1f, 0.5f, 0.0f, 1.0f }; }, { 128 } },
    };

    for (const auto& s : scenarios)
    {
        const auto expected = render (s, true);
        const auto actual = render (s, false);
        ASSERT_EQ (actual.audio.size(), expected.audio.size());
        // Counts every mismatch, while the messages stop after five.
        size_t bad = 0;
        for (size_t i = 0; i < expected.audio.size(); ++i)
            if (! near (actual.audio[i], expected.audio[i], 1e-6) && bad++ < 5)
                ADD_FAILURE() << s.name << ": sample " << i << " is " << actual.audio[i] << ", expected " << expected.audio[i];
        EXPECT_EQ (bad, 0u) << s.name;
        // The meters are doubles and are held to 1e-9, tighter than the float audio. The first bad
        // block ends the test, since the state behind it carries on into later ones.
        for (size_t b = 0; b < expected.reductions.size(); ++b)
        {
            ASSERT_TRUE (near (actual.reductions[b], expected.reductions[b], 1e-9)) << s.name << ": block " << b;
            ASSERT_TRUE (near (actual.peaks[b], expected.peaks[b], 1e-9)) << s.name << ": block " << b;
        }
    }
}
