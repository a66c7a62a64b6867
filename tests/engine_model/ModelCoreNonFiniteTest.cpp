// What the model core makes of samples that are not finite and of overflows:
// silence in, a restarted model out, and never a state stuck on NaN.

#include "engine/ModelCore.h"
#include "tests/engine_model/ModelImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine::test
{
namespace
{
constexpr std::int32_t frames = 128;

void run (ModelImage& m, bool stereo, std::int32_t count = frames)
{
    model_core (m.image(), E, mainAt, sideAt, outAt, separateControlAt, stereo ? 1 : 0, count);
}

bool allFinite (ModelImage& m, std::int32_t index, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i)
        if (! std::isfinite (m.at (index + i)))
            return false;
    return true;
}
} // namespace

TEST (ModelCoreNonFinite, SamplesThatAreNotFiniteCountAsSilence)
{
    for (const bool stereo : { true, false })
    {
        SCOPED_TRACE (stereo ? "stereo" : "mono");
        auto poisoned = makeLivelyModel (frames, stereo);
        auto silenced = makeLivelyModel (frames, stereo);
        const std::pair<std::int32_t, float> words[] = {
            { mainAt + 10, NAN }, { mainAt + 19, INFINITY }, { sideAt + 14, -INFINITY }, { sideAt + 7, NAN },
        };
        for (auto [index, value] : words)
        {
            poisoned->at (index) = value;
            silenced->at (index) = 0.0f;
        }
        run (*poisoned, stereo);
        run (*silenced, stereo);

        const std::int32_t audioWords = stereo ? 2 * frames : frames + 1;
        EXPECT_EQ (poisoned->bits (outAt, audioWords), silenced->bits (outAt, audioWords));
        EXPECT_EQ (poisoned->bits (separateControlAt, frames + 1), silenced->bits (separateControlAt, frames + 1));
        EXPECT_EQ (poisoned->bits (E + 6, 31), silenced->bits (E + 6, 31));
    }
}

TEST (ModelCoreNonFinite, AStateWordThatIsNotFiniteIsClearedAtTheEndOfTheBlock)
{
    // Rounding toward zero turns overflows into the largest float, so only a word
    // that is already NaN or infinite can poison the model. The first rectifier
    // keeps such a filter word from the cells, so the gains stay finite during
    // the block; at its end the model restarts from the state a reset leaves.
    auto m = makeLivelyModel (frames, true);
    m->w (12) = NAN; // section 3, lane 0
    run (*m, true);

    EXPECT_TRUE (allFinite (*m, outAt, 2 * frames));
    EXPECT_TRUE (allFinite (*m, separateControlAt, frames + 1));
    for (std::int32_t n = 6; n < 32; ++n)
        EXPECT_EQ (m->w (n), 0.0f) << "word E+" << n;
    EXPECT_EQ (m->w (word::gainPair), 1.0f);
    EXPECT_EQ (m->w (word::gainPair + 1), 1.0f);

    run (*m, true);
    EXPECT_TRUE (allFinite (*m, outAt, 2 * frames));
    EXPECT_LT (m->w (word::gainPair), 0.9f) << "the model compresses again";
}

TEST (ModelCoreNonFinite, AGainThatIsNotFiniteRestartsTheModelAtOnce)
{
    // Resistance 1 - light: the drive of 1 in frame 1 makes it exactly 0, and the
    // division gives NaN. Frame 2 starts from gain 1.0, frame 3 is back at rest (0.5).
    auto m = makeTransparentModel();
    m->P (21) = 0.0f;
    m->P (22) = 1.0f;
    m->P (71) = -1.0f;
    m->P (96) = 0.5f;
    m->w (word::gainPair) = 0.5f;
    m->at (sideAt + 2) = 1.0f;
    run (*m, true, 8);

    EXPECT_TRUE (allFinite (*m, separateControlAt, 9));
    EXPECT_EQ (m->at (separateControlAt + 1), 0.5f);
    EXPECT_EQ (m->at (separateControlAt + 2), 1.0f);
    EXPECT_EQ (m->at (separateControlAt + 3), 0.5f);
    EXPECT_TRUE (allFinite (*m, E + 6, 28));
}
} // namespace engine::test
