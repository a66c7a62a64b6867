#pragma once

// Scales the fitted detector constants by closed-loop runs of the engine on the
// embedded tables and prints the scales and the figure they reach.
void refineOnEngine();
