#include "tools/tablegen/ModelDesign.h"

#include "tools/tablegen/DesignConstants.h"

#include <cmath>

namespace tabledesign
{
namespace
{
constexpr double pi = 3.14159265358979323846;

void putRotation (ModelBank& bank, int slot, const Rotation& r)
{
    for (int i = 0; i < 7; ++i)
        bank.words[(size_t) (slot + i)] = floatWord ((float) r[(size_t) i]);
}

// A rotation-form record scaled so that its float words, as stored, have the
// wanted zero-frequency gain.
Rotation withDcGain (Rotation r, double wanted)
{
    for (int pass = 0; pass < 4; ++pass)
    {
        Rotation rounded;
        for (size_t i = 0; i < 7; ++i)
            rounded[i] = (float) r[i];
        const double scale = wanted / rotationDcGain (rounded);
        for (size_t i : { 2u, 5u, 6u })
            r[i] *= scale;
    }
    return r;
}

// The bank sections' pass-through record: tap_x 0, then v = x with unit rotations.
constexpr float bankIdentity[8] = { 0.0f, 0.0f, -1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f };

// Word s (2 .. 17) of the two bank records: both pass the main stream, the first
// one scaled down by the detector headroom that the model product gain restores.
float bankWord (int s)
{
    if (s == 5)
        return (float) (1.0 / design::detectorHeadroom);
    return bankIdentity[s < 10 ? s - 2 : s - 10];
}
} // namespace

double lightStoreDecay (double modelRate)
{
    return std::exp (-1.0 / (design::lightStoreSeconds * modelRate));
}

CellRates cellRates (double modelRate)
{
    CellRates c;
    c.chargeA = design::cellAChargePerSecond / modelRate;
    c.chargeB = design::cellBChargePerSecond / modelRate;
    c.dischargeA = 1.0 - std::exp (-1.0 / (design::cellADischargeSeconds * modelRate));
    c.dischargeB = 1.0 - std::exp (-1.0 / (design::cellBDischargeSeconds * modelRate));
    // A cell's target times its charge rate is its share of the light that the
    // store passes on per frame: the cells then fill in about share / discharge
    // frames and, when the drive stops, give back as much light as they took.
    const double perFrame = 1.0 - lightStoreDecay (modelRate);
    c.targetA = design::fastCellShare * perFrame / c.chargeA;
    c.targetB = (1.0 - design::fastCellShare) * perFrame / c.chargeB;
    return c;
}

SetSections designSections (const SetGeometry& g)
{
    const double base = g.sampleRate, model = g.modelRate();
    SetSections s;
    s.input = firstOrderHighPass (design::dcBlockHz, base);
    s.baseOutput = gain (1.0);
    s.modelOutput1 = butterworthLowPass (design::outputLowPassHz, std::sqrt (0.5), model);
    s.modelOutput2 = firstOrderHighPass (design::dcBlockHz, model);
    s.ballistics = firstOrderLowPass (1.0 / (2.0 * pi * design::ballisticsSeconds), model);
    // (s / (s + wh)) * (s + (1 + lift) ws) / (s + ws)
    const double wh = 2.0 * pi * design::detectorHighPassHz, ws = 2.0 * pi * design::detectorShelfHz;
    s.detector1 = bilinear (1.0, (1.0 + design::detectorShelfLift) * ws, 0.0, 1.0, wh + ws, wh * ws, design::detectorShelfHz, model);
    s.bassLift = firstOrderShelf (design::detectorBassLiftHz, design::detectorBassLift, model);
    s.light = gain (design::lightGain);
    return s;
}

ModelBank designModelBank (const SetGeometry& g)
{
    ModelBank bank;
    auto set = [&bank] (int slot, double v) { bank.words[(size_t) slot] = floatWord ((float) v); };
    auto setInt = [&bank] (int slot, std::int32_t v) { bank.words[(size_t) slot] = (std::uint32_t) v; };
    auto setBiquad = [&set] (const int slots[5], const Biquad& b) // b0, b1, a1, b2, a2
    {
        set (slots[0], b.b0); set (slots[1], b.b1); set (slots[2], b.a1); set (slots[3], b.b2); set (slots[4], b.a2);
    };
    const SetSections sections = designSections (g);
    const CellRates cells = cellRates (g.modelRate());

    set (0, 0.0); // power on: dry weight 0, processed weight 1
    set (1, 1.0);
    for (int i = 0; i < 8; ++i)
    {
        bank.words[(size_t) (2 + i)] = floatWord (bankWord (2 + i));
        bank.words[(size_t) (10 + i)] = floatWord (bankWord (10 + i));
    }
    set (21, 1.0); // "Comp" pair
    set (22, 0.0);
    set (23, 3.1317985); // gain curve at the default position
    putRotation (bank, 25, toRotation (sections.detector1));
    set (34, design::detectorClamp);
    set (35, -design::detectorClamp);
    set (32, 0.0); set (33, -1.0); set (36, 1.0); set (37, 0.0); // section 2 passes y1
    const int s3[5] = { 38, 39, 40, 41, 42 }, s4[5] = { 45, 46, 47, 49, 50 }, s5[5] = { 48, 51, 52, 53, 54 };
    const int s6[5] = { 60, 61, 62, 63, 64 };
    setBiquad (s3, sections.bassLift);
    set (43, 1.0);
    set (44, -1.0);
    setBiquad (s4, gain (design::rectifierDrive));
    setBiquad (s5, gain (1.0));
    set (55, 1.0); set (56, 0.0); set (57, 0.25); set (58, 3.0); set (59, -2.0);
    setBiquad (s6, sections.light);
    set (65, 0.0); set (66, 0.0); set (67, 0.80645162); set (68, 0.62); set (69, -0.31);

    // The store settles at 1 / (1 - P[73]) times the drive it is fed.
    const double store = lightStoreDecay (g.modelRate());
    set (70, design::loopGain * (1.0 - store) / design::lightSlope);
    set (71, design::lightSlope);
    set (72, 1.0);
    set (73, store);
    set (74, 2.0);
    set (75, 1.0);
    set (76, 1.0e30); // no knee: gain A acts on the whole signal
    set (77, 0.0);
    set (78, 0.5);
    setInt (79, 10);
    set (80, 1.0);
    set (81, design::productGain * design::detectorHeadroom);
    set (82, 200.0); set (83, 0.0); // lower grid: gains 0 .. 0.5 on rows 0 .. 100
    set (84, 198.0); set (85, 0.5); // upper grid: gains 0.5 .. 1 on rows 0 .. 99
    set (86, cells.targetA); set (87, cells.targetB);
    set (88, cells.chargeA); set (89, cells.chargeB);
    set (90, cells.dischargeA); set (91, cells.dischargeB);
    set (92, 1.0); set (94, 0.0); bank.words[96] = floatWord (design::restGain);
    // Gain B uses gain A's law (P[93] = P[102], P[95] = P[20], P[97] = P[103]).
    set (98, 0.0); set (99, 0.0); set (100, 0.0); set (101, 0.0);
    set (102, 1.0); bank.words[103] = floatWord (design::restGain);
    set (20, 0.0);
    set (93, 1.0); set (95, 0.0); bank.words[97] = floatWord (design::restGain);

    set (105, design::outputGain);
    putRotation (bank, 106, toRotation (sections.input));
    putRotation (bank, 113, toRotation (sections.baseOutput));
    putRotation (bank, 120, toRotation (sections.modelOutput1));
    putRotation (bank, 127, toRotation (sections.modelOutput2));
    putRotation (bank, 134, withDcGain (toRotation (sections.ballistics), design::ballisticsDcGain));
    setInt (141, 1);
    set (142, design::meterLevelOffset);
    for (int mode = 0; mode < 3; ++mode)
        set (143 + mode, design::meterLevelScale[mode]);

    const auto row = knobRow (bank, 9092);
    for (int i = 0; i < knobSlotCount; ++i)
        bank.words[(size_t) knobSlots[i]] = row[(size_t) i];
    return bank;
}

std::array<std::uint32_t, knobSlotCount> knobRow (const ModelBank& bank, int h)
{
    std::array<std::uint32_t, knobSlotCount> row {};
    const double knob = h / 32768.0;
    for (int i = 0; i < knobSlotCount; ++i)
    {
        const int s = knobSlots[i];
        std::uint32_t w = bank.words[(size_t) s];
        if (s >= 3 && s <= 17)
            w = floatWord (bankWord (s));
        else if (s == 18)
            w = floatWord ((float) knob);
        else if (s == 19)
            w = floatWord (0.0f);
        else if (s == 24)
            w = floatWord ((float) (detectorGainForKnob (knob) / design::detectorHeadroom));
        row[(size_t) i] = w;
    }
    return row;
}
} // namespace tabledesign
