#pragma once

// Private to ModelCore.cpp, whose rounding mode (toward zero) these inline
// routines run under: the model core's carried state and its detector chain.

#include "engine/EngineWords.h"
#include "engine/FilterSection.h"

#include <cfloat>
#include <cmath>

namespace engine
{
namespace
{
// Offsets from E of the state words; two lanes each (lane 0 first).
namespace state
{
constexpr std::int32_t section1S0 = 6;
constexpr std::int32_t section1S1 = 8;
constexpr std::int32_t section2 = 10;
constexpr std::int32_t section3 = 12; // z1 at +0, z2 at +2
constexpr std::int32_t section4 = 16;
constexpr std::int32_t section5 = 20;
constexpr std::int32_t section6 = 24;
constexpr std::int32_t cells = word::modelCells;
constexpr std::int32_t lights = word::lightStores;
constexpr std::int32_t gainA = word::gainPair;
constexpr std::int32_t gainB = word::gainPair + 1;
constexpr std::int32_t lastMain = word::modelStateTail; // E+35, E+36
} // namespace state

inline bool isFinite (float x) noexcept { return std::fabs (x) <= FLT_MAX; }
inline float finiteOrZero (float x) noexcept { return isFinite (x) ? x : 0.0f; }

// The words E+6 .. E+36 that the model carries, held locally during a call:
// s[n] is word E+n. E+34 (the needle) lies in the range but is not the model's.
struct ModelState
{
    static constexpr std::int32_t first = 6;
    static constexpr std::int32_t count = 31;
    float words[count];

    float& operator[] (std::int32_t n) noexcept { return words[n - first]; }

    void load (const float* block) noexcept
    {
        for (std::int32_t i = 0; i < count; ++i)
            words[i] = block[first + i];
    }

    void store (float* block) const noexcept
    {
        for (std::int32_t i = 0; i < count; ++i)
            if (first + i != word::needle)
                block[first + i] = words[i];
    }

    bool filtersAndCellsFinite() noexcept
    {
        bool finite = true;
        for (std::int32_t n = first; n <= state::gainB; ++n)
            finite = finite && (n == word::needle || isFinite ((*this)[n]));
        return finite;
    }

    // Back to the state a reset leaves: quiet filters and cells, no gain reduction.
    void restart() noexcept
    {
        for (std::int32_t n = first; n < word::gainPair; ++n)
            (*this)[n] = 0.0f;
        (*this)[state::gainA] = 1.0f;
        (*this)[state::gainB] = 1.0f;
    }
};

// Transposed second-order section: coefficients (b0, b1, a1, b2, a2) by slot.
struct Biquad
{
    std::int32_t b0, b1, a1, b2, a2;
};

constexpr Biquad section3 { 38, 39, 40, 41, 42 };
constexpr Biquad section4 { 45, 46, 47, 49, 50 };
constexpr Biquad section5 { 48, 51, 52, 53, 54 };
constexpr Biquad section6 { 60, 61, 62, 63, 64 };

inline float biquad (const float* P, Biquad q, float x, float& z1, float& z2) noexcept
{
    const float y = (P[q.b0] * x) + z1;
    z1 = ((P[q.b1] * x) + z2) - (P[q.a1] * y);
    z2 = (P[q.b2] * x) - (P[q.a2] * y);
    return y;
}

inline float clampTo (float v, float upper, float lower) noexcept
{
    return v > upper ? upper : (v < lower ? lower : v);
}

// Section 1 is the engine's rotation-form section with its record at P[25..31].
inline float section1 (const float* P, float e, float& s0, float& s1) noexcept
{
    SectionLane lane { P[25], P[26], P[27], P[28], P[29], P[30], P[31], s0, s1 };
    const float y = lane.step (e);
    s0 = lane.s0;
    s1 = lane.s1;
    return y;
}

// The detector chain of lane c from its input e to the rectified value q.
inline float detect (const float* P, ModelState& s, int c, float e) noexcept
{
    const float y1 = clampTo (section1 (P, e, s[state::section1S0 + c], s[state::section1S1 + c]), P[34], P[35]);

    float& z = s[state::section2 + c];
    const float b = P[32] * z;
    z = (y1 * P[32]) + b;
    const float y2 = (P[37] * z) + (P[36] * (b - (y1 * P[33])));

    const float y3 = clampTo (biquad (P, section3, y2, s[state::section3 + c], s[state::section3 + 2 + c]), P[43], P[44]);
    const float y4 = biquad (P, section4, y3, s[state::section4 + c], s[state::section4 + 2 + c]);
    const float y5 = biquad (P, section5, y4, s[state::section5 + c], s[state::section5 + 2 + c]);

    // Odd rectifier: quadratic above the threshold, linear from P[58], sign kept.
    const float a5 = std::fabs (y5);
    float d5 = a5 - P[55];
    d5 = d5 > P[56] ? d5 : P[56];
    const float linear5 = a5 + P[59];
    const float quadratic5 = d5 * (P[57] * d5);
    const float h = std::copysign ((a5 - P[58]) > 0.0f ? linear5 : quadratic5, y5);

    const float y6 = biquad (P, section6, h, s[state::section6 + c], s[state::section6 + 2 + c]);

    const float a6 = std::fabs (y6);
    float d6 = a6 - P[65];
    d6 = d6 > P[66] ? d6 : P[66];
    const float linear6 = P[69] + a6;
    const float quadratic6 = d6 * (P[67] * d6);
    return (a6 - P[68]) > 0.0f ? linear6 : quadratic6;
}
} // namespace
} // namespace engine
