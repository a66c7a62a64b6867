#include "engine/OutputChain.h"

#include "engine/CurveLookup.h"
#include "engine/FilterSection.h"
#include "engine/StreamKernels.h"

namespace engine
{
namespace
{
struct Lanes
{
    SectionLane left, right;
};

// The lanes filter_section would run for these flags.
Lanes loadLanes (Image memory, std::int32_t coefficients, std::int32_t state, std::uint32_t flags) noexcept
{
    const float* s = floatsAt (memory, state);
    if ((flags & sectionStereoPair) != 0)
        return { load_section (memory, coefficients, 2, s[0], s[2]), load_section (memory, coefficients + 1, 2, s[1], s[3]) };
    if ((flags & sectionStereo) != 0)
        return { load_section (memory, coefficients, 1, s[0], s[2]), load_section (memory, coefficients, 1, s[1], s[3]) };
    const SectionLane mono = load_section (memory, coefficients, 1, s[0], s[1]);
    return { mono, mono };
}

void storeLanes (Image memory, std::int32_t state, std::uint32_t flags, const Lanes& l) noexcept
{
    float* s = floatsAt (memory, state);
    if ((flags & (sectionStereoPair | sectionStereo)) != 0)
    {
        s[0] = l.left.s0;
        s[1] = l.right.s0;
        s[2] = l.left.s1;
        s[3] = l.right.s1;
    }
    else
    {
        s[0] = l.left.s0;
        s[1] = l.left.s1;
    }
}


// Everything the fused loop reads once at the start lies outside the words the
// chain writes, and the first section's state does not feed the second's.
bool fusable (Image memory, std::int32_t words, std::int32_t n, std::int32_t section1, std::int32_t state1,
              std::int32_t curveRecord, std::int32_t gainIndex, std::int32_t section2, std::int32_t state2, bool stereo)
{
    const float maxIndex = floatAt (memory, curveRecord + CurveRecord::max_index);
    if (! (maxIndex >= 0.0f && maxIndex < 1.0e9f))
        return false;

    const std::int32_t stateWords = stereo ? 4 : 2;
    const WordSpan out { words, stereo ? 2 * n : n }, s1 { state1, stateWords }, s2 { state2, stateWords };
    const WordSpan read[] = { { section1, 14 }, { section2, 14 }, { curveRecord, 4 }, { gainIndex, 1 },
                          { intAt (memory, curveRecord + CurveRecord::first_word), static_cast<std::int32_t> (maxIndex) + 2 }, s1, s2 };
    for (const WordSpan& r : read)
        if (out.meets (r))
            return false;
    for (std::size_t r = 0; r < 5; ++r)
        if (s1.meets (read[r]) || s2.meets (read[r]))
            return false;
    return ! s1.meets (s2);
}

void runSeparately (Image memory, std::int32_t words, std::int32_t n, std::int32_t section1, std::int32_t state1,
                    std::int32_t curveRecord, std::int32_t gainIndex, std::int32_t section2, std::int32_t state2,
                    std::uint32_t flags, std::int32_t ch)
{
    filter_section (memory, words, words, static_cast<std::uint32_t> (n), section1, state1, flags);
    curve_lookup (memory, curveRecord, words, words, n * ch);
    const float gain = floatAt (memory, gainIndex);
    gain_ramp_stereo (floatsAt (memory, words), floatsAt (memory, words), n * ch / 2, gain, 0.0f, gain, 0.0f);
    filter_section (memory, words, words, static_cast<std::uint32_t> (n), section2, state2, flags);
}
#if QX_CURVE_SSE
// Both channels of a section in lanes 0 and 1, with SectionLane::step's
// products and sums lane by lane.
struct SectionPair
{
    __m128 cos_a, sin_a, tap_v, cos_b, sin_b, tap_s0, tap_s1, s0, s1;

    explicit SectionPair (const Lanes& l) noexcept
        : cos_a (two (l.left.cos_a, l.right.cos_a)), sin_a (two (l.left.sin_a, l.right.sin_a)),
          tap_v (two (l.left.tap_v, l.right.tap_v)), cos_b (two (l.left.cos_b, l.right.cos_b)),
          sin_b (two (l.left.sin_b, l.right.sin_b)), tap_s0 (two (l.left.tap_s0, l.right.tap_s0)),
          tap_s1 (two (l.left.tap_s1, l.right.tap_s1)), s0 (two (l.left.s0, l.right.s0)), s1 (two (l.left.s1, l.right.s1))
    {
    }

    static __m128 two (float a, float b) noexcept { return _mm_setr_ps (a, b, 0.0f, 0.0f); }

    __m128 step (__m128 x) noexcept
    {
        const __m128 w = _mm_add_ps (_mm_mul_ps (cos_a, x), _mm_mul_ps (sin_a, s0));
        const __m128 v = _mm_sub_ps (_mm_mul_ps (cos_a, s0), _mm_mul_ps (sin_a, x));
        const __m128 n0 = _mm_sub_ps (_mm_mul_ps (cos_b, s1), _mm_mul_ps (sin_b, w));
        const __m128 n1 = _mm_add_ps (_mm_mul_ps (sin_b, s1), _mm_mul_ps (cos_b, w));
        s0 = n0;
        s1 = n1;
        return _mm_add_ps (_mm_add_ps (_mm_mul_ps (tap_v, v), _mm_mul_ps (tap_s0, n0)), _mm_mul_ps (tap_s1, n1));
    }

    void storeInto (Lanes& l) const noexcept
    {
        alignas (16) float a[4], b[4];
        _mm_store_ps (a, s0);
        _mm_store_ps (b, s1);
        l.left.s0 = a[0];
        l.right.s0 = a[1];
        l.left.s1 = b[0];
        l.right.s1 = b[1];
    }
};

// Frame by frame, both channels at once: the next frame's first section can
// start while this frame's second one runs. The gains advance after every frame.
void runStereo (float* y, std::int32_t n, Lanes& first, Lanes& second, const CurveMap& curve, float gain) noexcept
{
    SectionPair a (first), b (second);
    const __m128 zero = _mm_setzero_ps();
    __m128 g = SectionPair::two (gain, gain);
    for (std::int32_t i = 0; i < n; ++i)
    {
        double* frame = reinterpret_cast<double*> (y + 2 * i);
        const __m128 x = _mm_castpd_ps (_mm_load_sd (frame));
        const __m128 mapped = curve.mapLanes<2> (a.step (x));
        _mm_store_sd (frame, _mm_castps_pd (b.step (_mm_mul_ps (mapped, g))));
        g = _mm_add_ps (g, zero);
    }
    a.storeInto (first);
    b.storeInto (second);
}
#else
void runStereo (float* y, std::int32_t n, Lanes& first, Lanes& second, const CurveMap& curve, float gain) noexcept
{
    float gl = gain, gr = gain;
    for (std::int32_t i = 0; i < n; ++i)
    {
        const float xl = y[2 * i], xr = y[2 * i + 1];
        const float al = curve.map (first.left.step (xl)) * gl;
        const float ar = curve.map (first.right.step (xr)) * gr;
        y[2 * i] = second.left.step (al);
        y[2 * i + 1] = second.right.step (ar);
        gl = gl + 0.0f;
        gr = gr + 0.0f;
    }
}
#endif

// Word by word; gain_ramp_stereo takes the words in pairs, the first by its
// left gain and the second by its right, advancing both after each pair. An
// odd last word keeps its curve value.
void runMono (float* y, std::int32_t n, Lanes& first, Lanes& second, const CurveMap& curve, float gain) noexcept
{
    SectionLane& a = first.left;
    SectionLane& b = second.left;
    float gl = gain, gr = gain;
    const std::int32_t pairs = n / 2;
    for (std::int32_t i = 0; i < pairs; ++i)
    {
        y[2 * i] = b.step (curve.map (a.step (y[2 * i])) * gl);
        y[2 * i + 1] = b.step (curve.map (a.step (y[2 * i + 1])) * gr);
        gl = gl + 0.0f;
        gr = gr + 0.0f;
    }
    if (2 * pairs < n)
        y[n - 1] = b.step (curve.map (a.step (y[n - 1])));
}
} // namespace

void model_output_chain (Image memory, std::int32_t words, std::int32_t n, std::int32_t section1, std::int32_t state1,
                         std::int32_t curveRecord, std::int32_t gainIndex, std::int32_t section2, std::int32_t state2,
                         std::uint32_t flags)
{
    const bool stereo = (flags & (sectionStereoPair | sectionStereo)) != 0;
    const std::int32_t ch = stereo ? 2 : 1;
    if (n <= 0 || ! fusable (memory, words, n, section1, state1, curveRecord, gainIndex, section2, state2, stereo))
    {
        runSeparately (memory, words, n, section1, state1, curveRecord, gainIndex, section2, state2, flags, ch);
        return;
    }

    Lanes first = loadLanes (memory, section1, state1, flags);
    Lanes second = loadLanes (memory, section2, state2, flags);
    const CurveMap curve = CurveMap::load (memory, curveRecord);
    const float gain = floatAt (memory, gainIndex);
    if (stereo)
        runStereo (floatsAt (memory, words), n, first, second, curve, gain);
    else
        runMono (floatsAt (memory, words), n, first, second, curve, gain);

    storeLanes (memory, state1, flags, first);
    storeLanes (memory, state2, flags, second);
}
} // namespace engine
