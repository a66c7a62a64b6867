#pragma once

// Inflated content of a small, valid numerical table block: the exact layout the
// engine loads, with values that make every stage a pass-through. Filters are
// identity sections, the curve is a straight line, the model core holds unity
// gain with a silent detector, and the resampler coefficients are single taps
// placed so that the processed path is as late as the dry path. Header-only so
// that the build-time generator and the tests share one definition.

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace tablefixture
{
struct SetGeometry
{
    std::int32_t sampleRate, blockSize, latencySamples, rampBlocks;
    float stepsPerBlock;
    std::int32_t factor, taps, delay;
};

inline const SetGeometry geometries[] = {
    { 44100, 32, 87, 69, 32.0f, 4, 224, 56 },   { 48000, 32, 87, 75, 32.0f, 4, 224, 56 },
    { 88200, 64, 119, 69, 32.0f, 2, 112, 56 },  { 96000, 64, 119, 75, 32.0f, 2, 112, 56 },
    { 176400, 64, 152, 138, 16.0f, 1, 90, 89 }, { 192000, 64, 152, 150, 16.0f, 1, 90, 89 },
};

inline constexpr std::int32_t knobSlots[] = { 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 16, 17, 18, 19, 24, 93, 95, 97 };
inline constexpr int knobPositions = 32769;
inline constexpr int bankWords = 146;
inline constexpr int dataWords = 2956;
inline constexpr float curveScale = 95.450539f;
inline constexpr float curveOffset = 370.57266f;

class WordWriter
{
public:
    void magic() { bytes.insert (bytes.end(), { 'Q', 'X', '5', 'T', 'D', 'S', 'P', '2' }); }

    void i (std::int32_t v)
    {
        const auto u = (std::uint32_t) v;
        bytes.insert (bytes.end(), { (unsigned char) u, (unsigned char) (u >> 8), (unsigned char) (u >> 16), (unsigned char) (u >> 24) });
    }

    void f (float v)
    {
        std::int32_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        i (bits);
    }

    std::vector<unsigned char> bytes;
};

// Value of knob slot s at "Peak Reduct" position h. Slots 3..9 and 11..17 keep
// the filter bank's two sections at identity; slot 24 (the detector's input
// gain) follows the knob so that moving it posts a change.
inline float knobValue (std::int32_t s, int h)
{
    switch (s)
    {
        case 4: case 12: return -1.0f;
        case 5: case 13: return 1.0f;
        case 24: return (float) h / 32768.0f;
        case 93: case 97: return 1.0f;
        default: return 0.0f;
    }
}

// An identity SectionCoefficients record: v = x, the state stays at zero.
inline void identitySection (float* p)
{
    const float record[7] = { 0.0f, -1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    std::memcpy (p, record, sizeof record);
}

inline void writeBank (WordWriter& w)
{
    float p[bankWords] = {};
    std::int32_t ints[bankWords] = {};
    bool isInt[bankWords] = {};

    p[1] = 1.0f;                                     // processed signal on
    for (auto s : knobSlots)
        p[s] = knobValue (s, 9091);
    p[21] = 1.0f;                                    // "Comp" pair
    p[23] = 1.0f;
    identitySection (p + 25);                        // detector section 1
    p[34] = 1.0f; p[35] = -1.0f; p[43] = 1.0f; p[44] = -1.0f;
    p[55] = 1.0f; p[57] = 0.25f; p[58] = 3.0f; p[59] = -2.0f;
    p[67] = 0.80645162f; p[68] = 0.62f; p[69] = -0.31f;
    p[72] = 1.0f; p[74] = 2.0f; p[75] = 1.0f; p[76] = 1.0e30f; // no light, no knee
    p[78] = 2.0f; p[80] = 1.0f; p[81] = 1.0f;        // the lower grid, row 0
    isInt[79] = true; ints[79] = 10;
    p[92] = 1.0f; p[96] = 1.0f;                      // gain A = 1 / 1
    p[102] = 1.0f; p[103] = 1.0f;                    // gain B = 1 / 1
    p[105] = 1.0f;
    for (int s = 106; s <= 134; s += 7)
        identitySection (p + s);
    isInt[141] = true; ints[141] = 1;
    p[143] = 1.0f; p[144] = 0.6f; p[145] = 1.0f;     // needle 0.6 at unity gain in "GR"

    for (int s = 0; s < bankWords; ++s)
        isInt[s] ? w.i (ints[s]) : w.f (p[s]);
}

inline void writeDataBlock (WordWriter& w)
{
    w.i (0x48000504); w.i (0x201F1002);               // stereo stage 1: slots 2..9
    w.i (0x48000504); w.i (0x2023100A);               // stereo stage 2: slots 10..17
    w.i (0x2A000504); w.i (0x201F1002);               // mono cascade of both

    for (int row = 0; row < 201; ++row)               // grid rows: Q(w) = 1
        for (int j = 0; j < 10; ++j)
            w.f (j == 9 ? 1.0f : 0.0f);

    // Curve: y = x. Its entry 512 is the first (zero) word of the u = 4 set.
    for (int k = 0; k < 512; ++k)
        w.f (((float) k - curveOffset) / curveScale);

    // Coefficient sets for u = 4, 2, 1. A block of u ones at tap group 28 makes
    // the interpolator a hold delayed by 28 frames and the decimator a group
    // average delayed by M - 29; with the model core's one frame the processed
    // path matches the dry delay of 56. At u = 1 the single tap 45 delays each of
    // the two FIR passes by 44, plus one frame in the model core: 89.
    const struct { int taps, factor, first; } sets[] = { { 224, 4, 112 }, { 112, 2, 56 }, { 92, 1, 45 } };
    for (const auto& s : sets)
        for (int n = 0; n < s.taps; ++n)
            w.f (n >= s.first && n < s.first + s.factor ? 1.0f : 0.0f);
}

inline void writeSet (WordWriter& w, const SetGeometry& g)
{
    w.i (g.sampleRate); w.i (g.blockSize); w.i (g.latencySamples); w.i ((std::int32_t) std::size (knobSlots));
    writeBank (w);
    w.f (510.0f); w.f (curveScale); w.f (curveOffset);
    w.i (32); w.i (g.rampBlocks); w.f (g.stepsPerBlock); w.f (1.0f / ((float) g.rampBlocks * g.stepsPerBlock));

    const int up = g.taps / g.factor + 4;             // interpolator ring: C * T / u + 4
    const int coefficientOffset = g.factor == 4 ? 4164 : g.factor == 2 ? 4388 : 4500;
    const int ringB = g.factor == 1 ? 180 : up * 2 - 4;
    w.i (g.taps); w.i (ringB); w.i (g.factor); w.i (coefficientOffset);
    w.i (g.taps); w.i (ringB); w.i (g.factor); w.i (coefficientOffset);
    w.i (g.taps); w.i (2 * g.taps); w.i (g.factor); w.i (coefficientOffset);
    w.i (g.delay); w.i (g.factor == 1 ? 180 : 112); w.i (g.factor); w.i (0);

    writeDataBlock (w);
    w.f (1.0f); w.f (0.0f); w.f (0.99f); w.f (0.036530629f);

    for (auto s : knobSlots)
        w.i (s);
    for (int h = 0; h < knobPositions; ++h)
        for (auto s : knobSlots)
            w.f (knobValue (s, h));
}

// "Gain" knob position g gives g / 10547: unity at the default position.
inline float gainCurveValue (int g) { return (float) g / 10547.0f; }

inline std::vector<unsigned char> buildContent()
{
    WordWriter w;
    w.magic();
    w.i ((std::int32_t) std::size (geometries));
    for (int g = 0; g < knobPositions; ++g)
        w.f (gainCurveValue (g));
    for (const auto& g : geometries)
        writeSet (w, g);
    return std::move (w.bytes);
}
} // namespace tablefixture
