#pragma once

#include "engine/EngineWords.h"

#include <cstdint>
#include <initializer_list>

// The block routine of the "Original Match" engine: one call processes one frame
// of blockSize samples per channel from in0/in1 into out0/out1, inside the image.
void reversed_pipeline (std::uint32_t engineIndex, std::uint32_t ioTableIndex, std::uint32_t contextIndex,
                        std::uint32_t blockSize, std::int32_t* memory);

namespace engine
{
// Sees every routine call of a pipeline block, with the word indices and counts
// it is given, before the call runs. Used to check the stage order.
class PipelineObserver
{
public:
    virtual ~PipelineObserver() = default;
    virtual void stage (const char* routine, std::initializer_list<std::int64_t> arguments) = 0;
};

// reversed_pipeline with an observer (nullptr: none).
void run_pipeline (Image memory, std::int32_t e, std::int32_t ioTable, std::int32_t context,
                   std::int32_t blockSize, PipelineObserver* observer);
} // namespace engine
