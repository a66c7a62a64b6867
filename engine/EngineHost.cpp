/*
 * Builds the engine's word image, feeds it samples and parameters, and runs the block pipeline
 * once per full frame. Control must come in order: prepare() picks a table set and fixes the image
 * layout, reset() fills the image for that layout, and from then on samples are queued in the
 * image's input buffers until completeFrame() hands them to the pipeline. Parameter changes go
 * through pushParameters(), which writes straight into the parameter bank before the first frame
 * and into a pending bank afterwards. The two queue positions, the cached parameter values and the
 * image itself are the state these methods share.
 */
#include "engine/EngineHost.h"

#include "engine/EngineTables.h"
#include "engine/EngineWords.h"
#include "engine/HandOver.h"
#include "engine/Pipeline.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace
{

// Knob value 0..1 to a table position 0..32768; NaN gives 0.
int knobPosition (float value) noexcept
{
    // The comparison is false for NaN, which therefore takes the 0 branch. The scaled value is
    // truncated, so 0.5 gives 16384, and only 1.0 or more reaches the last position, 32768.
    const float clamped = value >= 0.0f ? std::min (value, 1.0f) : 0.0f;
    return std::clamp ((int) (clamped * 32768.0f), 0, 32768);
}

// Compares bit patterns, not float values: a NaN equals itself and is not rewritten on every push,
// while 0.0 and -0.0 count as different.
bool sameBits (EngineWord a, EngineWord b) noexcept { return a.i == b.i; }

bool imageBuilt (const EngineHost& host) noexcept
{
    // Only reset() writes this I/O table word. Both its place and its expected value depend on the
    // block size, so an image laid out for another block size does not match after prepare().
    return host.tableSet != nullptr
        && host.memory[(std::size_t) host.ioTableIndex + 4].i == host.engineIndex + word::workArea;
}
} // namespace

EngineHost::EngineHost() = default;

int EngineHost::prepare (double sampleRate, int channels)
{
    return prepare (EngineTables::getInstance(), sampleRate, channels);
}

int EngineHost::prepare (const EngineTables& store, double sampleRate, int channels)
{
    // Only the address is kept, and the chosen set is held by pointer too, so the store must
    // outlive this host.
    tables = &store;
    const auto& sets = store.sets;

    // Relies on the store holding at least one set, which its loader enforces. The strict
    // comparison below keeps the earlier set on a tie.
    const EngineTableSet* best = &sets.front();
    for (const auto& set : sets)
        if (std::abs (set.sampleRate - sampleRate) < std::abs (best->sampleRate - sampleRate))
            best = &set;

    tableSet = best;
    numChannels = std::clamp (channels, 1, 2);
    blockSize = best->blockSize;
    latencySamples = best->latencySamples;
    // With blocks of 32 the four I/O buffers take 128 words from 32768 on, so the six-word table
    // sits at 32896, the context at 32902 and the engine 512 words later at 33414.
    ioTableIndex = 4 * blockSize + 32768;
    contextIndex = 4 * blockSize + 32774;
    engineIndex = 4 * blockSize + 33286;
    return engineIndex;
}

void EngineHost::reset (float peakReduct, float gain, bool limit, bool power, int meter)
{
    if (tableSet == nullptr)
        return; // nothing to build from before prepare()

    const auto& set = *tableSet;
    const auto e = engineIndex;
    Image m = memory.data();

    // Wipes samples, filter memory and parameters together, so everything below has to be written
    // again on each reset.
    memory.fill (EngineWord { 0.0f });

    // In mono both input entries name the same buffer, while the outputs keep separate ones.
    const std::int32_t io[6] = { ioBase, numChannels == 2 ? ioBase + blockSize : ioBase,
                                 ioBase + 2 * blockSize, ioBase + 3 * blockSize,
                                 e + word::workArea, e + word::filterBankRecord };
    std::copy (io, io + 6, intsAt (m, ioTableIndex));

    // The pairs are a slot and a target relative to the engine index. The image stores absolute
    // word indices, hence the added e.
    const std::int32_t context[][2] = { { 0, 5850 }, { 22, 4164 }, { 23, 4388 }, { 24, 4500 }, { 130, 1636 }, { 132, 3652 } };
    for (const auto& [s, t] : context)
        intAt (m, contextIndex + s) = e + t;

    intAt (m, e + word::channelCount) = numChannels;
    intAt (m, e + word::channelCountCopy) = numChannels;
    intAt (m, e + word::sampleRate) = set.sampleRate;
    floatAt (m, e + word::gainPair) = 1.0f;
    floatAt (m, e + word::gainPair + 1) = 1.0f;
    intAt (m, e + word::processingFlag) = power ? 1 : 0;

    const std::int32_t pointers[][2] = { { 66, 96 }, { 67, 242 }, { 68, 1636 }, { 69, 274 }, { 71, 316 },
                                         { 72, 582 }, { 73, 848 }, { 74, 1370 }, { 75, 4592 }, { 76, 5722 },
                                         { 78, 3652 }, { 84, 1642 }, { 85, 1652 }, { 86, 2642 }, { 87, 2652 } };
    for (const auto& [s, t] : pointers)
        intAt (m, e + s) = e + t;

    const auto u = set.resamplerSetup[0][2].i;
    floatAt (m, e + word::oversamplingFloat) = (float) u;
    intAt (m, e + word::constant2948) = 2948;
    intAt (m, e + word::outputOffset) = (u - 1) * numChannels;

    std::copy (set.curveSetup, set.curveSetup + 3, m + e + word::curveRecord + 1);
    std::copy (set.parameterBank, set.parameterBank + EngineTableSet::bankWords, m + e + word::bank);
    std::copy (set.smoothingSetup, set.smoothingSetup + 4, m + e + word::smoothingRecord);
    intAt (m, e + word::smoothingRecord + 4) = -1;

    const std::int32_t records[4] = { word::resamplerRecord1, word::resamplerRecord2, word::resamplerRecord3, word::resamplerRecord4 };
    for (int k = 0; k < 4; ++k)
    {
        const auto r = e + records[k];
        const auto* abcd = set.resamplerSetup[k];
        auto ring = abcd[1].i;
        // The set gives ring lengths in words for two channels, so mono needs half. With
        // oversampling, the first two rings carry 4 extra words that are not halved: 68 becomes
        // (68 - 4) / 2 + 4 = 36, where a plain ring of 64 becomes 32.
        if (numChannels == 1)
            ring = k < 2 ? (u >= 2 ? (ring - 4) / 2 + 4 : ring / 2) : ring / 2;

        // Each ring begins directly behind its own record.
        intAt (m, r + ResamplerConfig::data_index) = r + ResamplerConfig::size;
        intAt (m, r + ResamplerConfig::position) = 0;
        intAt (m, r + ResamplerConfig::frame_length) = blockSize;
        intAt (m, r + ResamplerConfig::tap_count) = abcd[0].i;
        intAt (m, r + ResamplerConfig::ring_length) = ring;
        intAt (m, r + ResamplerConfig::factor) = abcd[2].i;
        // An offset of 0 stays 0 and is not turned into an index at the engine's start.
        intAt (m, r + ResamplerConfig::coefficient_index) = abcd[3].i != 0 ? e + abcd[3].i : 0;
        intAt (m, r + ResamplerConfig::channels_minus_one) = numChannels - 1;
    }

    std::copy (set.dataBlock, set.dataBlock + EngineTableSet::dataWords, m + e + word::dataBlock);

    // No knob position or switch state is -1, so the push below writes them all. With notStarted
    // set first, the values land in the bank itself and take effect without a ramp.
    cachedPeakPosition = cachedGainPosition = cachedLimit = cachedPower = cachedMeter = -1;
    notStarted = true;
    pushParameters (peakReduct, gain, limit, power, meter);
    std::copy (m + e + word::bank, m + e + word::bank + word::smoothedSlots, m + e + word::pendingBank);

    // Equal to blockSize means nothing is left to read. With blocks of 32, the first 31 samples
    // return silence and the 32nd completes a frame and returns its first output word.
    readPosition = blockSize;
    writePosition = 0;
    maxBlockSize = 0;
    heldGain = 0.0f;
}

void EngineHost::setParameters (float peakReduct, float gain, bool limit, bool power, int meter)
{
    pushParameters (peakReduct, gain, limit, power, meter);
}

void EngineHost::pushParameters (float peakReduct, float gain, bool limit, bool power, int meter)
{
    if (tableSet == nullptr)
        return;

    const auto& set = *tableSet;
    const auto e = engineIndex;
    Image m = memory.data();
    bool changed = false;

    // Slots below 32 are smoothed once the engine runs: the host proposes them in
    // the pending bank and the pipeline ramps P towards them.
    auto write = [&] (int s, EngineWord v)
    {
        // Slots from smoothedSlots up always go directly to the bank, as no ramp handles them.
        auto& target = m[e + (notStarted || s >= word::smoothedSlots ? word::bank : word::pendingBank) + s];
        if (! sameBits (target, v))
        {
            target = v;
            if (s < word::smoothedSlots)
                changed = true;
        }
    };
    auto writeFloat = [&] (int s, float v) { EngineWord w; w.f = v; write (s, w); };

    const int h = knobPosition (peakReduct);
    if (h != cachedPeakPosition)
    {
        const auto n = (std::size_t) set.numCoefficients;
        // Rows lie one after another, n words each: with n = 10, position 16384 starts at word
        // 163840. The slots were range-checked when the tables were loaded.
        const int* row = set.coefficientRows.data() + (std::size_t) h * n;
        for (std::size_t i = 0; i < n; ++i)
        {
            EngineWord w;
            w.i = row[i];
            write (set.coefficientSlots[i], w);
        }
        cachedPeakPosition = h;
    }

    const int g = knobPosition (gain);
    if (g != cachedGainPosition)
    {
        writeFloat (slot::gain, tables->gainCurve[g]);
        cachedGainPosition = g;
    }

    const int l = limit ? 1 : 0;
    if (l != cachedLimit)
    {
        write (slot::compLimitA, set.compLimitPairs[l][0]);
        write (slot::compLimitB, set.compLimitPairs[l][1]);
        cachedLimit = l;
    }

    const int p = power ? 1 : 0;
    if (p != cachedPower)
    {
        writeFloat (slot::dryWeight, power ? 0.0f : 1.0f);
        writeFloat (slot::wetWeight, power ? 1.0f : 0.0f);
        cachedPower = p;
    }

    if (meter != cachedMeter)
    {
        // Written past the write helper, so a meter change takes effect at once and does not count
        // as a new ramp target.
        intAt (m, bankIndex (e, slot::meterMode)) = std::clamp (meter, 0, 2);
        cachedMeter = meter;
    }

    // However many slots changed, the counter moves once per push. Before the first frame there is
    // no ramp to announce.
    if (changed && ! notStarted)
    {
        const auto counter = ++intAt (m, e + word::changeCounter);
        intAt (m, e + word::smoothingRecord + 7) = counter;
    }

    // Keeps both banks equal until the engine starts, so the first frame finds no difference to
    // ramp across.
    if (notStarted)
        std::copy (m + e + word::bank, m + e + word::bank + word::smoothedSlots, m + e + word::pendingBank);
}

void EngineHost::beginBlock (int numSamples)
{
    // Only the largest block is noted. The frame buffers are fixed and already
    // clear after reset() and clearBuffers(); clearing them when a host block
    // grows mid-stream would drop the partly gathered frame and the unread
    // output, a gap of up to one frame in the processed signal.
    maxBlockSize = std::max (maxBlockSize, numSamples);
}

void EngineHost::completeFrame() noexcept
{
    Image m = memory.data();
    const auto e = engineIndex;
    writePosition = 0;
    // Until reset() has built the image for the prepared geometry there is no
    // engine to run (its rings would have no length): the queue stays silent,
    // and still wraps so that the input never spills past its buffers.
    if (! imageBuilt (*this))
        return;

    notStarted = false;
    // The full chain runs while the power is on or the processed weight has
    // not yet faded to exactly zero (a NaN weight counts as not zero).
    auto updateFlag = [&]
    {
        intAt (m, e + word::processingFlag) = (cachedPower != 0 || ! (floatAt (m, bankIndex (e, slot::wetWeight)) == 0.0f)) ? 1 : 0;
    };
    // Evaluated before the run so that the pipeline sees the current power state, and again after
    // it because the run may have moved the processed weight to zero.
    updateFlag();
    reversed_pipeline ((std::uint32_t) e, (std::uint32_t) ioTableIndex, (std::uint32_t) contextIndex,
                       (std::uint32_t) blockSize, intsAt (m, 0));
    updateFlag();
    // The run changes the gain memory, so a held reduction has to be set again after each frame.
    if (heldGain > 0.0f)
        hold_reduction (m, e, heldGain, heldSlowGain);
    readPosition = 0;
}

// Empties only the sample queue: a partly gathered frame and unread output are dropped, while
// filter memory, parameters and a held reduction remain.
void EngineHost::clearBuffers()
{
    std::fill (memory.begin() + ioBase, memory.begin() + ioBase + 4 * blockSize, EngineWord { 0.0f });
    readPosition = blockSize;
    writePosition = 0;
    maxBlockSize = 0;
}

float EngineHost::getGain() const noexcept
{
    return memory[(std::size_t) (engineIndex + word::gainPair)].f;
}

float EngineHost::getSlowGain() const noexcept
{
    return imageBuilt (*this) ? slow_cell_gain (memory.data(), engineIndex) : 1.0f;
}

void EngineHost::holdReduction (float gain, float slowGain) noexcept
{
    // The negated comparisons also reject NaN. A gain of 0 must not get through, since heldGain =
    // 0 means that nothing is held.
    if (! imageBuilt (*this) || ! (gain > 0.0f) || ! (slowGain > 0.0f))
        return;
    heldGain = std::min (gain, 1.0f);
    heldSlowGain = std::min (slowGain, 1.0f);
    hold_reduction (memory.data(), engineIndex, heldGain, heldSlowGain);
}

// Sets the needle once; unlike a held reduction it is not repeated after later frames.
void EngineHost::holdNeedle (float position) noexcept
{
    if (imageBuilt (*this))
        hold_needle (memory.data(), engineIndex, position);
}

float EngineHost::getNeedlePosition() const
{
    const float needle = memory[(std::size_t) (engineIndex + word::needle)].f;
    return needle >= 0.0f ? std::min (needle, 1.0f) : 0.0f; // NaN reads as 0
}
