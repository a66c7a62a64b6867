#pragma once

#include <array>
#include <cstddef>

// Coordinate search with shrinking multiplicative steps: every coordinate of x
// is tried multiplied and divided by (1 + step), the best improvement so far is
// kept, and the step halves when no trial improves, down to smallestStep.
// Returns the error at the final x.
template <std::size_t N, typename Error>
double coordinateSearch (std::array<double, N>& x, double step, double smallestStep, Error error)
{
    double best = error (x);
    while (step > smallestStep)
    {
        bool improved = false;
        for (std::size_t k = 0; k < N; ++k)
            for (double dir : { 1.0 + step, 1.0 / (1.0 + step) })
            {
                auto trial = x;
                trial[k] *= dir;
                const double e = error (trial);
                if (e < best)
                {
                    best = e;
                    x = trial;
                    improved = true;
                }
            }
        if (! improved)
            step *= 0.5;
    }
    return best;
}
