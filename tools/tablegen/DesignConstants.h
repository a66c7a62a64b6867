#pragma once

// The design constants from which the whole numerical table block is computed.
// Rates are per second unless said; "model rate" is the engine's internal rate
// (the base rate times the oversampling factor: 176.4 or 192 kHz in every set).
namespace tabledesign::design
{
// --- Resampler sets (cutoff as a fraction of the model rate) -----------------
// Fourfold: -6 dB at 0.13 (22.9 kHz at 44.1): flat to 20.4 kHz, ~100 dB from
// 25.5 kHz, so the image of a 15 kHz tone (29.1 kHz) is buried.
inline constexpr double up4Cutoff = 0.13;
inline constexpr double up4Beta = 10.0;
// Twofold: -6 dB at the base Nyquist (0.25); ~90 dB stop band, flat to 43 kHz at 96 kHz.
inline constexpr double up2Cutoff = 0.25;
inline constexpr double up2Beta = 9.0;
// Onefold: a gentle low-pass at 0.4 (70 kHz) that leaves the audio band untouched.
inline constexpr double up1Cutoff = 0.4;
inline constexpr double up1Beta = 6.0;

// --- Filter sections ---------------------------------------------------------
// Input and model-rate output high-passes (Hz, first order like the reference
// model's DC blocker): block DC, including the offset the asymmetric output curve
// creates, with < 0.05 dB loss at 20 Hz.
inline constexpr double dcBlockHz = 2.0;
// Model-rate low-pass before the output curve (Hz): keeps ultrasonic content out
// of the saturation while staying flat (< 0.3 dB) to 40 kHz.
inline constexpr double outputLowPassHz = 80000.0;
// Needle ballistics: a first-order low-pass with a 65 ms time constant, which
// reaches 99 % in 300 ms like a VU meter; zero-frequency gain 0.07406 maps the
// "GR" reading of an idle engine to the needle's rest at 0.599.
inline constexpr double ballisticsSeconds = 0.065;
inline constexpr double ballisticsDcGain = 0.07406;
// Meter scaling (P[142..145]): the level offset, then the level scale of each
// meter mode in the parameter's choice order ("+10", "GR", "+4"). With the
// ballistics' gain, "GR" at gain 1 reads 0.599 (0 VU), and "+4" reads 5.8 dB
// hotter than "+10".
inline constexpr float meterLevelOffset = 0.0751061f;
inline constexpr float meterLevelScale[3] = { 46.004658f, 8.0071955f, 89.553101f };

// --- Detector ---------------------------------------------------------------
// Bass weighting of the detector: a shelf of +3.5 dB below 300 Hz, (s + 1.5 ws) /
// (s + ws), which is the transfer of the reference model's x + 0.5 * LP300(x),
// combined with a 20 Hz high-pass so the cells never see DC.
inline constexpr double detectorShelfHz = 300.0;
inline constexpr double detectorShelfLift = 0.5;
inline constexpr double detectorHighPassHz = 20.0;
// Bass lift of the detector (third section, first-order shelf): the reference
// detector's 1.26 ms envelope follows the squared ripple of a low sine, and its
// fast stage (1.4 ms attack, 71 ms release) holds the ripple's peaks, so below
// about 60 Hz it reads up to 3 dB (twice the power) above the sine's mean
// level. The engine's light store reads the mean, so its detector lifts the
// bass by up to that much. Lift and corner fitted by "tools/tablefit --bass"
// (closed loop on the engine, 40 Hz to 10 kHz against the reference model's
// settled output level): the corner sits above the ripple's 63 Hz because it
// also makes up for the 20 Hz high-pass.
inline constexpr double detectorBassLift = 1.4;
inline constexpr double detectorBassLiftHz = 89.7;
// Clamp of the weighted detector (linear): only a safety bound for transients.
inline constexpr double detectorClamp = 4.0;
// Gain in front of the dead-zone rectifier (linear): the detector clamp at 1.0
// then sits this far above the rectifier's threshold of 1.0, which bounds the
// largest reduction like the reference surface's maximum.
inline constexpr double rectifierDrive = 6.0;
// Gain between the odd dead-zone rectifier and the square-law rectifier that
// turns the detector signal into light (fitted by tools/tablefit together with
// loopGain: its static model, then "--engine" on the engine itself, reached a
// settled reduction within 0.93 dB of the reference "Comp" rows 6 and 21).
inline constexpr double lightGain = 1.00104;

// --- Photocells ---------------------------------------------------------------
// Light-to-resistance slope (per unit light): steep enough that the light of
// ordinary reductions stays below what saturates the cells (discharge rate over
// charge rate), so both cells keep their share of the light's memory.
inline constexpr double lightSlope = 1500.0;
// Persistence of the light store (s): the first-order lag that smooths the
// rectified detector signal (a 2 kHz ripple falls to about 0.2 %) and, inside
// the feedback loop, sets the attack (16 ms to 90 % after a 10 dB step) and with
// the fast cell the first stage of the release (half the recovery in ~70 ms).
inline constexpr double lightStoreSeconds = 0.06;
// Static loop gain (slope * drive scale) of the drive-to-gain law.
inline constexpr double loopGain = 45.227;
// Fast cell: charge rate per unit light and discharge time (51.5 ms).
inline constexpr double cellAChargePerSecond = 0.0248 * 176400.0;
inline constexpr double cellADischargeSeconds = 1.0 / (1.1e-4 * 176400.0);
// Slow cell: charge rate per unit light and discharge time (0.8 s): the slow
// second stage of the release.
inline constexpr double cellBChargePerSecond = 0.0083 * 176400.0;
inline constexpr double cellBDischargeSeconds = 1.0 / (7.1e-6 * 176400.0);
// Share of the light's memory that the fast cell carries; the slow cell carries
// the rest, which gives the release its second stage (90 % of the recovery only
// after ~0.7 s, like the reference model's slow release).
inline constexpr double fastCellShare = 0.5;
// Gain at rest: the largest float below 1, so that the idle gain under the
// model core's rounding toward zero is steady.
inline constexpr float restGain = 0.99999994f;

// --- Audio path ---------------------------------------------------------------
// Model product gain (as the audio reaches the output curve, see detectorHeadroom)
// and fixed output gain: their product (0.61) cancels the
// gain curve's +4.3 dB over the reference model's knob table; the output gain
// of 1.62 puts the curve's ceiling (1.01) at the reference saturation's 1.636.
inline constexpr double productGain = 0.376;
// Detector headroom: the filter bank passes the main stream this many times lower,
// the model product gain (P[81]) restores it, so the audio and the output meter
// are unchanged, and the detector gain drops by it, so "Comp" is unchanged too. In "Limit" the raw side
// chain's fixed weight then counts this much less against the model product:
// 1 (no headroom) left the settled "Limit" reduction up to 9.9 dB above the
// reference row 21; 3.5 brings rows 6 and 21 within 0.64 dB and every factory
// program's output level within 0.89 dB of "Zero Latency" (2.5 and 4 miss).
inline constexpr double detectorHeadroom = 3.5;
inline constexpr double outputGain = 1.62;
// Third-order colour of the audio polynomial: Q(w) = 1 + colour * w gives about
// 0.1 % third harmonic at -10 dBFS.
inline constexpr double colour = 0.04;
// Output curve: slope 1 at 0, bending toward +1.0433 / -1.2918 with the reference
// saturation's exponent; its ends (at inputs 1.4612 and -3.882) come out at about
// 1.01 and -1.29.
inline constexpr double curveExponent = 5.084301514658171;
inline constexpr double curveCeilingPositive = 1.0433;
inline constexpr double curveCeilingNegative = 1.2918;

// --- Peak Reduct law -----------------------------------------------------------
// Detector gain at the default position (linear; the engine refinement of
// tools/tablefit gave 2.05, raised to 2.2 so that the factory programs' output
// levels in "Comp" agree with "Zero Latency" within 0.81 dB, at a settled
// reduction still within 1.14 dB of its "Comp" rows 6 and 21). Other positions
// shift it by the reference surface's change of threshold, read per row where
// the row's reduction reaches thresholdReductionDb; no detector drive at or
// below 0.05 (rows 0 and 1 reduce nothing), a smooth fade-in up to 0.1.
inline constexpr double detectorGainAtDefault = 2.2;
inline constexpr double thresholdReductionDb = 3.0;
inline constexpr double knobSilentBelow = 0.05;
inline constexpr double knobFullFrom = 0.1;

// --- Gain knob curve -------------------------------------------------------------
// Anchor points (knob position, linear gain). Position 1774 holds the floor; the
// curve jumps to gainFloorDb at 1775 (where the knob scale passes 0) and is straight
// in dB up to the reference table's steep rise between 0.09 and 0.10 (2949 and
// 3277, its values times the +4.3 dB offset); from 3277 on it follows the
// reference knob table times a ratio (about 1.64) interpolated between anchors.
struct GainAnchor
{
    int position;
    float gain;
};
inline constexpr double gainFloorDb = -120.0;
inline constexpr GainAnchor gainAnchors[] = {
    { 1774, 1.2589254e-23f }, { 2949, 1.3551e-4f },  { 3277, 0.13092f },    { 4000, 0.27049f },
    { 9092, 2.245143f },     { 10547, 3.1317985f }, { 16384, 8.7096357f }, { 24000, 47.182629f },
    { 30994, 125.89254f },
};
inline constexpr int firstReferenceAnchor = 2;
} // namespace tabledesign::design
