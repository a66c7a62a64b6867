// "Original Match" through the whole processor: the latency it reports at each
// of the six table rates, and the dry, bypass and engine paths lining up with it.
#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
struct Rate
{
    double sampleRate;
    int latency;
};

const Rate rates[] = { { 44100, 87 }, { 48000, 87 }, { 88200, 119 }, { 96000, 119 }, { 176400, 152 }, { 192000, 152 } };

enum class Path { dry, bypass, powerOff, processed };

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& p, const juce::String& name)
{
    for (auto* param : p.getParameters())
        if (param->getName (100) == name)
            return param;
    return nullptr;
}

float signal (int channel, int t)
{
    return 0.4f * std::sin (0.017f * (float) t * (float) (channel + 1)) + 0.2f * std::sin (0.31f * (float) t);
}

class Alignment : public ::testing::Test
{
protected:
    static std::unique_ptr<juce::AudioProcessor> create()
    {
        return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
    }

    // Runs two seconds of a stereo input and returns the left and right output.
    template <typename Input>
    static void run (juce::AudioProcessor& p, double rate, std::vector<float>* out, Input input, int block = 256)
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        const int total = (int) rate * 2;
        for (int start = 0; start < total; start += block)
        {
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < block; ++k)
                    buffer.setSample (c, k, input (c, start + k));
            p.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                out[c].insert (out[c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + block);
        }
    }

    juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace

TEST_F (Alignment, ReportsTheSetLatencyAndEveryPathLinesUpWithIt)
{
    for (const auto& rate : rates)
        for (auto path : { Path::dry, Path::bypass, Path::powerOff, Path::processed })
        {
            auto p = create();
            auto* mode = findParameter (*p, "Processing Mode");
            ASSERT_NE (mode, nullptr);
            mode->setValueNotifyingHost (0.0f);
            if (path == Path::dry)
                findParameter (*p, "Mix")->setValueNotifyingHost (0.0f);
            if (path == Path::bypass)
                findParameter (*p, "Master Bypass")->setValueNotifyingHost (1.0f);
            if (path == Path::powerOff)
                findParameter (*p, "Power")->setValueNotifyingHost (0.0f);

            p->setPlayConfigDetails (2, 2, rate.sampleRate, 256);
            p->prepareToPlay (rate.sampleRate, 256);
            EXPECT_EQ (p->getLatencySamples(), rate.latency) << rate.sampleRate;

            std::vector<float> out[2];
            const int L = rate.latency;

            if (path == Path::processed)
            {
                // A small click after a second of silence leaves the processed path
                // with its peak where the dry path puts it (the response of the
                // highest rates is broad and may peak one sample later).
                const int click = (int) rate.sampleRate + 1000;
                run (*p, rate.sampleRate, out, [click] (int c, int t) { return t == click ? (c == 0 ? 0.05f : -0.05f) : 0.0f; });
                for (int c = 0; c < 2; ++c)
                {
                    const auto peak = std::max_element (out[c].begin(), out[c].end(),
                                                        [] (float a, float b) { return std::abs (a) < std::abs (b); });
                    const int delay = (int) (peak - out[c].begin()) - click;
                    EXPECT_TRUE (delay == L || delay == L + 1) << rate.sampleRate << " Hz: peak after " << delay;
                }
                continue;
            }

            run (*p, rate.sampleRate, out, [] (int c, int t) { return signal (c, t); });
            const int total = (int) out[0].size();

            // The last second, when every parameter fade has finished: the input,
            // exactly `latency` samples late.
            for (int c = 0; c < 2; ++c)
                for (int t = total / 2; t < total; ++t)
                    ASSERT_EQ (out[c][(size_t) t], signal (c, t - L))
                        << rate.sampleRate << " Hz, path " << (int) path << ", channel " << c << ", sample " << t;
            p->releaseResources();
        }
}
