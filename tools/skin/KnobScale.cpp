/*
 * Finds where each printed number belongs by trying the knob's text function at 32769 evenly
 * spaced values.
 */
#include "KnobScale.h"

#include "processor/ParameterTexts.h"

namespace skin
{
std::vector<ScaleMark> knobScaleMarks()
{
    constexpr int positions = 32768;
    std::vector<ScaleMark> marks;
    marks.push_back ({ "Min", 0.0f, true });

    for (int n = 0; n <= 100; n += 5)
    {
        const juce::String label (n);
        int first = -1, last = -1;

        for (int k = 0; k <= positions; ++k)
        {
            if (knobTextFromValue ((float) k / (float) positions, 0) == label)
            {
                if (first < 0)
                    first = k;
                last = k;
            }
        }

        jassert (first >= 0);
        // The mean of the first and last hit is the middle of an unbroken run; hits from 100 to
        // 300 give 200 / 32768, about 0.0061.
        marks.push_back ({ label, (float) (first + last) * 0.5f / (float) positions, n % 10 == 0 });
    }

    marks.push_back ({ "Max", 1.0f, true });
    return marks;
}
} // namespace skin
