#include "engine/ModelCore.h"

#include "engine/FilterSection.h"

#include <cfenv>
#include <cmath>

// This file is compiled with -frounding-math: every operation below runs with
// rounding toward zero, so the compiler must neither fold nor move floating-point
// work across the mode switch in model_core.

namespace engine
{
namespace
{
constexpr std::int32_t framesPerStep = 4;
constexpr std::int32_t firstRampedSlot = 18;
constexpr std::int32_t lastRampedSlot = 31;
constexpr std::int32_t slotsRead = 104; // P[0..103]
constexpr std::int32_t gridTerms = 10;  // degree-9 polynomial

// State words, offsets from E; two lanes each (lane 0 first).
namespace state
{
constexpr std::int32_t section1S0 = 6;
constexpr std::int32_t section1S1 = 8;
constexpr std::int32_t section2 = 10;
constexpr std::int32_t section3 = 12; // z1 at +0, z2 at +2
constexpr std::int32_t section4 = 16;
constexpr std::int32_t section5 = 20;
constexpr std::int32_t section6 = 24;
constexpr std::int32_t cells = 28;
constexpr std::int32_t lights = 30;
} // namespace state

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

// Gain division N / R refined three times toward the constant P[74].
inline float refinedGain (const float* P, float numerator, float resistance) noexcept
{
    const float r = 1.0f / resistance;
    const float p1 = r * resistance;
    const float f1 = P[74] - p1;
    const float p2 = f1 * p1;
    const float f2 = P[74] - p2;
    const float p3 = f2 * p2;
    const float f3 = P[74] - p3;
    return f3 * (f2 * (f1 * (r * numerator)));
}

// Four lanes of single-precision words: each operation rounds every lane exactly
// as the scalar operation would, so the lanes only save instructions. Used for
// the four knees and the four polynomial evaluations of a frame.
typedef float Float4 __attribute__ ((vector_size (16)));
typedef std::int32_t Int4 __attribute__ ((vector_size (16)));

inline Float4 broadcast (float x) noexcept { return Float4 { x, x, x, x }; }

// Lanes of `ifTrue` where the mask is set, else of `otherwise`: a select, not a
// jump that audio crossing the knee point would keep mispredicting.
inline Float4 choose (Int4 mask, Float4 ifTrue, Float4 otherwise) noexcept
{
    return reinterpret_cast<Float4> ((reinterpret_cast<Int4> (ifTrue) & mask)
                                     | (reinterpret_cast<Int4> (otherwise) & ~mask));
}

// Horner's scheme, word j of the row the coefficient of w^(9 - j).
inline Float4 polynomial (const float (&C)[gridTerms], Float4 w) noexcept
{
    Float4 q = broadcast (C[0]);
    for (int j = 1; j < gridTerms; ++j)
        q = (q * w) + broadcast (C[j]);
    return q;
}

// One pointer pair of the coefficient grid, with the largest row whose reads
// (and those of the next row through p1) stay inside the grid region.
struct GridPart
{
    std::int32_t p0, p1;
    std::int32_t lastRow;
    float maxPosition;
};

GridPart gridPart (Image memory, std::int32_t engine, std::int32_t pointerWord, std::int32_t rowLength) noexcept
{
    GridPart part;
    part.p0 = intAt (memory, engine + pointerWord);
    part.p1 = intAt (memory, engine + pointerWord + 1);
    const std::int32_t highest = part.p0 > part.p1 ? part.p0 : part.p1;
    const std::int32_t room = engine + word::curve - gridTerms - highest;
    part.lastRow = (rowLength > 0 && room > 0) ? room / rowLength : 0;
    part.maxPosition = static_cast<float> (part.lastRow + 1);
    return part;
}

struct Lanes
{
    float s0[2], s1[2], z[2];
    float z31[2], z32[2], z41[2], z42[2], z51[2], z52[2], z61[2], z62[2];
    float cell[2], light[2];
    float gainA, gainB;
    float previousMain[2];

    void load (const float* w) noexcept
    {
        for (int c = 0; c < 2; ++c)
        {
            s0[c] = w[state::section1S0 + c];
            s1[c] = w[state::section1S1 + c];
            z[c] = w[state::section2 + c];
            z31[c] = w[state::section3 + c];
            z32[c] = w[state::section3 + 2 + c];
            z41[c] = w[state::section4 + c];
            z42[c] = w[state::section4 + 2 + c];
            z51[c] = w[state::section5 + c];
            z52[c] = w[state::section5 + 2 + c];
            z61[c] = w[state::section6 + c];
            z62[c] = w[state::section6 + 2 + c];
            cell[c] = w[state::cells + c];
            light[c] = w[state::lights + c];
            previousMain[c] = w[word::modelStateTail + c];
        }
        gainA = w[word::gainPair];
        gainB = w[word::gainPair + 1];
    }

    void store (float* w) const noexcept
    {
        for (int c = 0; c < 2; ++c)
        {
            w[state::section1S0 + c] = s0[c];
            w[state::section1S1 + c] = s1[c];
            w[state::section2 + c] = z[c];
            w[state::section3 + c] = z31[c];
            w[state::section3 + 2 + c] = z32[c];
            w[state::section4 + c] = z41[c];
            w[state::section4 + 2 + c] = z42[c];
            w[state::section5 + c] = z51[c];
            w[state::section5 + 2 + c] = z52[c];
            w[state::section6 + c] = z61[c];
            w[state::section6 + 2 + c] = z62[c];
            w[state::cells + c] = cell[c];
            w[state::lights + c] = light[c];
            w[word::modelStateTail + c] = previousMain[c];
        }
        w[word::gainPair] = gainA;
        w[word::gainPair + 1] = gainB;
    }
};

// The detector chain of one lane from its input e to the rectified value q.
inline float detect (const float* P, Lanes& l, int c, float e) noexcept
{
    const float y1 = clampTo (section1 (P, e, l.s0[c], l.s1[c]), P[34], P[35]);

    const float b = P[32] * l.z[c];
    l.z[c] = (y1 * P[32]) + b;
    const float y2 = (P[37] * l.z[c]) + (P[36] * (b - (y1 * P[33])));

    const float y3 = clampTo (biquad (P, section3, y2, l.z31[c], l.z32[c]), P[43], P[44]);
    const float y4 = biquad (P, section4, y3, l.z41[c], l.z42[c]);
    const float y5 = biquad (P, section5, y4, l.z51[c], l.z52[c]);

    // Odd rectifier: quadratic above the threshold, linear from P[58], sign kept.
    const float a5 = std::fabs (y5);
    float d5 = a5 - P[55];
    d5 = d5 > P[56] ? d5 : P[56];
    const float linear5 = a5 + P[59];
    const float quadratic5 = d5 * (P[57] * d5);
    const float h = std::copysign ((a5 - P[58]) > 0.0f ? linear5 : quadratic5, y5);

    const float y6 = biquad (P, section6, h, l.z61[c], l.z62[c]);

    const float a6 = std::fabs (y6);
    float d6 = a6 - P[65];
    d6 = d6 > P[66] ? d6 : P[66];
    const float linear6 = P[69] + a6;
    const float quadratic6 = d6 * (P[67] * d6);
    return (a6 - P[68]) > 0.0f ? linear6 : quadratic6;
}

[[gnu::noinline]] void runModel (Image memory,
                                 std::int32_t engine,
                                 std::int32_t main,
                                 std::int32_t side,
                                 std::int32_t out,
                                 std::int32_t control,
                                 bool stereo,
                                 std::int32_t steps)
{
    float* bank = floatsAt (memory, intAt (memory, engine + word::bankPointer));
    const float* increments = floatsAt (memory, intAt (memory, engine + word::incrementsPointer));

    float P[slotsRead];
    for (int s = 0; s < slotsRead; ++s)
        P[s] = bank[s];
    const std::int32_t rowLength = intAt (memory, engine + word::bank + 79);

    const GridPart lower = gridPart (memory, engine, word::gridPointers, rowLength);
    const GridPart upper = gridPart (memory, engine, word::gridPointers + 2, rowLength);

    float* const block = floatsAt (memory, engine);
    Lanes l;
    l.load (block);

    const float* mainIn = floatsAt (memory, main);
    const float* sideIn = floatsAt (memory, side);
    float* audioOut = floatsAt (memory, out);
    float* controlOut = floatsAt (memory, control);

    for (std::int32_t step = 0; step < steps; ++step)
    {
        const float t = P[19] * P[18];
        P[93] = (t * P[100]) + P[102];
        P[97] = (t * P[101]) + P[103];
        P[95] = ((P[19] * P[99]) + P[20]) + (t * P[98]);

        for (std::int32_t k = step * framesPerStep; k < (step + 1) * framesPerStep; ++k)
        {
            const float gA = l.gainA, gB = l.gainB;

            // Read this frame's inputs before any of its outputs is written, so
            // that out may sit on main frame k - 1 and control on consumed side words.
            const float m[2] = { l.previousMain[0], l.previousMain[1] };
            if (stereo)
            {
                l.previousMain[0] = mainIn[2 * k];
                l.previousMain[1] = mainIn[2 * k + 1];
            }
            else
            {
                l.previousMain[0] = l.previousMain[1] = mainIn[k];
            }
            const float s[2] = { sideIn[2 * k], sideIn[2 * k + 1] };

            controlOut[k] = gA;
            controlOut[k + 1] = gB;

            const float kA = gA * P[75];
            const float kB = P[75] * gB;
            // Knees of (main lane 0, main lane 1, side lane 0, side lane 1): gain A's
            // slope up to the knee point, gain B's for the excess above it.
            const Float4 v { m[0], m[1], s[0], s[1] };
            const Float4 excess = v - broadcast (P[76]);
            const Float4 above = (excess * broadcast (kB)) + broadcast (kA * P[76]);
            const Float4 below = broadcast (kA) * v;
            const Float4 knees = choose (excess > broadcast (0.0f), above, below);

            // Polynomial coefficients for this gain, shared by both lanes.
            const float g = P[77] > gA ? P[77] : gA;
            const bool useLower = P[78] > g;
            const GridPart& part = useLower ? lower : upper;
            float u = (g - (useLower ? P[83] : P[85])) * (useLower ? P[82] : P[84]);
            if (! (u >= 0.0f))
                u = 0.0f;
            if (u > part.maxPosition)
                u = part.maxPosition;
            std::int32_t row = static_cast<std::int32_t> (u);
            if (row > part.lastRow)
                row = part.lastRow;
            const float f = u - static_cast<float> (row);
            const float fBelow = P[80] - f;
            const float* r0 = floatsAt (memory, part.p0 + row * rowLength);
            const float* r1 = floatsAt (memory, part.p1 + row * rowLength);
            float C[gridTerms];
            for (int j = 0; j < gridTerms; ++j)
                C[j] = (f * r1[j]) + (fBelow * r0[j]);

            // Q(d * d) for the audio of both lanes, Q(a * a) for their detectors.
            const Float4 swapped { knees[2], knees[3], knees[0], knees[1] };
            const Float4 q4 = polynomial (C, swapped * swapped);
            const Float4 products = ((q4 * knees) * broadcast (P[81])) * Float4 { P[23], P[23], P[21], P[21] };

            float y[2], q[2];
            for (int c = 0; c < 2; ++c)
            {
                y[c] = products[c];
                const float e = ((P[22] * s[c]) + products[2 + c]) * P[24];
                q[c] = detect (P, l, c, e);
            }

            if (stereo)
            {
                audioOut[2 * k] = y[0];
                audioOut[2 * k + 1] = y[1];
            }
            else
            {
                audioOut[k] = y[0];
                audioOut[k + 1] = y[1];
            }

            // Both cells see the louder lane; the light they absorb leaves both stores.
            const float drive = q[1] > q[0] ? q[1] : q[0];
            const float wA = (drive * P[70]) + l.light[0];
            const float wB = (drive * P[70]) + l.light[1];
            const float dA = (wA * ((P[86] - l.cell[0]) * P[88])) - (P[90] * l.cell[0]);
            const float dB = (wB * ((P[87] - l.cell[1]) * P[89])) - (P[91] * l.cell[1]);
            l.cell[0] = dA + l.cell[0];
            l.cell[1] = dB + l.cell[1];
            const float absorbed = dB + dA;
            const float xA = wA - absorbed;
            const float xB = wB - absorbed;
            l.light[0] = P[73] * xA;
            l.light[1] = P[73] * xB;

            l.gainA = refinedGain (P, P[96], ((P[72] + (P[71] * xA)) * P[92]) + P[94]);
            l.gainB = refinedGain (P, P[97], ((P[72] + (P[71] * xB)) * P[93]) + P[95]);
        }

        for (std::int32_t i = firstRampedSlot; i <= lastRampedSlot; ++i)
            P[i] = P[i] + increments[i];
    }

    l.store (block);
    for (std::int32_t i = firstRampedSlot; i <= lastRampedSlot; ++i)
        bank[i] = P[i];
    bank[93] = P[93];
    bank[95] = P[95];
    bank[97] = P[97];
}
} // namespace

void model_core (Image memory,
                 std::int32_t engine,
                 std::int32_t main,
                 std::int32_t side,
                 std::int32_t out,
                 std::int32_t control,
                 std::int32_t stereo,
                 std::int32_t frames)
{
    const std::int32_t steps = frames / framesPerStep;
    if (steps <= 0)
        return;

    const int callerMode = std::fegetround();
    std::fesetround (FE_TOWARDZERO);
    runModel (memory, engine, main, side, out, control, stereo != 0, steps);
    if (callerMode >= 0)
        std::fesetround (callerMode);
}
} // namespace engine
