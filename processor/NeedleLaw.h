#pragma once

#include "tools/tablegen/DesignConstants.h"

#include <algorithm>
#include <cmath>

// How the VU needle reads, in both processing modes and on the printed face.
//
// The engine rectifies one level per model-rate frame (gain A in "GR", the
// audio's magnitude before the fixed output gain in "+10" and "+4"), scales it
// by the meter mode's factor, adds the level offset and smooths it with
// ballistics whose zero-frequency gain is ballisticsDcGain. A steady level
// therefore holds the needle at settledPosition. The "Zero Latency" needle and
// the face's marks use the same law, so a mark reads true in either mode.
namespace needle
{
namespace design = tabledesign::design;

enum Mode
{
    plus10 = 0,
    gainReduction = 1,
    plus4 = 2
};

// Needle position (before the 0..1 clamp) that a steady level settles at.
inline double settledPosition (int mode, double level) noexcept
{
    const int m = std::clamp (mode, 0, 2);
    return (level * (double) design::meterLevelScale[m] + (double) design::meterLevelOffset) * design::ballisticsDcGain;
}

// The level that holds the needle at a position (the inverse of settledPosition).
inline double levelAt (int mode, double position) noexcept
{
    const int m = std::clamp (mode, 0, 2);
    return (position / design::ballisticsDcGain - (double) design::meterLevelOffset) / (double) design::meterLevelScale[m];
}

// The "GR" face: its mark for k dB (0 = no reduction, negative = reduction)
// sits where a gain of 10^(k/20) holds the needle.
inline double markPosition (double db) noexcept
{
    return settledPosition (gainReduction, std::pow (10.0, db / 20.0));
}

// The figures printed on the "GR" face, in dB, and the finer ticks between them.
inline constexpr int faceMarks[] = { -20, -10, -7, -5, -3, -1, 0, 1, 2, 3 };
inline constexpr float faceMinorTicks[] = { -15.0f, -9.0f, -8.0f, -6.0f, -4.0f, -2.0f, -0.5f, 0.5f, 1.5f, 2.5f };

// The dB that the face shows at a needle position (-1000 at or below the
// position of no level at all).
inline double readingDb (double position) noexcept
{
    const double gain = levelAt (gainReduction, position);
    return gain > 0.0 ? 20.0 * std::log10 (gain) : -1000.0;
}

// The meter level of "Zero Latency" for a steady output: the engine measures
// its audio before the fixed output gain, the model after its saturation, so
// the model's rectified output is taken back by that gain.
inline double levelOfOutput (double rectifiedOutput) noexcept
{
    return rectifiedOutput / design::outputGain;
}

// The rectified "Zero Latency" output that holds the needle at a position in
// "+10" or "+4" (the inverse of levelOfOutput and settledPosition).
inline double outputAt (int mode, double position) noexcept
{
    return std::max (levelAt (mode, position), 0.0) * design::outputGain;
}
} // namespace needle
