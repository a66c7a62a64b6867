/*
 * Checks that dry_delay_line returns its input late by the requested number of frames, bit for
 * bit, while its ring position wraps. The fixture builds the I/O table, buffers and delay record
 * in a zeroed engine image, feeds a numbered stream block by block and collects both outputs, so
 * an expected sample follows from its frame number. The ring and its position live in the image
 * and carry over between calls, so blocks have to be run in stream order.
 */
#include "engine/DryDelayLine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace engine;

namespace
{
// A small image holding an I/O table, the four buffers and a delay record.
struct DelayFixture
{
    // With the largest block used, 64, the four buffers end at 16 + 4 * 64 = 272, well below the
    // record. The ring starts right behind the record's eight words.
    static constexpr int io = 0, in0 = 16, config = 600, ring = config + 8;

    DelayFixture (int blockSize, int delay, int ringLength, bool stereo) : bs (blockSize)
    {
        // Mono points both input entries at the same buffer but keeps two output entries, so a
        // test can see whether the second output is written.
        const std::int32_t table[] = { in0, stereo ? in0 + bs : in0, in0 + 2 * bs, in0 + 3 * bs };
        std::copy (table, table + 4, intsAt (m(), io));
        // The delay counts frames but the ring length counts words: 56 frames take 112 words in
        // stereo and 56 in mono.
        const std::int32_t record[] = { ring, 0, bs, delay, ringLength, 4, 0, stereo ? 1 : 0 };
        std::copy (record, record + 8, intsAt (m(), config));
    }

    Image m() { return memory->data(); }
    float* buffer (int k) { return floatsAt (m(), in0 + k * bs); }
    int position() { return intAt (m(), config + 1); }

    // Runs one block: channel c of frame i of the stream is (t + 1) * (c ? -1 : 1).
    void run (int& t, std::vector<float>& left, std::vector<float>& right, int writeEnable = 1)
    {
        for (int i = 0; i < bs; ++i, ++t)
        {
            // The right channel is the negated left one, so swapped channels show up. The caller's
            // t moves on, so the next call continues the stream.
            buffer (0)[i] = (float) (t + 1);
            buffer (1)[i] = -(float) (t + 1);
        }
        dry_delay_line (m(), io, config, intAt (m(), config + 3), writeEnable);
        left.insert (left.end(), buffer (2), buffer (2) + bs);
        right.insert (right.end(), buffer (3), buffer (3) + bs);
    }

    int bs;
    std::unique_ptr<EngineMemory> memory = std::make_unique<EngineMemory>();
};
} // namespace

TEST (DryDelayLine, DelaysTheStreamByExactlyTheDelayAndWalksTheRing)
{
    // The position advances by the words written, modulo the ring length. In the first case a
    // block is 64 words: 64, then 128 - 112 = 16, then 80.
    const struct { int bs, delay, ring; bool stereo; std::vector<int> positions; } cases[] = {
        { 32, 56, 112, true, { 64, 16, 80, 32, 96, 48, 0 } },     // 44.1 kHz stereo
        { 64, 56, 56, false, { 8, 16, 24, 32, 40, 48, 0 } },      // 88.2 kHz mono
        { 64, 56, 112, true, { 16, 32, 48, 64, 80, 96, 0 } },     // 88.2 kHz stereo
        { 64, 89, 180, true, { 128, 76, 24, 152, 100, 48 } },     // 176.4 kHz stereo
        { 64, 89, 90, false, { 64, 38, 12, 76, 50, 24 } },        // 176.4 kHz mono
    };
    for (const auto& c : cases)
    {
        DelayFixture f (c.bs, c.delay, c.ring, c.stereo);
        for (int k = 0; k < c.bs; ++k)
            f.buffer (3)[k] = 123.0f; // out1, which a mono engine never writes
        int t = 0;
        std::vector<float> left, right;
        for (int expected : c.positions)
        {
            f.run (t, left, right);
            EXPECT_EQ (f.position(), expected) << "delay " << c.delay << " ring " << c.ring;
        }
        for (int k = 0; k < (int) left.size(); ++k)
        {
            // Frames before the delay come from the zeroed ring. With delay 56, frame 56 is the
            // first to return a sample, 56 - 56 + 1 = 1.
            const float want = k < c.delay ? 0.0f : (float) (k - c.delay + 1);
            ASSERT_EQ (left[(size_t) k], want) << "frame " << k << " ring " << c.ring;
            if (c.stereo)
                ASSERT_EQ (right[(size_t) k], -want) << "frame " << k;
            else
                ASSERT_EQ (right[(size_t) k], 123.0f);
        }
    }
}

TEST (DryDelayLine, WithoutWriteEnableReadsTheSameFramesAgain)
{
    DelayFixture f (64, 56, 112, true);
    int t = 0;
    std::vector<float> left, right;
    f.run (t, left, right);
    f.run (t, left, right);
    const int position = f.position();
    // The input still moves on without writing, so frames passed through differ between the two
    // blocks (from 129 on, then from 193 on) while ring frames repeat.
    f.run (t, left, right, 0);
    f.run (t, left, right, 0);
    EXPECT_EQ (f.position(), position);

    // Both unwritten blocks read the same ring frames (input 73..128, frames 72..127
    // of the stream) and pass their own first 8 frames through.
    for (int i = 0; i < 56; ++i)
    {
        EXPECT_EQ (left[(size_t) (128 + i)], (float) (72 + i + 1));
        EXPECT_EQ (left[(size_t) (192 + i)], left[(size_t) (128 + i)]);
    }
    for (int i = 56; i < 64; ++i)
    {
        EXPECT_EQ (left[(size_t) (128 + i)], (float) (128 + i - 56 + 1));
        EXPECT_EQ (right[(size_t) (192 + i)], -(float) (192 + i - 56 + 1));
    }
}

TEST (DryDelayLine, CopiesBitsAndHandlesEmptyBlocksAndZeroDelay)
{
    DelayFixture f (8, 0, 16, true);
    int t = 0;
    std::vector<float> left, right;
    f.run (t, left, right);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (left[(size_t) k], (float) (k + 1));

    // NaN payloads and signed zeros pass unchanged.
    DelayFixture g (8, 4, 8, false);
    // Compared as integers below, since a NaN never equals itself as a float and -0 would pass for
    // 0.
    const std::int32_t patterns[] = { 0x7fc01234, (std::int32_t) 0x80000000, 0x00000001, 0x3f800000 };
    for (int i = 0; i < 8; ++i)
        intAt (g.m(), DelayFixture::in0 + i) = patterns[i % 4];
    // The delay of 4 equals the pattern's period, so output frame i carries pattern i % 4. The
    // first call still returns four zeros from the empty ring, hence the second.
    dry_delay_line (g.m(), DelayFixture::io, DelayFixture::config, 4, 1);
    dry_delay_line (g.m(), DelayFixture::io, DelayFixture::config, 4, 1);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (intAt (g.m(), DelayFixture::in0 + 16 + i), patterns[i % 4]);

    // Word 2 is the block size; with no frames to move, the position has to stay.
    intAt (g.m(), DelayFixture::config + 2) = 0;
    const int position = g.position();
    dry_delay_line (g.m(), DelayFixture::io, DelayFixture::config, 4, 1);
    EXPECT_EQ (g.position(), position);
}
