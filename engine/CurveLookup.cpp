#include "engine/CurveLookup.h"

namespace engine
{
void curve_lookup (Image memory,
                   std::int32_t record,
                   std::int32_t input,
                   std::int32_t output,
                   std::int32_t count)
{
    const CurveMap curve = CurveMap::load (memory, record);
    const float* x = floatsAt (memory, input);
    float* y = floatsAt (memory, output);

    // Word by word in increasing order, each read before it is written, so that
    // any overlap of input and output behaves as the plain one-word loop. Four
    // words at a time keep that when the output does not start inside the input
    // above its first word.
    std::int32_t i = 0;
#if QX_CURVE_SSE
    if (output <= input || output >= input + count)
        for (; i + 4 <= count; i += 4)
            _mm_storeu_ps (y + i, curve.mapLanes (_mm_loadu_ps (x + i)));
#endif
    for (; i < count; ++i)
        y[i] = curve.map (x[i]);
}
} // namespace engine
