/*
 * Supplies a heap-held engine image with indexed access to its words, and helpers to fill ranges
 * and read them back. Tests build two images from equal seeds, run different code on them and
 * compare the words.
 */
#pragma once

#include "engine/EngineWords.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace engine::test
{
inline std::uint32_t bitsOf (float x)
{
    // Copying the bytes avoids reading a float through an integer pointer, which the language does
    // not allow.
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

// A zeroed engine image on the heap with word helpers for fixtures.
struct TestImage
{
    // The unique_ptr makes a fixture movable but not copyable; build a twin from the same seeds
    // instead.
    std::unique_ptr<EngineMemory> words = std::make_unique<EngineMemory>();

    Image image() { return words->data(); }
    float& f (std::int32_t index) { return (*words)[static_cast<std::size_t> (index)].f; }
    std::int32_t& i (std::int32_t index) { return (*words)[static_cast<std::size_t> (index)].i; }

    void put (std::int32_t index, const std::vector<float>& values)
    {
        for (std::size_t k = 0; k < values.size(); ++k)
            f (index + static_cast<std::int32_t> (k)) = values[k];
    }

    std::vector<float> get (std::int32_t index, std::int32_t count)
    {
        std::vector<float> out;
        for (std::int32_t k = 0; k < count; ++k)
            out.push_back (f (index + k));
        return out;
    }

    // Deterministic values in [-scale, scale).
    void randomise (std::int32_t index, std::int32_t count, unsigned seed, float scale = 1.0f)
    {
        // The generator is fresh on every call, so the values depend on the arguments and not on
        // earlier calls.
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-scale, scale);
        for (std::int32_t k = 0; k < count; ++k)
            f (index + k) = dist (rng);
    }

    std::vector<std::uint32_t> bits (std::int32_t index, std::int32_t count)
    {
        std::vector<std::uint32_t> out;
        for (std::int32_t k = 0; k < count; ++k)
            out.push_back (bitsOf (f (index + k)));
        return out;
    }
};

} // namespace engine::test
