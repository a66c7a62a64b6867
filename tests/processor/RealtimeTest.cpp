// Proves that the audio thread allocates nothing: every allocation function of
// this executable is replaced by one that counts while a window is open.
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#if defined(_WIN32)
 #include <malloc.h>
#endif

namespace
{
// Both are constant-initialised, so allocations made before main, while other globals are being
// built, find them ready. They are atomic because any thread may allocate.
std::atomic<bool> counting { false };
std::atomic<int> allocations { 0 };

// Runs inside the allocation functions themselves, so it must never allocate. Relaxed order is
// enough, as the count guards no other data.
void noteAllocation() noexcept
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
}

// A size of zero becomes 1 because malloc (0) may return null, which would be taken for a failure
// here. With glibc, malloc below is replaced too, so one new is counted twice; tests can rely on
// zero or on a minimum, not on an exact number.
void* allocate (std::size_t size)
{
    noteAllocation();
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// The size is rounded up to a multiple of the alignment, as aligned_alloc traditionally demands:
// 100 bytes at alignment 64 give (100 + 63) / 64 = 2 units, hence 128 bytes.
void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    const auto a = (std::size_t) alignment;
   #if defined(_WIN32)
    // The Windows C run-time has no aligned_alloc; its aligned blocks need _aligned_free.
    if (void* p = _aligned_malloc (size == 0 ? 1 : size, a))
   #else
    if (void* p = std::aligned_alloc (a, ((size + a - 1) / a) * a))
   #endif
        return p;
    throw std::bad_alloc();
}

// Must mirror allocateAligned: a block from _aligned_malloc may not go to free, while one from
// aligned_alloc must.
void freeAligned (void* p) noexcept
{
   #if defined(_WIN32)
    _aligned_free (p);
   #else
    std::free (p);
   #endif
}
} // namespace

// The forms are replaced together so that each block returns to the allocator it came from: plain
// ones to free, aligned ones to freeAligned.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms turn the bad_alloc from allocate into the null their callers expect.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
// Releases are not counted, so a window says nothing about memory freed inside it.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { freeAligned (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { freeAligned (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { freeAligned (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { freeAligned (p); }

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer owns malloc and cannot share it with a replacement; its own
// allocator calls these hooks on every allocation, malloc's included.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));
namespace
{
void countSanitizerAllocation (const volatile void*, std::size_t) { noteAllocation(); }
void ignoreSanitizerFree (const volatile void*) {}
// Exists for its initialiser, which installs the hooks during static initialisation, before any
// test runs.
[[maybe_unused]] const int sanitizerHooks = __sanitizer_install_malloc_and_free_hooks (countSanitizerAllocation, ignoreSanitizerFree);
} // namespace
#elif defined(__GLIBC__)
// JUCE's heap blocks go straight to malloc; count those too.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
// Calls glibc's own entry point, since calling malloc here would recurse without end. The blocks
// come from the usual heap, so free needs no replacement.
extern "C" void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}
extern "C" void* calloc (std::size_t n, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (n, size);
}
// Counts every call, even one that shrinks the block or grows it in place.
extern "C" void* realloc (void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (p, size);
}
#endif

namespace
{
using namespace qxtest;
namespace ids = ParameterIds;

// Windows share the two globals, so only one may be open at a time; a second would reset the first
// one's count and stop its counting early.
struct AllocationWindow
{
    AllocationWindow()
    {
        // Zeroed before counting starts, so that nothing counted in the new window is lost.
        allocations = 0;
        counting = true;
    }
    ~AllocationWindow() { counting = false; }
    int count() const { return allocations.load(); }
};

// Buffers and the test signal exist before the window opens.
struct BlockRig
{
    explicit BlockRig (int channels, int samples) : audio (channels, samples)
    {
        const auto signal = testSignal (channels, samples);
        for (int c = 0; c < channels; ++c)
            audio.copyFrom (c, 0, signal[(size_t) c].data(), samples);
    }
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
};
} // namespace

// Guards the test below: a count of zero means something only if the counter is known to work.
TEST (Realtime, TheCounterSeesAllocations)
{
    int* leaked = nullptr;
    void* raw = nullptr;
    {
        AllocationWindow window;
        leaked = new int (3);
        raw = malloc (16);
       #if defined(__GLIBC__)
        // The count is taken as the argument is evaluated, before gtest can allocate for a failure
        // message.
        EXPECT_GE (window.count(), 2);
       #else
        // Plain malloc is counted only where the C library lets it be replaced.
        EXPECT_GE (window.count(), 1);
       #endif
    }
    delete leaked;
    free (raw);
}

TEST (Realtime, ProcessingAllocatesNothingInAnyPath)
{
    for (int channels : { 1, 2 })
    {
        auto p = makeProcessor (48000, channels);
        BlockRig rig (channels, 1024);
        juce::AudioBuffer<float> empty (channels, 0);
        juce::AudioBuffer<float> wide (3, 513);
        wide.clear();

        const struct
        {
            const char* id;
            float value;
        } steps[] = {
            { ids::mix, 1.0f },          { ids::mix, 0.3f },          { ids::masterBypass, 1.0f },
            { ids::masterBypass, 0.0f }, { ids::latencyMode, 1.0f },  { ids::masterBypass, 1.0f },
            { ids::masterBypass, 0.0f }, { ids::peakReduct, 0.9f },   { ids::compLimit, 1.0f },
            { ids::power, 0.0f },        { ids::latencyMode, 0.0f },  { ids::gain, 0.8f },
        };
        for (const auto& step : steps)
        {
            setParameter (*p, step.id, step.value);
            // Samples far beyond any signal and samples that are not finite are
            // bounded on the way in.
            rig.audio.setSample (0, 7, 3.0e38f);
            rig.audio.setSample (channels - 1, 9, std::numeric_limits<float>::quiet_NaN());
            AllocationWindow window;
            p->processBlock (rig.audio, rig.midi);    // a mode change starts its switch in here
            p->processBlock (rig.audio, rig.midi);
            p->processBlockBypassed (rig.audio, rig.midi);
            p->processBlock (empty, rig.midi);
            p->processBlock (wide, rig.midi);
            EXPECT_EQ (window.count(), 0) << "after " << step.id << " = " << step.value << ", " << channels << " ch";
        }

        // Switches turned back in the new mode's warm-up and in its crossfade.
        juce::AudioBuffer<float> shortBlock (channels, 256);
        shortBlock.clear();
        AllocationWindow window;
        for (float mode : { 1.0f, 0.0f, 1.0f })
        {
            setParameter (*p, ids::latencyMode, mode);
            p->processBlock (shortBlock, rig.midi);
        }
        p->processBlock (shortBlock, rig.midi);
        p->processBlock (shortBlock, rig.midi);    // 768 samples in: in the crossfade
        setParameter (*p, ids::latencyMode, 0.0f);
        p->processBlock (shortBlock, rig.midi);
        p->processBlockBypassed (rig.audio, rig.midi);
        EXPECT_EQ (window.count(), 0) << "switching back, " << channels << " ch";
    }
}
