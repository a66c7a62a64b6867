#pragma once

// A table block that makes every stage of the pipeline do real arithmetic: the
// fixture block with working detector sections, cells that react to the light,
// a curved polynomial grid, multi-tap resampler filters and non-identity filter
// sections. The values are made from integers only, so the block is the same on
// every machine; they only need to be stable and finite, not to sound good.
#include "engine/EngineTables.h"
#include "tools/tablefixture/FixtureTables.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <vector>

namespace golden
{
namespace layout
{
constexpr int header = 3 + tablefixture::knobPositions;           // magic, set count, gain curve
constexpr int bank = 4;                                           // after the set's four geometry words
constexpr int data = bank + tablefixture::bankWords + 3 + 4 + 16; // after curve, smoothing, resamplers
constexpr int knobRows = data + tablefixture::dataWords + 4 + 18; // after comp/limit pairs and slot list
constexpr int setWords = knobRows + tablefixture::knobPositions * 18;
constexpr int grid = 6;                                           // after the three stage descriptors
constexpr int curve = grid + 201 * 10;
constexpr int coefficients = curve + 512;
} // namespace layout

class Patcher
{
public:
    explicit Patcher (std::vector<unsigned char>& b) : bytes (b) {}

    void set (int word, float v) { std::memcpy (bytes.data() + 4 * (size_t) word, &v, 4); }
    float get (int word) const
    {
        float v;
        std::memcpy (&v, bytes.data() + 4 * (size_t) word, 4);
        return v;
    }

private:
    std::vector<unsigned char>& bytes;
};

// A damped rotation pair; `k` varies the taps so that no two sections are alike.
inline void section (Patcher& p, int first, int k)
{
    const float record[7] = { 0.6f, 0.7f, 0.9f - 0.0625f * (float) k, 0.7f, 0.6f, 0.05f, 0.03f + 0.0078125f * (float) k };
    for (int i = 0; i < 7; ++i)
        p.set (first + i, record[i]);
}

inline void biquad (Patcher& p, int bank, const int (&slots)[5], int k)
{
    const float values[5] = { 0.8f + 0.03125f * (float) k, 0.4f, -0.5f, 0.2f, 0.2f };
    for (int i = 0; i < 5; ++i)
        p.set (bank + slots[i], values[i]);
}

inline void patchSet (Patcher& p, int set)
{
    const int base = layout::header + set * layout::setWords;
    const int bank = base + layout::bank;

    section (p, bank + 25, 0);
    const float bankValues[][2] = {
        { 22, 0.5f },  { 32, 0.9f },  { 33, 0.25f }, { 36, 0.1f },    { 37, 0.1f },   { 70, 20.0f },
        { 71, 2.0f },  { 73, 0.5f },  { 76, 0.3f },  { 82, 100.0f },  { 86, 1.0f },   { 87, 1.0f },
        { 88, 0.01f }, { 89, 0.001f }, { 90, 0.001f }, { 91, 0.0005f }, { 65, 0.0f }, { 55, 0.0f }, { 57, 1.0f }, { 67, 2.0f },
        { 58, 0.01f }, { 59, 0.0f }, { 68, 0.001f }, { 69, 0.0f }, { 98, 0.01f },
    };
    for (const auto& v : bankValues)
        p.set (bank + (int) v[0], v[1]);
    biquad (p, bank, { 38, 39, 40, 41, 42 }, 0);
    biquad (p, bank, { 45, 46, 47, 49, 50 }, 1);
    biquad (p, bank, { 48, 51, 52, 53, 54 }, 2);
    biquad (p, bank, { 60, 61, 62, 63, 64 }, 3);
    for (int s = 106, k = 1; s <= 134; s += 7, ++k)
        section (p, bank + s, k);

    const int data = base + layout::data;
    for (int row = 0; row < 201; ++row)
    {
        p.set (data + layout::grid + row * 10 + 8, -0.05f - 0.0005f * (float) row);
        p.set (data + layout::grid + row * 10 + 7, 0.01f);
    }
    for (int k = 0; k < 512; ++k)
    {
        const int w = data + layout::curve + k;
        p.set (w, p.get (w) + 0.0001f * (float) ((k * 13) % 7 - 3));
    }
    for (int n = 0; n < 224 + 112 + 92; ++n)
    {
        const int w = data + layout::coefficients + n;
        p.set (w, p.get (w) * 0.75f + 0.001f * (float) ((n * 37) % 17 - 8));
    }

    // Stage 1 of the filter bank (slots 3..9) as a working section at every knob position.
    const int slotsOfStage1 = 7; // the first seven knob slots
    for (int h = 0; h < tablefixture::knobPositions; ++h)
    {
        const int row = base + layout::knobRows + h * 18;
        const float record[7] = { 0.6f, 0.7f, 0.85f, 0.7f, 0.6f, 0.04f, 0.02f + (float) h / 4194304.0f };
        for (int i = 0; i < slotsOfStage1; ++i)
            p.set (row + i, record[i]);
    }
}

inline const EngineTables& store()
{
    static const EngineTables tables = []
    {
        auto content = tablefixture::buildContent();
        Patcher p (content);
        for (int set = 0; set < (int) std::size (tablefixture::geometries); ++set)
            patchSet (p, set);

        juce::MemoryOutputStream out;
        {
            juce::GZIPCompressorOutputStream zipper (out, 1, juce::GZIPCompressorOutputStream::windowBitsGZIP);
            zipper.write (content.data(), content.size());
        }
        return EngineTables (out.getData(), out.getDataSize());
    }();
    return tables;
}
} // namespace golden
