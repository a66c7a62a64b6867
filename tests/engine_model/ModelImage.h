#pragma once

#include "engine/EngineWords.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace engine::test
{
// The engine block of a 32-sample set, as the host places it.
constexpr std::int32_t E = 33414;

// Stream positions of the pipeline's layout.
constexpr std::int32_t mainAt = E + word::mainStream;
constexpr std::int32_t sideAt = E + word::sideChain;
constexpr std::int32_t controlAt = E + word::controlBuffer;
// Separate output buffers in the scratch area, away from everything else.
constexpr std::int32_t outAt = 1000;
constexpr std::int32_t separateControlAt = 3000;

constexpr std::int32_t gridRows = 201; // lower rows 0..99, upper rows 0..100
constexpr std::int32_t gridRowLength = 10;

inline std::uint32_t bitsOf (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

inline float floatOf (std::uint32_t b)
{
    float x;
    std::memcpy (&x, &b, sizeof x);
    return x;
}

inline float nextUp (float x) { return std::nextafter (x, INFINITY); }

// A zeroed image on the heap with the notation of the engine: w(n) is word E+n,
// P(s) bank slot s, dP(s) its increment, at(i) the word at absolute index i.
struct ModelImage
{
    std::unique_ptr<EngineMemory> words = std::make_unique<EngineMemory>();

    Image image() { return words->data(); }
    float& at (std::int32_t index) { return (*words)[static_cast<std::size_t> (index)].f; }
    std::int32_t& intAt (std::int32_t index) { return (*words)[static_cast<std::size_t> (index)].i; }
    float& w (std::int32_t n) { return at (E + n); }
    float& P (std::int32_t s) { return at (E + word::bank + s); }
    float& dP (std::int32_t s) { return at (E + word::increments + s); }

    void put (std::int32_t index, const std::vector<float>& values)
    {
        for (std::size_t k = 0; k < values.size(); ++k)
            at (index + static_cast<std::int32_t> (k)) = values[k];
    }

    std::vector<std::uint32_t> bits (std::int32_t index, std::int32_t count)
    {
        std::vector<std::uint32_t> out;
        for (std::int32_t k = 0; k < count; ++k)
            out.push_back (static_cast<std::uint32_t> (intAt (index + k)));
        return out;
    }

    // Row r of the contiguous grid: lower row r for r < 100, upper row r - 100 after.
    float* gridRow (std::int32_t r) { return &at (E + word::modelGrids + r * gridRowLength); }
};

// The model core's pointer words, and a model that passes its detector input
// straight to the light stores: every section, clamp and rectifier is an
// identity, the cells neither charge nor discharge, both gains rest at 1.0 and
// the grid's polynomial is the constant 1. Tests change what they look at.
inline std::unique_ptr<ModelImage> makeTransparentModel()
{
    auto m = std::make_unique<ModelImage>();
    m->intAt (E + word::bankPointer) = E + word::bank;
    m->intAt (E + word::incrementsPointer) = E + word::increments;
    const std::int32_t grids[] = { 1642, 1652, 2642, 2652 };
    for (int k = 0; k < 4; ++k)
        m->intAt (E + word::gridPointers + k) = E + grids[k];
    for (std::int32_t r = 0; r < gridRows; ++r)
        m->gridRow (r)[9] = 1.0f;

    auto& P = *m;
    P.w (word::gainPair) = 1.0f;
    P.w (word::gainPair + 1) = 1.0f;

    P.P (21) = 1.0f; // model product weight
    P.P (22) = 0.0f; // raw side-chain weight
    P.P (23) = 1.0f; // output gain
    P.P (24) = 1.0f; // detector input gain
    // Section 1: (cos_a, sin_a, tap_v) = (0, -1, 1) outputs its input.
    P.P (26) = -1.0f;
    P.P (27) = 1.0f;
    P.P (33) = -1.0f; // section 2: y2 = 0 - (y1 * -1)
    P.P (36) = 1.0f;
    P.P (34) = 1e30f;
    P.P (35) = -1e30f;
    P.P (38) = 1.0f; // sections 3, 4, 5 and 6: b0 = 1
    P.P (45) = 1.0f;
    P.P (48) = 1.0f;
    P.P (60) = 1.0f;
    P.P (43) = 1e30f;
    P.P (44) = -1e30f;
    P.P (58) = -1.0f; // both rectifiers on their linear branch with offset 0
    P.P (68) = -1.0f;
    P.P (70) = 1.0f;
    P.P (72) = 1.0f; // resistance 1 + 0 * light
    P.P (74) = 2.0f;
    P.P (75) = 1.0f;
    P.P (76) = 1e30f; // knee point out of reach
    P.P (78) = 2.0f;  // lower grid part
    P.intAt (E + word::bank + 79) = gridRowLength;
    P.P (80) = 1.0f;
    P.P (81) = 1.0f;
    P.P (92) = 1.0f;
    P.P (96) = 1.0f;
    P.P (102) = 1.0f; // P[93] = 1
    P.P (103) = 1.0f; // P[97] = 1
    return m;
}

// A model with working filters, cells and a sloped grid, driven by two sine
// waves: every path of the model core moves, and the gain falls well below 1.
inline std::unique_ptr<ModelImage> makeLivelyModel (std::int32_t frames, bool stereo)
{
    auto m = makeTransparentModel();
    auto& x = *m;
    const std::vector<std::pair<std::int32_t, float>> slots {
        { 18, 0.5f }, { 19, 0.8f }, { 20, 0.02f }, { 98, 0.05f }, { 99, 0.1f }, { 100, 0.5f },
        { 101, 0.1f }, { 102, 0.9f }, { 103, 0.96f },
        { 21, 1.0f }, { 22, 0.03f }, { 23, 0.9f }, { 24, 2.0f },
        { 25, 0.9539392f }, { 26, 0.3f }, { 27, 0.2f }, { 28, 0.8660254f }, { 29, 0.5f }, { 30, 0.5f }, { 31, 0.3f },
        { 32, 0.5f }, { 33, 0.25f }, { 36, 0.6f }, { 37, 0.4f }, { 34, 0.8f }, { 35, -0.8f },
        { 38, 0.2f }, { 39, 0.3f }, { 40, -0.5f }, { 41, 0.1f }, { 42, 0.2f }, { 43, 1.0f }, { 44, -1.0f },
        { 45, 0.5f }, { 46, 0.2f }, { 47, -0.3f }, { 49, 0.1f }, { 50, 0.1f },
        { 48, 0.7f }, { 51, 0.1f }, { 52, -0.2f }, { 53, 0.05f }, { 54, 0.05f },
        { 55, 0.1f }, { 56, 0.0f }, { 57, 0.25f }, { 58, 0.5f }, { 59, -0.3f },
        { 60, 1.5f }, { 61, 0.2f }, { 62, -0.1f }, { 63, 0.0f }, { 64, 0.05f },
        { 65, 0.0f }, { 66, 0.0f }, { 67, 0.80645162f }, { 68, 0.62f }, { 69, -0.31f },
        { 70, 5.0f }, { 71, 20.0f }, { 72, 1.0f }, { 73, 0.9f }, { 75, 1.0f }, { 76, 0.5f },
        { 77, 0.1f }, { 78, 0.9f }, { 82, 125.0f }, { 83, 0.1f }, { 84, 995.0f }, { 85, 0.9f },
        { 86, 1.0f }, { 87, 1.0f }, { 88, 0.0248f }, { 89, 0.0083f }, { 90, 1.1e-4f }, { 91, 7.1e-6f },
    };
    for (auto [s, v] : slots)
        x.P (s) = v;
    x.dP (18) = 1e-3f;
    x.dP (19) = -5e-4f;
    x.dP (24) = 1e-3f;
    x.dP (26) = 1e-4f;

    for (std::int32_t r = 0; r < gridRows; ++r)
        for (int j = 0; j < 9; ++j)
            x.gridRow (r)[j] = -0.02f * static_cast<float> (j + 1) * (1.0f + 0.01f * static_cast<float> (r)) / 9.0f;

    for (std::int32_t k = 0; k < frames; ++k)
    {
        const auto t = static_cast<float> (k);
        if (stereo)
        {
            x.at (mainAt + 2 * k) = 0.9f * std::sin (0.05f * t);
            x.at (mainAt + 2 * k + 1) = 0.7f * std::sin (0.031f * t + 1.0f);
        }
        else
        {
            x.at (mainAt + k) = 0.9f * std::sin (0.05f * t);
        }
        x.at (sideAt + 2 * k) = 0.8f * std::sin (0.05f * t + 0.2f);
        x.at (sideAt + 2 * k + 1) = 0.6f * std::cos (0.04f * t);
    }
    return m;
}
} // namespace engine::test
