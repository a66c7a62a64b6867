// The generated block read back word by word with an independent cursor: the
// layout and every small word that the engine relies on.
#include "tools/tablegen/DesignConstants.h"
#include "tools/tablegen/Gzip.h"
#include "tools/tablegen/SectionDesign.h"
#include "tools/tablegen/TableBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <zlib.h>

namespace
{
using namespace tabledesign;

// Reads little-endian 32-bit words whatever the host's own order. It starts at 8, past the
// eight-byte tag, and refers to the caller's vector, which must outlive it.
struct Cursor
{
    const std::vector<unsigned char>& bytes;
    size_t at = 8;
    std::uint32_t word()
    {
        EXPECT_LE (at + 4, bytes.size());
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w |= (std::uint32_t) bytes[at + (size_t) i] << (8 * i);
        at += 4;
        return w;
    }
    std::int32_t i() { return (std::int32_t) word(); }
    float f() { return wordFloat (word()); }
};

struct ParsedSet
{
    std::int32_t sampleRate, blockSize, latency, n;
    std::vector<std::uint32_t> bank, curveSetup, smoothing, resampler, data, pairs, slots, rows;
    // Bank and data are kept as raw words because some slots are integers, so the float view is
    // taken slot by slot.
    float bankFloat (int s) const { return wordFloat (bank[(size_t) s]); }
    float dataFloat (int i) const { return wordFloat (data[(size_t) i]); }
};

struct ParsedBlock
{
    std::vector<unsigned char> bytes;
    std::uint32_t count = 0;
    std::vector<float> gain;
    std::vector<ParsedSet> sets;
    size_t end = 0;
};

const ParsedBlock& block()
{
    // Built once on first use and shared by the tests, as the content runs to 14 MB.
    static const ParsedBlock parsed = []
    {
        ParsedBlock b;
        b.bytes = buildContent();
        Cursor c { b.bytes };
        b.count = c.word();
        for (int g = 0; g < gainPositions; ++g)
            b.gain.push_back (c.f());
        for (std::uint32_t s = 0; s < b.count; ++s)
        {
            ParsedSet p;
            p.sampleRate = c.i(); p.blockSize = c.i(); p.latency = c.i(); p.n = c.i();
            auto take = [&c] (std::vector<std::uint32_t>& v, size_t n) { for (size_t k = 0; k < n; ++k) v.push_back (c.word()); };
            // The reads must follow the order of the layout, as a wrong count shifts whatever
            // comes after it. The rows have n * gainPositions words, so n has to be read first.
            take (p.bank, 146); take (p.curveSetup, 3); take (p.smoothing, 4); take (p.resampler, 16);
            take (p.data, 2956); take (p.pairs, 4); take (p.slots, (size_t) p.n);
            take (p.rows, (size_t) p.n * gainPositions);
            b.sets.push_back (std::move (p));
        }
        b.end = c.at;
        return b;
    }();
    return parsed;
}

TEST (TableBlockLayout, HeaderSetsAndEndMatchTheLayout)
{
    const auto& b = block();
    // The size adds up for 32769 gain positions: a set has 3133 fixed words, 18 slots and 18 *
    // 32769 row words, 592993 in all; six of them, the count and the gain curve make 3590728
    // words, times 4 plus the tag of 8.
    ASSERT_EQ (b.bytes.size(), 14362920u);
    EXPECT_EQ (0, std::memcmp (b.bytes.data(), "QX5TDSP2", 8));
    ASSERT_EQ (b.count, 6u);
    // The cursor ending at the last byte shows that nothing is left over or missing.
    EXPECT_EQ (b.end, b.bytes.size());

    const std::int32_t expected[6][4] = { { 44100, 32, 87, 18 }, { 48000, 32, 87, 18 }, { 88200, 64, 119, 18 },
                                          { 96000, 64, 119, 18 }, { 176400, 64, 152, 18 }, { 192000, 64, 152, 18 } };
    for (size_t s = 0; s < 6; ++s)
    {
        const auto& p = b.sets[s];
        SCOPED_TRACE (p.sampleRate);
        EXPECT_EQ (p.sampleRate, expected[s][0]);
        EXPECT_EQ (p.blockSize, expected[s][1]);
        EXPECT_EQ (p.latency, expected[s][2]);
        EXPECT_EQ (p.n, expected[s][3]);
        // Ties two words together: 31 + 56 = 87, 63 + 56 = 119 and 63 + 89 = 152.
        EXPECT_EQ (p.latency, p.blockSize - 1 + (std::int32_t) p.resampler[12]);
    }
}

TEST (TableBlockLayout, SmallWordsAreExactlyAsFixed)
{
    const std::uint32_t slots[] = { 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 16, 17, 18, 19, 24, 93, 95, 97 };
    const std::int32_t ramp[6] = { 69, 75, 69, 75, 138, 150 };
    const float steps[6] = { 32.0f, 32.0f, 32.0f, 32.0f, 16.0f, 16.0f };
    // A row serves two rates, picked by s / 2: 44100 and 48000 read the first, 176400 and 192000
    // the last.
    const std::int32_t resampler[3][16] = {
        { 224, 116, 4, 4164, 224, 116, 4, 4164, 224, 448, 4, 4164, 56, 112, 4, 0 },
        { 112, 116, 2, 4388, 112, 116, 2, 4388, 112, 224, 2, 4388, 56, 112, 2, 0 },
        { 90, 180, 1, 4500, 90, 180, 1, 4500, 90, 180, 1, 4500, 89, 180, 1, 0 } };
    const std::uint32_t descriptors[6] = { 0x48000504u, 0x201F1002u, 0x48000504u, 0x2023100Au, 0x2A000504u, 0x201F1002u };
    // (slot, value) pairs that are fixed floats in every set.
    const std::pair<int, float> fixedFloats[] = {
        { 74, 2.0f }, { 80, 1.0f }, { 43, 1.0f }, { 44, -1.0f },
        { 55, 1.0f }, { 56, 0.0f }, { 57, 0.25f }, { 58, 3.0f }, { 59, -2.0f },
        { 65, 0.0f }, { 66, 0.0f }, { 67, 0.80645162f }, { 68, 0.62f }, { 69, -0.31f },
        { 142, 0.0751061f }, { 143, 46.004658f }, { 144, 8.0071955f }, { 145, 89.553101f },
        { 2, 0.0f }, { 10, 0.0f } };

    for (size_t s = 0; s < 6; ++s)
    {
        const auto& p = block().sets[s];
        SCOPED_TRACE (p.sampleRate);
        EXPECT_EQ (std::vector<std::uint32_t> (std::begin (slots), std::end (slots)), p.slots);
        EXPECT_EQ (p.pairs, (std::vector<std::uint32_t> { floatWord (1.0f), floatWord (0.0f), floatWord (0.99f), floatWord (0.036530629f) }));
        EXPECT_EQ (p.curveSetup, (std::vector<std::uint32_t> { floatWord (510.0f), floatWord (95.450539f), floatWord (370.57266f) }));
        EXPECT_EQ (p.smoothing[0], 32u);
        EXPECT_EQ ((std::int32_t) p.smoothing[1], ramp[s]);
        EXPECT_EQ (wordFloat (p.smoothing[2]), steps[s]);
        // Rounded to float once, after a double division: 69 * 32 and 138 * 16 both give 1 / 2208.
        EXPECT_EQ (wordFloat (p.smoothing[3]), (float) (1.0 / (ramp[s] * (double) steps[s])));
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ ((std::int32_t) p.resampler[(size_t) k], resampler[s / 2][k]) << "resampler word " << k;
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ (p.data[(size_t) k], descriptors[k]);
        // Slots 79 and 141 hold integers, so they are read without the float conversion.
        EXPECT_EQ ((std::int32_t) p.bank[79], 10);
        for (const auto& [slot, value] : fixedFloats)
            EXPECT_EQ (p.bankFloat (slot), value) << "P[" << slot << "]";
        EXPECT_EQ ((std::int32_t) p.bank[141], 1);
    }
}

TEST (TableBlockLayout, RotationPairsAreUnitVectorsAndBallisticsGainIsFixed)
{
    for (const auto& p : block().sets)
    {
        SCOPED_TRACE (p.sampleRate);
        // A record has one pair at its base and another three slots on. The squares of a pair must
        // sum to 1 within float rounding, or it would scale as well as rotate.
        for (int base : { 25, 106, 113, 120, 127, 134 })
            for (int pair : { 0, 3 })
            {
                const double c = p.bankFloat (base + pair), s = p.bankFloat (base + pair + 1);
                EXPECT_NEAR (c * c + s * s, 1.0, 1e-6) << "record P[" << base << "]";
            }
        for (int base : { 3, 11 })
        {
            const double ca = p.bankFloat (base), sa = p.bankFloat (base + 1), cb = p.bankFloat (base + 3), sb = p.bankFloat (base + 4);
            EXPECT_NEAR (ca * ca + sa * sa, 1.0, 1e-6);
            EXPECT_NEAR (cb * cb + sb * sb, 1.0, 1e-6);
        }
        // The seven words from slot 134 are the last record of the loop above; its gain at DC has
        // to be the same at each rate.
        Rotation ballistics;
        for (size_t i = 0; i < 7; ++i)
            ballistics[i] = p.bankFloat (134 + (int) i);
        EXPECT_NEAR (rotationDcGain (ballistics), 0.07406, 5e-7);
    }
}

TEST (TableBlockLayout, CellRatesMatchTheirFiguresAtTheModelRate)
{
    for (const auto& p : block().sets)
    {
        SCOPED_TRACE (p.sampleRate);
        // Rates in the 44100 family divide evenly and keep the figures; the others expect 0.91875
        // of them, so slot 88 should be near 0.0228. The tolerance is one percent of the unscaled
        // figure.
        const double scale = p.sampleRate % 44100 == 0 ? 1.0 : 176400.0 / 192000.0;
        EXPECT_NEAR (p.bankFloat (88), 0.0248 * scale, 0.0248 * 0.01);
        EXPECT_NEAR (p.bankFloat (89), 0.0083 * scale, 0.0083 * 0.01);
        EXPECT_NEAR (p.bankFloat (90), 1.1e-4 * scale, 1.1e-4 * 0.01);
        EXPECT_NEAR (p.bankFloat (91), 7.1e-6 * scale, 7.1e-6 * 0.01);
    }
}

TEST (TableBlockLayout, GainCurveHitsItsFixedPointsAndNeverFalls)
{
    const auto& g = block().gain;
    // The curve is flat up to 1774 and must leave the floor on the very next position.
    for (int h = 0; h <= 1774; ++h)
        ASSERT_EQ (g[(size_t) h], 1.2589254e-23f) << h;
    EXPECT_GT (g[1775], g[1774]);
    const std::pair<int, float> points[] = { { 4000, 0.27049f }, { 9092, 2.245143f }, { 10547, 3.1317985f },
                                             { 16384, 8.7096357f }, { 24000, 47.182629f } };
    for (const auto& [h, v] : points)
        EXPECT_EQ (g[(size_t) h], v) << h;
    for (int h = 30994; h < gainPositions; ++h)
        ASSERT_EQ (g[(size_t) h], 125.89254f) << h;
    for (int h = 1; h < gainPositions; ++h)
        ASSERT_GE (g[(size_t) h], g[(size_t) h - 1]) << h;
    // With the loop from 30994 on, this fixes where the ceiling begins to the position.
    EXPECT_LT (g[30993], 125.89254f);
}

TEST (TableBlockLayout, CurveAndGridHaveTheirStatedShape)
{
    for (const auto& p : block().sets)
    {
        SCOPED_TRACE (p.sampleRate);
        // The curve starts at 2016, right after six descriptors and 201 rows of ten: 6 + 2010.
        const int curve = 3652 - 1636;
        EXPECT_NEAR (p.dataFloat (curve), -1.29f, 0.005);
        EXPECT_NEAR (p.dataFloat (curve + 510), 1.01f, 0.005);
        EXPECT_EQ (p.dataFloat (curve + 512), 0.0f);
        // Zero crossing: x = 0 maps to 370.57266, between entries 370 and 371.
        const float f = 370.57266f - 370.0f;
        const float atZero = (1.0f - f) * p.dataFloat (curve + 370) + f * p.dataFloat (curve + 371);
        EXPECT_NEAR (atZero, 0.0f, 1e-5f);
        // Entries of opposite sign make the crossing a real one between 370 and 371, not a flat
        // stretch.
        EXPECT_LT (p.dataFloat (curve + 370), 0.0f);
        EXPECT_GT (p.dataFloat (curve + 371), 0.0f);
        // Strictly rising through entry 511; entry 512 is the zero checked above and not part of
        // the rise.
        for (int k = 1; k < 512; ++k)
            ASSERT_GT (p.dataFloat (curve + k), p.dataFloat (curve + k - 1)) << k;
        // The tenth word of each grid row is 1; the last one, at 2015, sits just before the curve.
        for (int row = 0; row < 201; ++row)
            ASSERT_EQ (p.dataFloat (6 + row * 10 + 9), 1.0f) << row;
        EXPECT_EQ (p.data[2954], 0u);
        EXPECT_EQ (p.data[2955], 0u);
    }
}

TEST (TableBlockLayout, CompressedBlockInflatesToTheContent)
{
    const auto& content = block().bytes;
    const auto gz = gzipCompress (content);
    // A gzip file has ten bytes of header and eight of trailer even with no data.
    ASSERT_GT (gz.size(), 18u);
    EXPECT_EQ (gz[0], 0x1f);
    EXPECT_EQ (gz[1], 0x8b);
    EXPECT_EQ (gz, gzipCompress (content)); // same bytes every run

    // One spare byte, so content that inflates too long shows as a wrong size.
    std::vector<unsigned char> out (content.size() + 1);
    z_stream z {};
    // Adding 16 to the window bits makes zlib expect the gzip wrapper, whose checksum it then
    // checks before it reports Z_STREAM_END.
    ASSERT_EQ (inflateInit2 (&z, 15 + 16), Z_OK);
    z.next_in = const_cast<Bytef*> (gz.data());
    z.avail_in = (uInt) gz.size();
    z.next_out = out.data();
    z.avail_out = (uInt) out.size();
    EXPECT_EQ (inflate (&z, Z_FINISH), Z_STREAM_END);
    out.resize (out.size() - z.avail_out);
    inflateEnd (&z);
    EXPECT_EQ (out, content);
}
} // namespace
