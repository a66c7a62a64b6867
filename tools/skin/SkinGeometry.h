#pragma once

#include <juce_graphics/juce_graphics.h>

// Where things sit on the panel, in panel units (950 x 263). The editor draws
// the control strips into fixed rectangles; the panel art must print scales and
// labels around those same rectangles, so both sides read these values.
namespace skin::geometry
{
using P = juce::Point<float>;

constexpr float degrees = juce::MathConstants<float>::pi / 180.0f;

// The two large knobs: 84-unit frames whose pointer sweeps 300 degrees.
const P gainCentre { 272.0f, 154.0f };
const P peakCentre { 678.0f, 154.0f };
constexpr float knobSweepStart = -150.0f * degrees;
constexpr float knobSweep = 300.0f * degrees;
inline float knobAngle (float value) { return knobSweepStart + knobSweep * value; }

// Meter selector: its pointer aims at the three printed labels.
const P meterSwitchCentre { 801.0f, 89.0f };
const P meterLabelPlus10 { 749.0f, 52.0f };
const P meterLabelGR { 801.0f, 37.0f };
const P meterLabelPlus4 { 850.0f, 52.0f };

// Toggle switches: lever up is the switch's value 1.
const P modeCentre { 98.0f, 178.0f };
const P powerCentre { 801.0f, 178.0f };

// Mix knob: the editor turns the panel's content inside a 13-unit circle about
// this centre, by (mix - 1) * 270 degrees; the printed pointer therefore marks
// mix = 1 at the clockwise end of its sweep.
const P mixCentre { 148.5f, 178.0f };
constexpr float mixRadius = 6.5f;
constexpr float mixSweepStart = -135.0f * degrees;
constexpr float mixSweep = 270.0f * degrees;

// VU meter: the window (also the power-off cover) and the needle's pivot,
// which sits below the window's lower edge.
const juce::Rectangle<float> meterWindow { 394.0f, 72.0f, 162.0f, 78.0f };
const juce::Rectangle<float> needleArea { 404.0f, 99.0f, 142.0f, 51.0f };
const P needlePivot { 475.0f, 162.0f };
constexpr float needleLength = 62.0f;
constexpr float needleSweepStart = -55.0f * degrees;
constexpr float needleSweep = 110.0f * degrees;
inline float needleAngle (float position) { return needleSweepStart + needleSweep * position; }

// The tube, drawn stretched into this rectangle over a window in the plate.
const juce::Rectangle<float> tubeArea { 425.8f, 185.0f, 98.4f, 42.0f };
} // namespace skin::geometry
