#pragma once

// Fits the detector's bass lift (corner and zero-frequency lift of a first-order
// shelf in the detector's third section) by closed-loop runs of the engine
// against the "Zero Latency" model's settled output level across the spectrum.
// With no arguments it searches; with corner and lift it prints their figures.
void fitBassLift (int argc, char** argv);
