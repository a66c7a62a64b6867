// Meter levels per mode, and the needle that the pipeline's ballistics section
// makes of them.

#include "engine/FilterSection.h"
#include "engine/MeterDetector.h"
#include "tests/engine_model/ModelImage.h"

#include <gtest/gtest.h>

namespace engine::test
{
namespace
{
constexpr std::int32_t audioAt = E + word::modelOutput;
// The control buffer serves as input and output: gain reduction mode reads gains from it, and the
// levels then replace them.
constexpr std::int32_t levelsAt = E + word::controlBuffer;
constexpr float untouched = 1234.5f;

std::unique_ptr<ModelImage> makeMeter (int mode, const std::vector<float>& scaling)
{
    auto m = std::make_unique<ModelImage>();
    // The detector is handed only E, so the mode and scales have to reach it through memory. The
    // mode is stored as an integer, the scaling values as floats.
    m->intAt (E + word::bankPointer) = E + word::bank;
    m->intAt (E + word::bank + slot::meterMode) = mode;
    // The first value is the offset; the scales for modes 0, 1 and 2 follow in that order.
    for (std::size_t i = 0; i < scaling.size(); ++i)
        m->P (slot::meterScaling + static_cast<std::int32_t> (i)) = scaling[i];
    return m;
}
} // namespace

TEST (MeterDetector, LevelOfEachModeWithItsOwnScale)
{
    // Offset 0.125; scales 2 ("+10"), 8 ("GR"), 4 ("+4").
    const std::vector<float> stereoAudio { -0.5f, 0.75f, 0.25f, -1.0f, 0.0f, 0.0f, -0.0f, -0.125f };
    const std::vector<float> gains { 1.0f, 0.5f, -0.25f, 0.75f };
    struct Case
    {
        const char* name;
        int mode;
        bool stereo;
        std::vector<float> audio, control, levels;
    };
    // A level is offset + scale * magnitude. In mode 0 the pair (-0.5, 0.75) gives 0.125 + 2 *
    // 0.75 = 1.625. Unused inputs are chosen to show: a control word of 9 would give at least
    // 18.125, and NaN audio would fail the comparison. Without stereo, each audio word is a frame
    // of its own.
    const Case cases[] = {
        { "+10, larger magnitude of the pair", 0, true, stereoAudio, { 9, 9, 9, 9 }, { 1.625f, 2.125f, 0.125f, 0.375f } },
        { "+4, larger magnitude of the pair", 2, true, stereoAudio, { 9, 9, 9, 9 }, { 3.125f, 4.125f, 0.125f, 0.625f } },
        { "+4, one channel", 2, false, stereoAudio, { 9, 9, 9, 9 }, { 2.125f, 3.125f, 1.125f, 4.125f } },
        { "+10, three frames", 0, true, stereoAudio, { 9, 9, 9, 9 }, { 1.625f, 2.125f, 0.125f } },
        { "GR reads only the control words", 1, true, std::vector<float> (8, NAN), gains, { 8.125f, 4.125f, 2.125f, 6.125f } },
        { "GR, one channel", 1, false, std::vector<float> (8, NAN), gains, { 8.125f, 4.125f, 2.125f, 6.125f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto m = makeMeter (c.mode, { 0.125f, 2.0f, 8.0f, 4.0f });
        m->put (audioAt, c.audio);
        m->put (levelsAt, c.control);
        // Must come after the control words are put, because in the three-frame case this replaces
        // the fourth of them.
        m->at (levelsAt + static_cast<std::int32_t> (c.levels.size())) = untouched;
        const auto frames = static_cast<std::int32_t> (c.levels.size());
        meter_detector (m->image(), E, audioAt, levelsAt, c.stereo ? 1 : 0, frames);

        for (std::int32_t k = 0; k < frames; ++k)
            EXPECT_EQ (m->at (levelsAt + k), c.levels[static_cast<std::size_t> (k)]) << "frame " << k;
        EXPECT_EQ (m->at (levelsAt + frames), untouched);
    }
}

TEST (MeterNeedle, SettlesWhereTheStoredScalesPutIt)
{
    // The stored level scales, and a ballistics section with the stored sets'
    // gain at zero frequency (0.07406) that settles within a block.
    const std::vector<float> storedScaling { 0.0751061f, 46.004658f, 8.0071955f, 89.553101f };
    const std::vector<float> ballistics { 1.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.07406f };
    constexpr std::int32_t n = 128;
    struct Case
    {
        const char* name;
        int mode;
        float peak, otherChannel, gainA, needle, tolerance;
    };
    // The needle is (offset + scale * magnitude) * 0.07406. Gain 1 gives (0.0751 + 8.0072) *
    // 0.07406, about 0.599; a peak of 0.3 gives (0.0751 + 13.8014) * 0.07406, about 1.028. In
    // silence only the offset remains, about 0.0056.
    const Case cases[] = {
        { "GR at gain 1", 1, 0.0f, 0.0f, 1.0f, 0.599f, 0.001f },
        { "GR at the resting gain", 1, 0.0f, 0.0f, floatOf (0x3F7FFFFFu), 0.599f, 0.001f },
        { "GR at 6 dB of reduction", 1, 0.0f, 0.0f, 0.5f, 0.30f, 0.005f },
        { "+10 at a peak of 0.3, above full scale", 0, 0.3f, -0.1f, 1.0f, 1.03f, 0.005f },
        { "+10 in silence", 0, 0.0f, 0.0f, 1.0f, 0.0056f, 0.0001f },
        { "+4 in silence", 2, 0.0f, 0.0f, 1.0f, 0.0056f, 0.0001f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto m = makeMeter (c.mode, storedScaling);
        m->put (E + word::bank + slot::meterSection, ballistics);
        // The section's state carries over from block to block, but the gains must be written
        // again each time because the detector and the filter both overwrite them.
        for (int block = 0; block < 4; ++block)
        {
            for (std::int32_t k = 0; k < n; ++k)
            {
                // The sign alternates while the magnitude stays constant, so the level is steady
                // only if the detector drops the sign; signed values would average out in the
                // filter.
                m->at (audioAt + 2 * k) = k % 2 == 0 ? c.peak : -c.peak;
                m->at (audioAt + 2 * k + 1) = c.otherChannel;
                m->at (levelsAt + k) = c.gainA;
            }
            meter_detector (m->image(), E, audioAt, levelsAt, 1, n);
            // Filters the levels in place, so it has to follow the detector.
            filter_section_mono (m->image(), levelsAt, levelsAt, n, E + word::bank + slot::meterSection,
                                 E + word::meterSectionState);
        }
        // The last word has had the longest time to settle.
        EXPECT_NEAR (m->at (levelsAt + n - 1), c.needle, c.tolerance);
    }
}
} // namespace engine::test
