#pragma once

// The fixture table block as a table store of its own, so that tests whose
// expectations rest on its pass-through values hold whatever block the module
// embeds.
#include "engine/EngineTables.h"
#include "tools/tablefixture/FixtureTables.h"

#include <juce_core/juce_core.h>

inline juce::MemoryBlock gzipContent (const std::vector<unsigned char>& content)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream zipper (out, 1, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        zipper.write (content.data(), content.size());
    }
    return out.getMemoryBlock();
}

inline const EngineTables& fixtureStore()
{
    static const EngineTables store = []
    {
        const auto block = gzipContent (tablefixture::buildContent());
        return EngineTables (block.getData(), block.getSize());
    }();
    return store;
}
