// Compares the renders of the Windows bundle (made under Wine) with those of the
// Linux bundle, made from the same input file by the same host: both builds do
// their arithmetic in single precision in the same order (SSE, no fused
// multiply-add), so they must produce the same bits.
#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
struct Difference
{
    juce::int64 samples = 0;      // samples whose bits differ
    double maxAbsolute = 0.0;     // largest |linux - windows|
    std::int64_t maxUlps = 0;     // largest distance in representable floats
};

std::int64_t orderedBits (float value)
{
    std::int32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits < 0 ? -(std::int64_t) (bits & 0x7fffffff) : (std::int64_t) bits;
}

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}

juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader)
{
    juce::AudioBuffer<float> buffer ((int) reader.numChannels, (int) reader.lengthInSamples);
    reader.read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

Difference compare (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    Difference d;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const float x = a.getSample (ch, i), y = b.getSample (ch, i);
            if (std::memcmp (&x, &y, sizeof x) == 0)
                continue;
            ++d.samples;
            d.maxAbsolute = std::max (d.maxAbsolute, std::abs ((double) x - (double) y));
            d.maxUlps = std::max (d.maxUlps, std::abs (orderedBits (x) - orderedBits (y)));
        }
    return d;
}
} // namespace

TEST (WindowsRender, MatchesLinuxRenderBitForBit)
{
    const juce::File linuxDir (QX_LINUX_RENDERS), windowsDir (QX_WINDOWS_RENDERS);
    const auto renders = windowsDir.findChildFiles (juce::File::findFiles, false, "*.wav");
    // Both modes at two rates.
    ASSERT_EQ (renders.size(), 4) << "Windows renders in " << windowsDir.getFullPathName();

    for (const auto& windowsFile : renders)
    {
        SCOPED_TRACE (windowsFile.getFileName().toStdString());
        const auto linuxFile = linuxDir.getChildFile (windowsFile.getFileName());
        auto linuxReader = openWav (linuxFile);
        auto windowsReader = openWav (windowsFile);
        ASSERT_NE (linuxReader, nullptr) << "no Linux render " << linuxFile.getFullPathName();
        ASSERT_NE (windowsReader, nullptr);
        ASSERT_EQ (linuxReader->bitsPerSample, 32u);
        ASSERT_TRUE (linuxReader->usesFloatingPointData);
        ASSERT_EQ (windowsReader->bitsPerSample, linuxReader->bitsPerSample);
        ASSERT_EQ (windowsReader->numChannels, linuxReader->numChannels);
        ASSERT_EQ (windowsReader->lengthInSamples, linuxReader->lengthInSamples);
        ASSERT_EQ (windowsReader->sampleRate, linuxReader->sampleRate);

        const auto linuxAudio = readAll (*linuxReader);
        const auto windowsAudio = readAll (*windowsReader);
        const auto d = compare (linuxAudio, windowsAudio);
        std::printf ("%s: %lld of %lld samples differ, max |difference| %.3g, max %lld ulp\n",
                     windowsFile.getFileName().toRawUTF8(), (long long) d.samples,
                     (long long) linuxAudio.getNumSamples() * linuxAudio.getNumChannels(),
                     d.maxAbsolute, (long long) d.maxUlps);
        EXPECT_EQ (d.samples, 0);
    }
}
