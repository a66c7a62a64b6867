#include "engine/CurveLookup.h"

#include <cmath>

namespace engine
{
void curve_lookup (Image memory,
                   std::int32_t record,
                   std::int32_t input,
                   std::int32_t output,
                   std::int32_t count)
{
    const float* curve = floatsAt (memory, intAt (memory, record + CurveRecord::first_word));
    const float maxIndex = floatAt (memory, record + CurveRecord::max_index);
    const float scale = floatAt (memory, record + CurveRecord::scale);
    const float offset = floatAt (memory, record + CurveRecord::offset);
    const float* x = floatsAt (memory, input);
    float* y = floatsAt (memory, output);

    // Word by word in increasing order, each read before it is written, so that
    // any overlap of input and output behaves as the plain one-word loop.
    for (std::int32_t i = 0; i < count; ++i)
    {
        float v = (scale * x[i]) + offset;
        if (v > maxIndex || std::isnan (v))
            v = maxIndex;
        if (v < 0.0f)
            v = 0.0f;
        const auto k = static_cast<std::int32_t> (v);
        const float f = v - static_cast<float> (k);
        y[i] = ((1.0f - f) * curve[k]) + (f * curve[k + 1]);
    }
}
} // namespace engine
