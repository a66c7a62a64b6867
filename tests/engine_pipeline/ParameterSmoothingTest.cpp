/*
 * Checks how bank slots glide to targets posted by the host. smoothing_start takes a post once its
 * counter and copy agree, turns the distances into increments and sets the countdown;
 * smoothing_advance then moves the bank by one block and counts down. The state sits in the
 * smoothing record inside the image, so start has to come before advance in each block, and a ramp
 * carries over from call to call.
 */
#include "engine/ParameterSmoothing.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;

namespace
{
// A smoothing record, bank and increments laid out as in the engine block.
struct Smoother
{
    // The 32 increments end at e + 274, exactly where the record begins; the posted targets start
    // eight words into the record.
    static constexpr int e = 1000, record = e + 274, bank = e + 96, increments = e + 242;

    explicit Smoother (int rampBlocks = 69, float stepsPerBlock = 32.0f)
    {
        intAt (m(), record + 0) = 32;
        intAt (m(), record + 1) = rampBlocks;
        floatAt (m(), record + 2) = stepsPerBlock;
        // The inverse of the ramp's total steps, 69 * 32 = 2208 by default, so distance times this
        // word is the increment per step.
        floatAt (m(), record + 3) = 1.0f / ((float) rampBlocks * stepsPerBlock);
        // A countdown of -1 means that no ramp is running.
        intAt (m(), record + 4) = -1;
    }

    Image m() { return memory->data(); }
    float& p (int s) { return floatAt (m(), bank + s); }
    float& pending (int s) { return floatAt (m(), record + 8 + s); }
    float& increment (int s) { return floatAt (m(), increments + s); }
    int countdown() { return intAt (m(), record + 4); }

    // The host's post: values first, then the counter, then its copy.
    void post (int s, float value)
    {
        pending (s) = value;
        // Counter and copy differ while a post is being written, which tells the reader to leave
        // the targets alone.
        const int counter = ++intAt (m(), record + 8 + 32);
        intAt (m(), record + 7) = counter;
    }

    void block()
    {
        smoothing_start (m(), record, bank, increments);
        smoothing_advance (m(), record, bank, increments);
    }

    std::unique_ptr<EngineMemory> memory = std::make_unique<EngineMemory>();
};
} // namespace

TEST (ParameterSmoothing, PowerOffRampsOverSixtyNineBlocksAndEndsExactly)
{
    Smoother s;
    s.p (1) = 1.0f;
    s.pending (1) = 1.0f;
    s.post (0, 1.0f);
    s.post (1, 0.0f); // two posts before a block count as one

    const float scale = 1.0f / 2208.0f;
    // Summed block by block like the bank itself, because the exact comparison needs the same
    // rounding; one multiplication could differ in the last bit.
    float expected = 0.0f;
    for (int block = 1; block <= 68; ++block)
    {
        s.block();
        expected = expected + 32.0f * scale;
        ASSERT_EQ (s.p (0), expected) << block;
        ASSERT_EQ (s.countdown(), 69 - block);
    }
    EXPECT_NEAR (s.p (0), 68.0f * 32.0f / 2208.0f, 1e-6f);
    EXPECT_GT (s.p (1), 0.0f);

    // The 69th block puts the target itself in the bank, which removes the rounding error gathered
    // by the additions.
    s.block();
    EXPECT_EQ (s.p (0), 1.0f);
    EXPECT_EQ (s.p (1), 0.0f);
    EXPECT_EQ (s.increment (0), 0.0f);
    EXPECT_EQ (s.increment (1), 0.0f);
    EXPECT_EQ (s.countdown(), -1);

    // Idle: nothing moves any more.
    s.block();
    EXPECT_EQ (s.p (0), 1.0f);
    EXPECT_EQ (s.countdown(), -1);
}

TEST (ParameterSmoothing, EveryPostedSlotLandsBitForBitOnItsTarget)
{
    Smoother s (75);
    for (int k = 0; k < 32; ++k)
    {
        s.p (k) = 0.1f * (float) k - 1.3f;
        s.pending (k) = s.p (k);
    }
    for (int k = 0; k < 32; ++k)
        s.pending (k) = 3.7f / (float) (k + 1);
    // Posting slot 5 with the value it already has just moves the counter on; this single post
    // carries all 32 targets.
    s.post (5, s.pending (5));

    for (int block = 0; block < 75; ++block)
        s.block();
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ (s.p (k), 3.7f / (float) (k + 1)) << k;
}

TEST (ParameterSmoothing, APostMidRampTurnsTowardTheNewTargetForAFullRamp)
{
    Smoother s;
    s.post (2, 1.0f);
    for (int block = 0; block < 20; ++block)
        s.block();
    // About 20 / 69 = 0.29 of the way to 1.
    const float reached = s.p (2);
    EXPECT_GT (reached, 0.2f);

    s.post (2, -1.0f);
    // Start and advance are called apart here to see the fresh countdown and increment before the
    // first move. The new ramp covers the distance from the value reached, about -1.29, in 2208
    // steps.
    smoothing_start (s.m(), s.record, s.bank, s.increments);
    EXPECT_EQ (s.countdown(), 69);
    EXPECT_EQ (s.increment (2), (-1.0f - reached) * (1.0f / 2208.0f));
    smoothing_advance (s.m(), s.record, s.bank, s.increments);
    for (int block = 1; block < 69; ++block)
        s.block();
    EXPECT_EQ (s.p (2), -1.0f);
}

TEST (ParameterSmoothing, AnIncompletePostWaitsAndAnIncompleteEndKeepsTheBank)
{
    Smoother s;
    s.pending (3) = 2.0f;
    ++intAt (s.m(), s.record + 8 + 32); // counter written, copy not yet
    s.block();
    EXPECT_EQ (s.countdown(), -1);
    // Word 5 still being 0 shows that the post was not taken.
    EXPECT_EQ (intAt (s.m(), s.record + 5), 0);

    intAt (s.m(), s.record + 7) = 1; // the copy completes the post
    for (int block = 0; block < 68; ++block)
        s.block();
    const float beforeEnd = s.p (3);

    // In the last block a new post is half written: the bank keeps its value.
    ++intAt (s.m(), s.record + 8 + 32);
    // The targets can't be trusted while counter and copy differ, so the ramp ends where block 68
    // left it, near 2 * 68 / 69 = 1.97, and goes idle.
    s.block();
    EXPECT_EQ (s.p (3), beforeEnd);
    EXPECT_LT (beforeEnd, 2.0f);
    EXPECT_EQ (s.increment (3), 0.0f);
    EXPECT_EQ (s.countdown(), -1);
}
