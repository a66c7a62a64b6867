#include "ProcessorFixture.h"
#include "engine/CodeForms.h"
#include "engine/ResamplerWideLanes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

// "Original Match" through the processor with the built-in tables, against
// hashes of renders recorded from an earlier build: any change to what the
// engine, the frame queue or the mixing produces, however small, shows here.
// Host blocks of uneven sizes (and empty ones), knob moves, "Limit", power off
// and on, mix ramps, silence and a NaN all pass through. A new table block
// changes the renders too: record them again with an engine known to be right.
namespace
{
using namespace qxtest;
namespace ids = ParameterIds;

struct Fnv
{
    std::uint64_t h = 14695981039346656037ull;
    void add (float v)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v, 4);
        h = (h ^ bits) * 1099511628211ull;
    }
};

std::uint64_t render (double rate, int channels)
{
    auto p = makeProcessor (rate, channels);
    setParameter (*p, ids::peakReduct, 0.6f);

    const int total = (int) (rate / 4.0);
    Signal in = testSignal (channels, total, rate);
    std::uint32_t noise = 99u;
    for (int i = 0; i < total; ++i)
        for (int c = 0; c < channels; ++c)
        {
            noise = noise * 1664525u + 1013904223u;
            float& x = in[(size_t) c][(size_t) i];
            x = i > total / 3 && i < total / 3 + 2000 ? 0.0f : x + 0.05f * ((float) (noise >> 8) / 16777216.0f - 0.5f);
        }
    in[0][(size_t) total / 5] = std::numeric_limits<float>::quiet_NaN();

    Fnv fnv;
    juce::MidiBuffer midi;
    std::uint32_t sizes = 7u;
    for (int start = 0, block = 0; start < total; ++block)
    {
        sizes = sizes * 1664525u + 1013904223u;
        const int n = std::min (block % 11 == 5 ? 0 : (int) (sizes >> 22) + 1, total - start); // 0..1024
        switch (block % 8)
        {
            case 1: setParameter (*p, ids::peakReduct, 0.2f + 0.07f * (float) (block % 9)); break;
            case 3: setParameter (*p, ids::gain, 0.25f + 0.03f * (float) (block % 5)); break;
            case 5: setParameter (*p, ids::compLimit, block % 16 == 5 ? 1.0f : 0.0f); break;
            case 7: setParameter (*p, ids::mix, block % 24 == 7 ? 0.5f : block % 24 == 15 ? 0.0f : 1.0f); break;
            default: break;
        }
        setParameter (*p, ids::power, block >= 30 && block < 36 ? 0.0f : 1.0f);

        std::vector<float*> pointers;
        for (auto& ch : in)
            pointers.push_back (ch.data() + start);
        juce::AudioBuffer<float> buffer (pointers.data(), channels, n);
        p->processBlock (buffer, midi);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                fnv.add (buffer.getSample (c, i));
        fnv.add (p->needlePosition.load());
        start += n;
    }
    return fnv.h;
}

struct Recorded
{
    double rate;
    int channels;
    std::uint64_t hash;
};

const Recorded recorded[] = {
    { 44100, 2, 0x5c9f3acbb1eb1704 },  { 44100, 1, 0xa40e90fd2d9276d1 },  { 48000, 2, 0x67926d5313cb3ae0 },
    { 48000, 1, 0x64821569e819ee76 },  { 88200, 2, 0x742ea16c53eea13b },  { 96000, 1, 0xce36545471ffcb22 },
    { 176400, 2, 0xb29930ab99043e94 }, { 192000, 2, 0xb27147416a44f3a5 }, { 192000, 1, 0x4d22dcb3f298eca3 },
};

void expectRecordedRenders()
{
    for (const auto& c : recorded)
    {
        const auto hash = render (c.rate, c.channels);
        EXPECT_EQ (hash, c.hash) << c.rate << " Hz, " << c.channels << " channels: 0x" << std::hex << hash;
    }
}
} // namespace

TEST (OriginalMatchRender, OutputBitsMatchTheRecordedRenders)
{
    expectRecordedRenders();
}

TEST (OriginalMatchRender, MachinesWithoutAvxRenderTheSameBits)
{
    // The SSE2 forms of the model core and the resamplers, as a processor
    // without AVX runs them.
    const auto modelForm = engine::code_form();
    const bool wide = engine::wideLanes::enabled();
    engine::set_code_form (engine::CodeForm::sse2);
    engine::wideLanes::setEnabled (false);
    expectRecordedRenders();
    engine::set_code_form (modelForm);
    engine::wideLanes::setEnabled (wide);
}
