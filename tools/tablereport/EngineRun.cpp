/*
 * Feeds a mono test signal in host blocks through one engine or through the zero latency model,
 * and collects the output with one gain figure per block. A negative gain is first replaced by the
 * unity position; the engine is then prepared and reset, and its parameters are set again at the
 * start of each block before the frames pass one by one. Both paths fill the same RunResult, so
 * callers can treat the two modes alike.
 */
#include "tools/tablereport/EngineRun.h"

#include "engine/EngineTables.h"
#include "engine/EngineWords.h"
#include "processor/ZeroLatencyModel.h"

#include <cmath>

namespace tablereport
{
EngineRun::EngineRun (double sampleRate, int channels, Settings s)
    : host (std::make_unique<EngineHost>()), settings (s), numChannels (channels)
{
    // Resolved before the reset and kept in settings, so the negative marker never reaches the
    // engine and later blocks reuse the value found here.
    if (settings.gain < 0.0f)
        settings.gain = unityGainValue (sampleRate);
    host->prepare (sampleRate, channels);
    host->reset (settings.peakReduct, settings.gain, settings.limit, settings.power, settings.meter);
}

void EngineRun::setSettings (Settings s)
{
    // A negative gain here means "keep the gain in force"; the unity search is not repeated.
    if (s.gain < 0.0f)
        s.gain = settings.gain;
    settings = s;
}

void EngineRun::process (const float* input, float* output, int n)
{
    host->beginBlock (n);
    host->setParameters (settings.peakReduct, settings.gain, settings.limit, settings.power, settings.meter);
    for (int i = 0; i < n; ++i)
    {
        // In mono both indexes are i, so the sample fills both slots of the frame; in stereo they
        // are 2i and 2i + 1.
        float frame[2] = { input[i * numChannels], input[i * numChannels + numChannels - 1] };
        host->processFrame (frame);
        for (int c = 0; c < numChannels; ++c)
            output[i * numChannels + c] = frame[c];
    }
}

float EngineRun::gainA() const
{
    return host->memory[(size_t) (host->engineIndex + 32)].f;
}

float EngineRun::unityGainValue (double sampleRate)
{
    EngineHost probe;
    probe.prepare (sampleRate, 1);
    const auto& tables = EngineTables::getInstance();
    const auto* set = probe.tableSet;
    // The first bank record's tap_v (P[5]), the model product gain and the fixed output gain.
    const double fixed = (double) set->parameterBank[5].f * set->parameterBank[81].f * set->parameterBank[105].f;
    int best = 0;
    // Exhaustive search, so the curve needs no particular shape; the strict comparison keeps the
    // lowest index on a tie.
    for (int g = 0; g < EngineTables::gainCurveSize; ++g)
        if (std::fabs (tables.gainCurve[g] * fixed - 1.0) < std::fabs (tables.gainCurve[best] * fixed - 1.0))
            best = g;
    // The half step aims at the middle of the entry's interval: entry 100 gives 100.5 / 32768,
    // which scales back to 100.5 and truncates to 100 despite small rounding errors.
    return ((float) best + 0.5f) / 32768.0f;
}

RunResult runSignal (double sampleRate, int channels, Settings settings, const std::vector<float>& signal, int block)
{
    EngineRun run (sampleRate, channels, settings);
    return runSignal (run, signal, block);
}

RunResult runSignal (EngineRun& run, const std::vector<float>& signal, int block)
{
    const int channels = run.channels();
    RunResult r;
    r.output.resize (signal.size());
    // Sized for two channels in either case; mono uses the first half.
    std::vector<float> in ((size_t) block * 2), out ((size_t) block * 2);
    for (size_t start = 0; start < signal.size(); start += (size_t) block)
    {
        // The last block may be shorter: 600 samples in blocks of 256 run as 256, 256 and 88.
        const int n = (int) std::min ((size_t) block, signal.size() - start);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                in[(size_t) (i * channels + c)] = signal[start + (size_t) i];
        run.process (in.data(), out.data(), n);
        for (int i = 0; i < n; ++i)
            r.output[start + (size_t) i] = out[(size_t) (i * channels)];
        r.gainA.push_back (run.gainA());
    }
    return r;
}

RunResult runZeroLatency (double sampleRate, int channels, Settings settings, const std::vector<float>& signal, int block)
{
    if (settings.gain < 0.0f)
        settings.gain = EngineRun::unityGainValue (sampleRate);
    auto model = std::make_unique<ZeroLatencyModel>();
    model->prepare (sampleRate);
    model->clearState();
    RunResult r;
    r.output.resize (signal.size());
    for (size_t start = 0; start < signal.size(); start += (size_t) block)
    {
        model->setTargets (settings.peakReduct, settings.gain, settings.limit ? 1.0f : 0.0f, settings.power ? 1.0f : 0.0f);
        const size_t end = std::min (signal.size(), start + (size_t) block);
        for (size_t i = start; i < end; ++i)
        {
            float frame[2] = { signal[i], signal[i] };
            model->processFrame (frame, channels);
            r.output[i] = frame[0];
        }
        // Read once after the block's last frame, as a linear gain: a reduction of 6.02 dB is
        // stored as about 0.5.
        r.gainA.push_back ((float) std::pow (10.0, -model->gainReductionDb / 20.0));
    }
    return r;
}

std::vector<float> sine (double sampleRate, double frequency, double levelDb, int frames)
{
    std::vector<float> s ((size_t) frames);
    const double a = std::pow (10.0, levelDb / 20.0);
    for (int i = 0; i < frames; ++i)
        s[(size_t) i] = (float) (a * std::sin (2.0 * 3.14159265358979323846 * frequency * i / sampleRate));
    return s;
}
} // namespace tablereport
