// The processor driven as a host drives it: process calls on an audio thread of
// their own (with the host's automation arriving there, as the VST3 client
// delivers it inside the process call) while this thread, the message thread,
// edits, switches and stores. Built with ThreadSanitizer these tests must
// report nothing.
#include "ProcessorFixture.h"
#include "processor/FactoryPrograms.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace qxtest;
namespace ids = ParameterIds;

namespace
{
// Runs 64-sample blocks on its own thread until stopped or `maxBlocks` have
// run; `beforeBlock` (on that thread) gets the block number.
class AudioThread
{
public:
    AudioThread (Processor& p, std::function<void (int)> beforeBlock, int maxBlocks = -1)
        : thread ([this, &p, beforeBlock, maxBlocks] { loop (p, beforeBlock, maxBlocks); })
    {
    }
    ~AudioThread() { stop(); }

    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }
    bool finished() const { return done.load(); }
    int blocks() const { return blockCount.load(); }
    int badSamples() const { return badSampleCount.load(); }

private:
    void loop (Processor& p, const std::function<void (int)>& beforeBlock, int maxBlocks)
    {
        const auto signal = testSignal (2, 64 * 256);
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        for (int b = 0; ! stopping && b != maxBlocks; ++b)
        {
            if (beforeBlock)
                beforeBlock (b);
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, signal[(size_t) c].data() + 64 * (b % 256), 64);
            if (b % 7 == 3)
                p.processBlockBypassed (buffer, midi);
            else
                p.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 64; ++i)
                    if (! (std::abs (buffer.getSample (c, i)) < 4.0f))
                        ++badSampleCount;
            ++blockCount;
        }
        done = true;
    }

    std::atomic<bool> stopping { false }, done { false };
    std::atomic<int> blockCount { 0 }, badSampleCount { 0 };
    std::thread thread;
};

// Counts the latency changes the processor announces, and the reported
// latency at each, and how many were announced off the message thread.
struct LatencyListener : juce::AudioProcessorListener
{
    void audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails& details) override
    {
        if (! details.latencyChanged)
            return;
        if (! juce::MessageManager::existsAndIsCurrentThread())
            ++offMessageThread;
        else
            reported.push_back (p->getLatencySamples());
    }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    std::vector<int> reported;    // message thread only
    std::atomic<int> offMessageThread { 0 };
};

// Lets the message loop run until the condition holds (false after 10 s).
bool pumpUntil (const std::function<bool()>& condition)
{
    for (int i = 0; i < 2000 && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return condition();
}

// Sets a parameter the way the VST3 client applies a host change: only when it differs.
void hostSets (Processor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    if (parameter->getValue() != value)
        parameter->setValueNotifyingHost (value);
}
} // namespace

// Each flip of the mode by automation reaches the host once, from the message
// thread; the audio thread announces nothing (it would take the framework's
// listener lock and post a message).
TEST (ProcessorThreads, AutomatedModeFlipsAreEachReportedOnceFromTheMessageThread)
{
    auto p = makeProcessor (48000);
    LatencyListener listener;
    p->addListener (&listener);

    std::atomic<int> wanted { 0 };
    AudioThread audio (*p, [&] (int) { hostSets (*p, ids::latencyMode, (float) wanted.load()); });
    // Automation before the thread's first process call would be taken for a
    // change made on the host's own thread.
    ASSERT_TRUE (pumpUntil ([&] { return audio.blocks() > 0; }));
    constexpr int flips = 20;
    for (int i = 0; i < flips; ++i)
    {
        wanted = 1 - wanted;
        const int latency = wanted == 1 ? 0 : 87;
        ASSERT_TRUE (pumpUntil ([&] { return p->getLatencySamples() == latency && p->zeroLatencyActive == (wanted == 1); }))
            << "flip " << i;
    }
    audio.stop();
    p->removeListener (&listener);

    EXPECT_EQ (listener.offMessageThread.load(), 0);
    ASSERT_EQ ((int) listener.reported.size(), flips);
    for (int i = 0; i < flips; ++i)
        EXPECT_EQ (listener.reported[(size_t) i], i % 2 == 0 ? 0 : 87) << i;
    EXPECT_EQ (audio.badSamples(), 0);
}

// Automation that flips the mode at every block, with repeated values and
// changes that come back within one block: no announcement from the audio
// thread, never one that repeats the last value, and the host ends on the
// latency of the final mode.
TEST (ProcessorThreads, RapidModeAutomationSendsOnlyRealChanges)
{
    auto p = makeProcessor (48000);
    LatencyListener listener;
    p->addListener (&listener);

    constexpr int blocks = 3001;    // ends in "Zero Latency", so the host must have been told
    std::atomic<int> pathFlips { 0 };
    bool lastMode = false;
    AudioThread audio (
        *p,
        [&] (int b)
        {
            if (b == 0)
                return;    // as above: automation from the thread's second call on
            if (p->zeroLatencyActive != lastMode)
            {
                ++pathFlips;
                lastMode = ! lastMode;
            }
            const float mode = (b / 2) % 2 == 0 ? 1.0f : 0.0f;    // two blocks each
            if (b % 5 == 0)
            {
                hostSets (*p, ids::latencyMode, 1.0f - mode);    // there and back in one block
                hostSets (*p, ids::latencyMode, mode);
            }
            hostSets (*p, ids::latencyMode, mode);
        },
        blocks);
    ASSERT_TRUE (pumpUntil ([&] { return audio.finished(); }));
    audio.stop();
    const int finalLatency = p->zeroLatencyActive ? 0 : 87;
    ASSERT_TRUE (pumpUntil ([&] { return p->getLatencySamples() == finalLatency; }));
    p->removeListener (&listener);

    EXPECT_EQ (listener.offMessageThread.load(), 0);
    EXPECT_GE ((int) listener.reported.size(), 1);
    EXPECT_LE ((int) listener.reported.size(), pathFlips.load() + 1);
    for (size_t i = 1; i < listener.reported.size(); ++i)
        EXPECT_NE (listener.reported[i], listener.reported[i - 1]) << i;
    std::cout << "[ figures  ] " << blocks << " blocks, " << pathFlips.load() << " path flips, "
              << listener.reported.size() << " latency notifications from the message thread, "
              << listener.offMessageThread.load() << " from others" << std::endl;
}

// The audio thread plays with the host's automation of the knobs and the mode
// while the message thread edits parameters with gestures, switches modes,
// changes programs, saves and restores state. Output stays finite and bounded;
// afterwards the reported latency matches the mode and state round-trips.
TEST (ProcessorThreads, AudioAndMessageThreadsSideBySide)
{
    auto p = makeProcessor (48000);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    AudioThread audio (*p,
                       [&] (int b)
                       {
                           if (b == 0)
                               return;
                           hostSets (*p, ids::gain, (float) (b % 100) / 100.0f);
                           if (b % 50 == 0)
                               hostSets (*p, ids::latencyMode, (b / 50) % 2 == 0 ? 0.0f : 1.0f);
                       });

    juce::MemoryBlock saved;
    constexpr int rounds = 400;
    for (int r = 0; r < rounds; ++r)
    {
        auto* peak = p->parameters.getParameter (ids::peakReduct);
        peak->beginChangeGesture();
        peak->setValueNotifyingHost ((float) (r % 10) / 10.0f);
        peak->endChangeGesture();
        setParameter (*p, ids::mix, r % 3 == 0 ? 0.5f : 1.0f);
        setParameter (*p, ids::masterBypass, r % 11 == 0 ? 1.0f : 0.0f);
        if (r % 4 == 0)
            setParameter (*p, ids::latencyMode, (r / 4) % 2 == 0 ? 1.0f : 0.0f);
        if (r % 5 == 0)
            p->setCurrentProgram (r % factoryProgramCount);
        if (r % 3 == 0)
            p->getStateInformation (saved);
        if (r % 6 == 1)
            p->setStateInformation (saved.getData(), (int) saved.getSize());
        (void) p->getLatencySamples();
        (void) p->getPresetName();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    audio.stop();
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    EXPECT_EQ (audio.badSamples(), 0);
    EXPECT_GT (audio.blocks(), 0);
    const int latency = p->zeroLatencyActive ? 0 : 87;
    EXPECT_TRUE (pumpUntil ([&] { return p->getLatencySamples() == latency; }));

    juce::MemoryBlock first, second;
    p->getStateInformation (first);
    p->setStateInformation (first.getData(), (int) first.getSize());
    p->getStateInformation (second);
    EXPECT_EQ (first, second);
    std::cout << "[ figures  ] " << rounds << " message-thread rounds, " << audio.blocks() << " audio blocks, "
              << seconds << " s" << std::endl;
}
