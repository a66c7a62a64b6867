#include "engine/ModelCore.h"

#include "engine/ModelCoreDetector.h"

#include "engine/CodeForms.h"

#include <cfenv>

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

// The polynomial coefficients for gain A, interpolated between two grid rows.
inline void gridCoefficients (Image memory, const float* P, const GridPart& lower, const GridPart& upper,
                              std::int32_t rowLength, float gA, float (&C)[gridTerms]) noexcept
{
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
    for (int j = 0; j < gridTerms; ++j)
        C[j] = (f * r1[j]) + (fBelow * r0[j]);
}

// The model's loop. It is inlined into each instruction-set form below, so that
// all of it is encoded alike; the arithmetic is the same in every form.
[[gnu::always_inline]] inline void modelSteps (Image memory,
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
    ModelState st;
    st.load (block);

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
            const float gA = st[state::gainA], gB = st[state::gainB];

            // Read this frame's inputs before any of its outputs is written, so
            // that out may sit on main frame k - 1 and control on consumed side
            // words. Samples that are not finite count as silence.
            const float m[2] = { st[state::lastMain], st[state::lastMain + 1] };
            if (stereo)
            {
                st[state::lastMain] = finiteOrZero (mainIn[2 * k]);
                st[state::lastMain + 1] = finiteOrZero (mainIn[2 * k + 1]);
            }
            else
            {
                st[state::lastMain] = st[state::lastMain + 1] = finiteOrZero (mainIn[k]);
            }
            const float s[2] = { finiteOrZero (sideIn[2 * k]), finiteOrZero (sideIn[2 * k + 1]) };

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
            float C[gridTerms];
            gridCoefficients (memory, P, lower, upper, rowLength, gA, C);

            // Q(d * d) for the audio of both lanes, Q(a * a) for their detectors.
            const Float4 swapped { knees[2], knees[3], knees[0], knees[1] };
            const Float4 q4 = polynomial (C, swapped * swapped);
            const Float4 products = ((q4 * knees) * broadcast (P[81])) * Float4 { P[23], P[23], P[21], P[21] };

            float y[2], q[2];
            for (int c = 0; c < 2; ++c)
            {
                y[c] = finiteOrZero (products[c]); // nothing but finite audio reaches the filters downstream
                const float e = ((P[22] * s[c]) + products[2 + c]) * P[24];
                q[c] = detect (P, st, c, e);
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
            float& cellA = st[state::cells];
            float& cellB = st[state::cells + 1];
            float& lightA = st[state::lights];
            float& lightB = st[state::lights + 1];
            const float wA = (drive * P[70]) + lightA;
            const float wB = (drive * P[70]) + lightB;
            const float dA = (wA * ((P[86] - cellA) * P[88])) - (P[90] * cellA);
            const float dB = (wB * ((P[87] - cellB) * P[89])) - (P[91] * cellB);
            cellA = dA + cellA;
            cellB = dB + cellB;
            const float absorbed = dB + dA;
            const float xA = wA - absorbed;
            const float xB = wB - absorbed;
            lightA = P[73] * xA;
            lightB = P[73] * xB;

            const float newA = refinedGain (P, P[96], ((P[72] + (P[71] * xA)) * P[92]) + P[94]);
            const float newB = refinedGain (P, P[97], ((P[72] + (P[71] * xB)) * P[93]) + P[95]);
            st[state::gainA] = newA;
            st[state::gainB] = newB;
            // Rounding toward zero saturates overflows at the largest float, but a
            // resistance of exactly 0 or a state word gone bad gives a gain that is
            // not finite: restart rather than stay stuck on NaN.
            if (! (isFinite (newA) && isFinite (newB)))
                st.restart();
        }

        for (std::int32_t i = firstRampedSlot; i <= lastRampedSlot; ++i)
            P[i] = P[i] + increments[i];
    }

    // A non-finite word can also hide in the filters (the first rectifier turns a
    // NaN into a finite value): restart then too, so the next block starts clean.
    if (! st.filtersAndCellsFinite())
        st.restart();
    st.store (block);
    for (std::int32_t i = firstRampedSlot; i <= lastRampedSlot; ++i)
        bank[i] = P[i];
    bank[93] = P[93];
    bank[95] = P[95];
    bank[97] = P[97];
}

// The loop is bound by the chain from one frame's gain to the next and holds
// far more live words than SSE2's sixteen registers.
QX_DEFINE_CODE_FORMS (runModel, modelSteps,
                      (Image memory, std::int32_t engine, std::int32_t main, std::int32_t side, std::int32_t out,
                       std::int32_t control, bool stereo, std::int32_t steps),
                      (memory, engine, main, side, out, control, stereo, steps))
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
