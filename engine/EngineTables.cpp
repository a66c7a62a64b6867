#include "engine/EngineTables.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

#if QX_HAS_ASSETS
 #include "BinaryData.h"
#endif

namespace
{
const char* const invalidMessage = "Invalid QX-5T numerical tables";
const char* const truncatedMessage = "Truncated QX-5T numerical tables";
const char* const unexpectedMessage = "Unexpected QX-5T numerical table data";

std::atomic<int> embeddedLoads { 0 };

// Reads little-endian 32-bit words from the inflated content.
class WordReader
{
public:
    WordReader (const juce::MemoryBlock& block, std::size_t start)
        : bytes (static_cast<const unsigned char*> (block.getData())), size (block.getSize()), cursor (start) {}

    std::uint32_t next()
    {
        if (size - cursor < 4)
            throw std::runtime_error (truncatedMessage);
        const auto* b = bytes + cursor;
        cursor += 4;
        return (std::uint32_t) b[0] | ((std::uint32_t) b[1] << 8) | ((std::uint32_t) b[2] << 16) | ((std::uint32_t) b[3] << 24);
    }

    void fill (EngineWord* words, std::size_t count)
    {
        for (std::size_t k = 0; k < count; ++k)
            words[k].i = (std::int32_t) next();
    }

    void fill (int* words, std::size_t count)
    {
        for (std::size_t k = 0; k < count; ++k)
            words[k] = (int) (std::int32_t) next();
    }

    // Float words are copied bit for bit, never converted.
    void fill (float* words, std::size_t count)
    {
        for (std::size_t k = 0; k < count; ++k)
        {
            const auto bits = next();
            std::memcpy (words + k, &bits, sizeof (float));
        }
    }

    std::size_t wordsLeft() const noexcept { return (size - cursor) / 4; }
    bool atEnd() const noexcept { return cursor == size; }

private:
    const unsigned char* bytes;
    std::size_t size, cursor;
};

// Words of one set before its coefficient slots and rows.
constexpr std::size_t fixedSetWords = 4 + EngineTableSet::bankWords + 3 + 4 + 16 + EngineTableSet::dataWords + 4;

void readSet (WordReader& reader, EngineTableSet& set)
{
    set.sampleRate = (std::int32_t) reader.next();
    set.blockSize = (std::int32_t) reader.next();
    set.latencySamples = (std::int32_t) reader.next();
    set.numCoefficients = (std::int32_t) reader.next();
    reader.fill (set.parameterBank, EngineTableSet::bankWords);
    reader.fill (set.curveSetup, 3);
    reader.fill (set.smoothingSetup, 4);
    reader.fill (&set.resamplerSetup[0][0], 16);
    reader.fill (set.dataBlock, EngineTableSet::dataWords);
    reader.fill (&set.compLimitPairs[0][0], 4);

    // The engine image has room for frames of 32 or 64 samples only, and the
    // knob slots index the parameter bank: a set outside that would write past
    // the image instead of failing here.
    const auto factor = set.resamplerSetup[0][2].i;
    if ((set.blockSize != 32 && set.blockSize != 64) || (factor != 1 && factor != 2 && factor != 4)
        || set.numCoefficients < 0)
        throw std::runtime_error (invalidMessage);

    const auto n = (std::size_t) set.numCoefficients;
    if (n * (1 + (std::size_t) EngineTableSet::knobPositions) > reader.wordsLeft())
        throw std::runtime_error (truncatedMessage);

    set.coefficientSlots.resize (n);
    reader.fill (set.coefficientSlots.data(), n);
    for (auto s : set.coefficientSlots)
        if (s < 0 || s >= EngineTableSet::bankWords)
            throw std::runtime_error (invalidMessage);

    set.coefficientRows.resize (n * EngineTableSet::knobPositions);
    reader.fill (set.coefficientRows.data(), set.coefficientRows.size());
}
} // namespace

const EngineTables& EngineTables::getInstance()
{
    // A constructor that throws leaves the static uninitialised; the next call
    // tries again.
    static const EngineTables instance;
    return instance;
}

EngineTables::EngineTables()
{
#if QX_HAS_ASSETS
    embeddedLoads.fetch_add (1);
    load (BinaryData::engine_tables_bin_gz, (std::size_t) BinaryData::engine_tables_bin_gzSize);
#else
    throw std::runtime_error (invalidMessage);
#endif
}

EngineTables::EngineTables (const void* gzipData, std::size_t gzipSize)
{
    load (gzipData, gzipSize);
}

int EngineTables::embeddedLoadCount() noexcept
{
    return embeddedLoads.load();
}

void EngineTables::load (const void* gzipData, std::size_t gzipSize)
{
    juce::MemoryBlock content;
    {
        juce::MemoryInputStream compressed (gzipData, gzipSize, false);
        juce::GZIPDecompressorInputStream inflater (&compressed, false, juce::GZIPDecompressorInputStream::gzipFormat);
        inflater.readIntoMemoryBlock (content);
    }

    if (content.getSize() < 12 || std::memcmp (content.getData(), "QX5TDSP2", 8) != 0)
        throw std::runtime_error (invalidMessage);

    WordReader reader (content, 8);
    const auto count = reader.next();
    reader.fill (gainCurve, gainCurveSize);

    // prepare() picks among the sets and needs at least one; a count larger than
    // the content could hold is a cut block, not a reason to allocate.
    if (count == 0)
        throw std::runtime_error (invalidMessage);
    if (count > reader.wordsLeft() / fixedSetWords)
        throw std::runtime_error (truncatedMessage);

    sets.resize (count);
    for (auto& set : sets)
        readSet (reader, set);

    if (! reader.atEnd())
        throw std::runtime_error (unexpectedMessage);
}
