/*
 * Runs audio words in place through a filter section, a curve lookup, a gain and a second filter
 * section, optionally measuring each frame for a meter before it is overwritten. The entry point
 * at the end tests whether the memory spans involved are disjoint. If they are, one fused loop
 * works on local copies of filter state and stores them afterwards; otherwise the stages run one
 * after another over the whole block. The meter has its own overlap test, so it can drop out of
 * the loop while the chain stays fused, and it then has to run before the chain.
 */
#include "engine/OutputChain.h"

#include "engine/CodeForms.h"
#include "engine/CurveLookup.h"
#include "engine/FilterSection.h"
#include "engine/MeterDetector.h"
#include "engine/StreamKernels.h"

namespace engine
{
namespace
{
// Working copies of one section's coefficients and state for both channels. The loops advance
// these copies, and memory sees the new state only when storeLanes runs.
struct Lanes
{
    SectionLane left, right;
};

// The lanes filter_section would run for these flags.
Lanes loadLanes (Image memory, std::int32_t coefficients, std::int32_t state, std::uint32_t flags) noexcept
{
    // State words are grouped by delay, not by channel: a stereo section holds left s0, right s0,
    // left s1, right s1, while a mono section holds just s0, s1.
    const float* s = floatsAt (memory, state);
    // A stereo pair has separate coefficients per channel, interleaved, so left starts at the
    // record, right one word later, and both step by 2. This flag is tested first and wins if both
    // stereo flags are set.
    if ((flags & sectionStereoPair) != 0)
        return { load_section (memory, coefficients, 2, s[0], s[2]), load_section (memory, coefficients + 1, 2, s[1], s[3]) };
    if ((flags & sectionStereo) != 0)
        return { load_section (memory, coefficients, 1, s[0], s[2]), load_section (memory, coefficients, 1, s[1], s[3]) };
    // Mono fills both lanes so that the struct is complete, but runMono advances only the left
    // one.
    const SectionLane mono = load_section (memory, coefficients, 1, s[0], s[1]);
    return { mono, mono };
}

// Must mirror the word order in loadLanes; a mismatch would swap channels or delays between one
// call and the next.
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
    // Written as a negated range test so that a NaN also fails. The upper bound keeps the int32
    // conversion below, and the 2 added to it, from overflowing.
    const float maxIndex = floatAt (memory, curveRecord + CurveRecord::max_index);
    if (! (maxIndex >= 0.0f && maxIndex < 1.0e9f))
        return false;

    const std::int32_t stateWords = stereo ? 4 : 2;
    // The output span counts words, not frames: 64 stereo frames cover 128 words.
    const WordSpan out { words, stereo ? 2 * n : n }, s1 { state1, stateWords }, s2 { state2, stateWords };
    // The order matters: the five read-only spans come first and the two states last, because the
    // second loop below stops after five. Fourteen words cover seven coefficients for each of two
    // channels, which is more than a shared or mono record needs. A largest index of 255 gives a
    // curve span of 257 words, entries 0 to 256.
    const WordSpan read[] = { { section1, 14 }, { section2, 14 }, { curveRecord, 4 }, { gainIndex, 1 },
                          { intAt (memory, curveRecord + CurveRecord::first_word), static_cast<std::int32_t> (maxIndex) + 2 }, s1, s2 };
    for (const WordSpan& r : read)
        if (out.meets (r))
            return false;
    // Stops before s1 and s2, since each state would otherwise be found to overlap itself.
    for (std::size_t r = 0; r < 5; ++r)
        if (s1.meets (read[r]) || s2.meets (read[r]))
            return false;
    // Run separately, the first section stores its final state before the second loads its own.
    // With shared words the second would start from that result, which a loop loading both states
    // up front cannot reproduce.
    return ! s1.meets (s2);
}

void runSeparately (Image memory, std::int32_t words, std::int32_t n, std::int32_t section1, std::int32_t state1,
                    std::int32_t curveRecord, std::int32_t gainIndex, std::int32_t section2, std::int32_t state2,
                    std::uint32_t flags, std::int32_t ch)
{
    filter_section (memory, words, words, static_cast<std::uint32_t> (n), section1, state1, flags);
    curve_lookup (memory, curveRecord, words, words, n * ch);
    // Read only after the first two stages have run, so if one of them writes over the gain word,
    // the new value applies. The fused loop reads the gain at the start, hence the overlap test on
    // that word.
    const float gain = floatAt (memory, gainIndex);
    // The count is in pairs of words. Five mono words give 5 / 2 = 2 pairs, so the fifth passes
    // without gain.
    gain_ramp_stereo (floatsAt (memory, words), floatsAt (memory, words), n * ch / 2, gain, 0.0f, gain, 0.0f);
    filter_section (memory, words, words, static_cast<std::uint32_t> (n), section2, state2, flags);
}
// The meter's stages for one frame at a time, beside the chain, with the level
// of one meter mode and layout.
enum class MeterKind
{
    gainReduction,
    stereoPeak,
    monoPeak
};

// The kind is a template parameter so that the choice of level is settled at compile time and
// costs nothing per frame.
template <MeterKind Kind>
struct MeterFrames
{
    MeterLevel level;
    SectionLane section;

    // Call with k rising by one from 0, because the section's state carries from frame to frame,
    // and before the chain rewrites frame k.
    void frame (std::int32_t k) noexcept
    {
        const float v = Kind == MeterKind::gainReduction ? level.gainReductionLevel (k)
                        : Kind == MeterKind::stereoPeak  ? level.stereoPeakLevel (k)
                                                         : level.monoPeakLevel (k);
        level.levels[k] = section.step (v);
    }
};

// Stands in for MeterFrames when there is no meter, so the same loops serve both cases.
struct NoMeter
{
    void frame (std::int32_t) noexcept {}
};

constexpr std::int32_t meterStateWords = 2;

// The detector reads the chain's input, so this has to finish before the chain starts writing over
// those words.
void runMeterSeparately (Image memory, const MeterTail& t, std::int32_t words, std::int32_t n, bool stereo)
{
    meter_detector (memory, t.engine, words, t.levels, stereo ? 1 : 0, n);
    filter_section (memory, t.levels, t.levels, static_cast<std::uint32_t> (n), t.coefficients, t.state, sectionMono);
}

// What the meter writes meets nothing the chain or the meter reads or writes,
// and what the chain writes meets nothing the meter reads, but the audio it
// takes frame by frame ahead of the chain.
bool meterFits (Image memory, const MeterTail& t, std::int32_t words, std::int32_t n, std::int32_t section1, std::int32_t state1,
                std::int32_t curveRecord, std::int32_t gainIndex, std::int32_t section2, std::int32_t state2, bool stereo)
{
    const std::int32_t stateWords = stereo ? 4 : 2;
    // This conversion relies on fusable having already accepted the curve's largest index, so call
    // this only after that test has passed.
    const std::int32_t maxIndex = static_cast<std::int32_t> (floatAt (memory, curveRecord + CurveRecord::max_index));
    const WordSpan levels { t.levels, n }, meterState { t.state, meterStateWords };
    const WordSpan chainWrites[] = { { words, stereo ? 2 * n : n }, { state1, stateWords }, { state2, stateWords } };
    // The audio words are left out on purpose: the chain does write them, but the loop meters each
    // frame before storing its result.
    const WordSpan meterReads[] = { { t.coefficients, SectionCoefficients::size }, { t.engine + word::bankPointer, 1 },
                                    { bankIndex (t.engine, slot::meterMode), 1 },
                                    { intAt (memory, t.engine + word::bankPointer) + slot::meterScaling, 4 } };
    const WordSpan chainReads[] = { { section1, 14 }, { section2, 14 }, { curveRecord, 4 }, { gainIndex, 1 },
                                    { intAt (memory, curveRecord + CurveRecord::first_word), maxIndex + 2 } };

    if (levels.meets (meterState))
        return false;
    // The fused loop interleaves meter writes with chain work, so a level or state word landing on
    // anything either side uses would change results partway through the block.
    for (const WordSpan& written : { levels, meterState })
    {
        for (const WordSpan& w : chainWrites)
            if (written.meets (w))
                return false;
        for (const WordSpan& r : chainReads)
            if (written.meets (r))
                return false;
        for (const WordSpan& r : meterReads)
            if (written.meets (r))
                return false;
    }
    for (const WordSpan& w : chainWrites)
        for (const WordSpan& r : meterReads)
            if (w.meets (r))
                return false;
    return true;
}

#if QX_CURVE_SSE
// Both channels of a section in lanes 0 and 1, with SectionLane::step's
// products and sums lane by lane.
struct SectionPair
{
    // Lane 0 is left and lane 1 is right; lanes 2 and 3 are filled with zero and their results are
    // never stored.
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
        // Both new states need the old s1, so they are held in n0 and n1 until both are computed;
        // assigning s1 early would corrupt the other.
        const __m128 n0 = _mm_sub_ps (_mm_mul_ps (cos_b, s1), _mm_mul_ps (sin_b, w));
        const __m128 n1 = _mm_add_ps (_mm_mul_ps (sin_b, s1), _mm_mul_ps (cos_b, w));
        s0 = n0;
        s1 = n1;
        // Floating-point addition is not associative, so regrouping these sums could change the
        // last bits of the output.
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
template <typename Meter>
[[gnu::always_inline]] inline void runStereo (float* y, std::int32_t n, Lanes& first, Lanes& second, const CurveMap& curve, float gain, Meter& meter) noexcept
{
    SectionPair a (first), b (second);
    const __m128 zero = _mm_setzero_ps();
    __m128 g = SectionPair::two (gain, gain);
    for (std::int32_t i = 0; i < n; ++i)
    {
        // Must come before the store below, which replaces the audio this frame's level is taken
        // from.
        meter.frame (i);
        // One double is as wide as a left and right float together, so a single unaligned load or
        // store moves a whole frame without touching its neighbours.
        double* frame = reinterpret_cast<double*> (y + 2 * i);
        const __m128 x = _mm_castpd_ps (_mm_load_sd (frame));
        const __m128 mapped = curve.mapLanes<2> (a.step (x));
        _mm_store_sd (frame, _mm_castps_pd (b.step (_mm_mul_ps (mapped, g))));
        // The gain step is zero, so ordinary gains stay put, yet the addition is not a pure no-op:
        // in round-to-nearest, a gain of -0.0 becomes +0.0 from the second frame on.
        g = _mm_add_ps (g, zero);
    }
    a.storeInto (first);
    b.storeInto (second);
}
#else
template <typename Meter>
[[gnu::always_inline]] inline void runStereo (float* y, std::int32_t n, Lanes& first, Lanes& second, const CurveMap& curve, float gain, Meter& meter) noexcept
{
    float gl = gain, gr = gain;
    for (std::int32_t i = 0; i < n; ++i)
    {
        meter.frame (i);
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
template <typename Meter>
[[gnu::always_inline]] inline void runMono (float* y, std::int32_t n, Lanes& first, Lanes& second, const CurveMap& curve, float gain, Meter& meter) noexcept
{
    SectionLane& a = first.left;
    SectionLane& b = second.left;
    float gl = gain, gr = gain;
    // With n = 5 there are 2 pairs: words 0 to 3 are scaled in the loop, and word 4 is handled
    // after it.
    const std::int32_t pairs = n / 2;
    for (std::int32_t i = 0; i < pairs; ++i)
    {
        meter.frame (2 * i);
        y[2 * i] = b.step (curve.map (a.step (y[2 * i])) * gl);
        meter.frame (2 * i + 1);
        y[2 * i + 1] = b.step (curve.map (a.step (y[2 * i + 1])) * gr);
        gl = gl + 0.0f;
        gr = gr + 0.0f;
    }
    if (2 * pairs < n)
    {
        // In mono a frame is one word, so the odd last word still needs its meter step even though
        // it gets no gain.
        meter.frame (n - 1);
        y[n - 1] = b.step (curve.map (a.step (y[n - 1])));
    }
}

template <typename Meter>
[[gnu::always_inline]] inline void runFused (float* y, std::int32_t n, bool stereo, Lanes& first, Lanes& second, const CurveMap& curve, float gain, Meter& meter) noexcept
{
    if (stereo)
        runStereo (y, n, first, second, curve, gain, meter);
    else
        runMono (y, n, first, second, curve, gain, meter);
}

template <MeterKind Kind>
[[gnu::always_inline]] inline void runFusedWithMeter (Image memory, const MeterTail& t, std::int32_t words, float* y, std::int32_t n, bool stereo,
                        Lanes& first, Lanes& second, const CurveMap& curve, float gain) noexcept
{
    float* s = floatsAt (memory, t.state);
    MeterFrames<Kind> frames { MeterLevel::load (memory, t.engine, words, t.levels, stereo ? 1 : 0),
                               load_section (memory, t.coefficients, 1, s[0], s[1]) };
    runFused (y, n, stereo, first, second, curve, gain, frames);
    // Written back only once the loop is done; meterFits has ensured that nothing in the loop uses
    // these two words.
    s[0] = frames.section.s0;
    s[1] = frames.section.s1;
}
// The fused loop: the lanes loaded, every frame through the chain (and the
// meter), the states stored.
[[gnu::always_inline]] inline void fusedChain (Image memory, std::int32_t words, std::int32_t n, std::int32_t section1,
                                               std::int32_t state1, std::int32_t curveRecord, std::int32_t gainIndex,
                                               std::int32_t section2, std::int32_t state2, std::uint32_t flags,
                                               const MeterTail* meter)
{
    const bool stereo = (flags & (sectionStereoPair | sectionStereo)) != 0;
    Lanes first = loadLanes (memory, section1, state1, flags);
    Lanes second = loadLanes (memory, section2, state2, flags);
    const CurveMap curve = CurveMap::load (memory, curveRecord);
    const float gain = floatAt (memory, gainIndex);
    float* const y = floatsAt (memory, words);
    if (meter != nullptr)
    {
        // Loaded here only to read the mode, which picks one loop for the whole block. Gain
        // reduction takes precedence over the channel layout.
        if (MeterLevel::load (memory, meter->engine, words, meter->levels, stereo ? 1 : 0).gainReduction)
            runFusedWithMeter<MeterKind::gainReduction> (memory, *meter, words, y, n, stereo, first, second, curve, gain);
        else if (stereo)
            runFusedWithMeter<MeterKind::stereoPeak> (memory, *meter, words, y, n, stereo, first, second, curve, gain);
        else
            runFusedWithMeter<MeterKind::monoPeak> (memory, *meter, words, y, n, stereo, first, second, curve, gain);
    }
    else
    {
        NoMeter none;
        runFused (y, n, stereo, first, second, curve, gain, none);
    }

    storeLanes (memory, state1, flags, first);
    storeLanes (memory, state2, flags, second);
}

// The loop keeps both sections' records, the curve and the meter in registers:
// more than SSE2's sixteen.
QX_DEFINE_CODE_FORMS (runFusedChain, fusedChain,
                      (Image memory, std::int32_t words, std::int32_t n, std::int32_t section1, std::int32_t state1,
                       std::int32_t curveRecord, std::int32_t gainIndex, std::int32_t section2, std::int32_t state2,
                       std::uint32_t flags, const MeterTail* meter),
                      (memory, words, n, section1, state1, curveRecord, gainIndex, section2, state2, flags, meter))
} // namespace

void model_output_chain (Image memory, std::int32_t words, std::int32_t n, std::int32_t section1, std::int32_t state1,
                         std::int32_t curveRecord, std::int32_t gainIndex, std::int32_t section2, std::int32_t state2,
                         std::uint32_t flags, const MeterTail* meter)
{
    const bool stereo = (flags & (sectionStereoPair | sectionStereo)) != 0;
    const std::int32_t ch = stereo ? 2 : 1;
    // The n > 0 test comes first, so an empty block skips the overlap checks and takes the
    // separate path.
    const bool chainFused = n > 0 && fusable (memory, words, n, section1, state1, curveRecord, gainIndex, section2, state2, stereo);
    const bool meterFused = meter != nullptr && chainFused
                            && meterFits (memory, *meter, words, n, section1, state1, curveRecord, gainIndex, section2, state2, stereo);
    // A meter that cannot join the loop runs here, ahead of the chain, while the audio words still
    // hold the chain's input.
    if (meter != nullptr && ! meterFused)
        runMeterSeparately (memory, *meter, words, n, stereo);
    if (chainFused)
        runFusedChain (memory, words, n, section1, state1, curveRecord, gainIndex, section2, state2, flags, meterFused ? meter : nullptr);
    else
        runSeparately (memory, words, n, section1, state1, curveRecord, gainIndex, section2, state2, flags, ch);
}
} // namespace engine
