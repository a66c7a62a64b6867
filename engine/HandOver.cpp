#include "engine/HandOver.h"

#include <algorithm>
#include <cmath>

namespace engine
{
namespace
{
// Gain A is P[96] / R with the cells' resistance R = (P[72] + P[71] x) P[92]
// + P[94] under the light x; these give one from the other.
double lightForGain (const float* P, double gain) noexcept
{
    const double g = std::clamp (gain, 1e-9, 1.0);
    return std::max (0.0, (((double) P[96] / g - P[94]) / P[92] - P[72]) / P[71]);
}

double gainForLight (double numerator, double scale, double offset, const float* P, double x) noexcept
{
    const double resistance = (P[72] + P[71] * x) * scale + offset;
    return resistance > 0.0 ? numerator / resistance : 1.0;
}

// A cell's charge where charging under the light x and discharging balance.
double balance (double x, double target, double charge, double discharge) noexcept
{
    const double rate = x * charge + discharge;
    return rate > 0.0 ? x * target * charge / rate : 0.0;
}

bool usable (const float* P) noexcept
{
    return P[71] != 0.0f && P[92] != 0.0f;
}
} // namespace

void hold_reduction (Image m, std::int32_t e, float gain, float slowGain) noexcept
{
    const float* P = floatsAt (m, bankIndex (e, 0));
    if (! usable (P) || ! (gain > 0.0f) || ! (slowGain > 0.0f) || ! std::isfinite (gain) || ! std::isfinite (slowGain))
        return;

    // Under a steady drive the light stores hold the light the drive keeps up
    // and both cells sit at their balance for it; gain B follows the same
    // light as gain A.
    const double x = lightForGain (P, gain), slow = lightForGain (P, slowGain);
    floatAt (m, e + word::modelCells) = (float) balance (x, P[86], P[88], P[90]);
    floatAt (m, e + word::modelCells + 1) = (float) balance (slow, P[87], P[89], P[91]);
    floatAt (m, e + word::lightStores) = floatAt (m, e + word::lightStores + 1) = (float) (P[73] * x);
    floatAt (m, e + word::gainPair) = (float) gainForLight (P[96], P[92], P[94], P, x);
    floatAt (m, e + word::gainPair + 1) = (float) gainForLight (P[97], P[93], P[95], P, x);
}

float slow_cell_gain (const EngineWord* m, std::int32_t e) noexcept
{
    const float* P = &m[bankIndex (e, 0)].f;
    const double charge = m[e + word::modelCells + 1].f;
    if (! usable (P) || ! (charge > 0.0) || ! (charge < P[87]) || P[89] == 0.0f)
        return 1.0f;
    // The inverse of balance(): the light at which this charge stays put.
    const double x = charge * P[91] / (P[89] * (P[87] - charge));
    return (float) std::clamp (gainForLight (P[96], P[92], P[94], P, x), 0.0, 1.0);
}

void hold_needle (Image m, std::int32_t e, float position) noexcept
{
    if (! std::isfinite (position))
        return;

    // The ballistics section's state under a steady input u solves
    //   s0 = cb s1 - sb (ca u + sa s0),  s1 = sb s1 + cb (ca u + sa s0),
    // which is linear in u: solve it for u = 1, then scale u so that the
    // section's output is the position.
    const float* c = floatsAt (m, bankIndex (e, slot::meterSection));
    const double ca = c[0], sa = c[1], tv = c[2], cb = c[3], sb = c[4], t0 = c[5], t1 = c[6];
    const double a11 = 1.0 + sb * sa, a12 = -cb, a21 = -cb * sa, a22 = 1.0 - sb;
    const double r1 = -sb * ca, r2 = cb * ca;
    const double det = a11 * a22 - a12 * a21;
    if (det == 0.0)
        return;
    const double s0 = (r1 * a22 - a12 * r2) / det, s1 = (a11 * r2 - a21 * r1) / det;
    const double dcGain = (tv * (ca * s0 - sa) + t0 * s0) + t1 * s1;
    if (! (std::abs (dcGain) > 1e-12))
        return;
    const double u = position / dcGain;
    floatAt (m, e + word::meterSectionState) = (float) (s0 * u);
    floatAt (m, e + word::meterSectionState + 1) = (float) (s1 * u);
    floatAt (m, e + word::needle) = position;
}
} // namespace engine
