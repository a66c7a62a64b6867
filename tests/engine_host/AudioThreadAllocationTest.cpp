// Counts heap allocations around the calls the audio thread makes.
#include "engine/EngineHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{
// Stays false outside the measured stretch, so building the host, prepare() and the first reset()
// may allocate freely.
std::atomic<bool> counting { false };
std::atomic<long> allocations { 0 };
} // namespace

// Replaces the operator for the whole program; the library's array form forwards here, so it is
// counted too, while a direct malloc is not.
void* operator new (std::size_t size)
{
    if (counting.load())
        allocations.fetch_add (1);
    // malloc (0) may return null, which would be mistaken for running out of memory.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

TEST (EngineAudioThread, ProcessesAndTakesParametersWithoutAllocating)
{
    for (double rate : { 44100.0, 96000.0, 192000.0 })
        for (int channels : { 1, 2 })
        {
            auto host = std::make_unique<EngineHost>();
            host->prepare (rate, channels);
            host->reset (0.3f, 0.3f, false, true, 1);

            allocations = 0;
            counting = true;
            for (int block = 0; block < 40; ++block)
            {
                // Sizes vary up to 17 * 38 = 646, so the largest block seen still grows while
                // counting is on.
                host->beginBlock (block % 3 == 0 ? 512 : 17 * block);
                host->setParameters ((float) block / 40.0f, 0.5f, block % 2 == 0, block < 30, block % 3);
                for (int k = 0; k < 100; ++k)
                {
                    float frame[2] = { 0.3f, -0.2f };
                    host->processFrame (frame);
                }
                (void) host->getNeedlePosition();
            }
            host->reset (0.5f, 0.5f, true, false, 0);
            // Counting stops before the check, because the test framework may allocate itself.
            counting = false;
            EXPECT_EQ (allocations.load(), 0) << rate << " Hz, " << channels << " channels";
        }
}
