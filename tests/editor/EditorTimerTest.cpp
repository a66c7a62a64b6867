#include "EditorTestSupport.h"

using namespace editortest;
using Access = EditorTestAccess;

namespace
{
class EditorTimer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = std::make_unique<Editor> (processor);
        editor->setVisible (true);
        editor->setCachedComponentImage (repaints = new RepaintRecorder());
        editor->timerCallback();
        repaints->clear();
    }

    void TearDown() override { editor->setCachedComponentImage (nullptr); }

    // One tick that sees audio running (the block counter moved) and a time
    // step of dtMs since the previous tick.
    void tick (double dtMs, bool audioRunning = true)
    {
        if (audioRunning)
            processor.blockCounter.fetch_add (1);
        Access::lastTickMs (*editor) = juce::Time::getMillisecondCounterHiRes() - dtMs;
        editor->timerCallback();
    }

    float glow() { return Access::tubeGlow (*editor); }

    juce::Rectangle<int> scaled (juce::Rectangle<float> logical) const
    {
        return logical.transformedBy (juce::AffineTransform::scale ((float) editor->getWidth() / 950.0f))
            .getSmallestIntegerContainer();
    }

    bool repainted (juce::Rectangle<int> area) const
    {
        return std::find (repaints->areas.begin(), repaints->areas.end(), area) != repaints->areas.end();
    }

    Processor processor;
    std::unique_ptr<Editor> editor;
    RepaintRecorder* repaints = nullptr;
};

// Allowed error from the few microseconds between the test's clock reading and
// the timer's.
constexpr float clockSlack = 2e-4f;
} // namespace

TEST_F (EditorTimer, GlowRisesAndFallsWithItsTimeConstants)
{
    processor.outputRms.store (0.01f); // -40 dB: target 20 / 48
    const float target = 20.0f / 48.0f;

    tick (20.0);
    EXPECT_NEAR (glow(), target * (1.0f - (float) std::exp (-0.020 / 0.035)), clockSlack);
    for (int i = 0; i < 30; ++i)
        tick (16.0);
    EXPECT_NEAR (glow(), target, 1e-4f);

    // The host stops calling: for 120 ms the glow holds its target, then
    // falls with 160 ms and snaps to 0 below 0.001.
    Access::lastBlockChangeMs (*editor) = juce::Time::getMillisecondCounterHiRes() - 100.0;
    tick (16.0, false);
    EXPECT_NEAR (glow(), target, 1e-4f);
    Access::lastBlockChangeMs (*editor) = juce::Time::getMillisecondCounterHiRes() - 130.0;
    const float before = glow();
    tick (50.0, false);
    EXPECT_NEAR (glow(), before * (float) std::exp (-0.050 / 0.16), clockSlack);

    Access::tubeGlow (*editor) = 0.00105f;
    tick (16.0, false);
    EXPECT_EQ (glow(), 0.0f);
}

TEST_F (EditorTimer, GlowTargetIsZeroWithoutAudibleOutput)
{
    struct Case { const char* what; float rms; bool power, bypass; };
    const Case cases[] = {
        { "rms exactly 0.001", 0.001f, true, false },
        { "silence", 0.0f, true, false },
        { "nan", std::numeric_limits<float>::quiet_NaN(), true, false },
        { "infinite", std::numeric_limits<float>::infinity(), true, false },
        { "power off", 0.5f, false, false },
        { "master bypass", 0.5f, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.outputRms.store (c.rms);
        setPlain (processor, "power", c.power ? 1.0f : 0.0f);
        setPlain (processor, "master_bypass", c.bypass ? 1.0f : 0.0f);
        Access::tubeGlow (*editor) = 0.0f;
        tick (16.0);
        EXPECT_EQ (glow(), 0.0f);
    }

    // Loud output saturates the target at 1 (-12 dB and above).
    processor.outputRms.store (0.5f);
    setPlain (processor, "power", 1.0f);
    setPlain (processor, "master_bypass", 0.0f);
    tick (100.0);
    EXPECT_NEAR (glow(), 1.0f - (float) std::exp (-0.1 / 0.035), clockSlack);
}

TEST_F (EditorTimer, RepaintsOnlyTheTubeOrNeedleWhenNothingElseChanged)
{
    for (int width : { 950, 713, 1900 })
    {
        SCOPED_TRACE (width);
        resize (*editor, width);
        processor.needlePosition.store (0.6f);
        editor->timerCallback();
        repaints->clear();

        // Nothing changed: nothing repainted.
        tick (16.0, false);
        EXPECT_EQ (repaints->fullRepaints, 0);
        EXPECT_TRUE (repaints->areas.empty());

        // A needle move inside one frame repaints nothing; into another frame
        // only the needle's rectangle.
        processor.needlePosition.store (0.6f + 0.05f / 104.0f);
        tick (16.0, false);
        EXPECT_TRUE (repaints->areas.empty());
        processor.needlePosition.store (0.7f);
        tick (16.0, false);
        EXPECT_EQ (repaints->fullRepaints, 0);
        EXPECT_EQ (repaints->areas, (std::vector<juce::Rectangle<int>> { scaled ({ 404.0f, 135.0f, 142.0f, 51.0f }) }));
        repaints->clear();

        // A glow step of one 8-bit level repaints the tube's rectangle.
        processor.outputRms.store (0.1f);
        tick (16.0);
        EXPECT_EQ (repaints->fullRepaints, 0);
        EXPECT_TRUE (repainted (scaled ({ 416.0f, 216.0f, 118.0f, 67.0f })));
        processor.outputRms.store (0.0f);
        Access::tubeGlow (*editor) = 0.0f;
        tick (16.0, false);
        repaints->clear();
    }

    EXPECT_EQ (scaled ({ 404.0f, 135.0f, 142.0f, 51.0f }), juce::Rectangle<int> (808, 270, 284, 102));
}

TEST_F (EditorTimer, RepaintsEverythingWhenAWatchedValueChanges)
{
    const auto expectFull = [this] (const char* what) {
        SCOPED_TRACE (what);
        tick (16.0, false);
        EXPECT_EQ (repaints->fullRepaints, 1);
        repaints->clear();
        tick (16.0, false);
        EXPECT_EQ (repaints->fullRepaints, 0);
        repaints->clear();
    };

    for (const char* id : Editor::watchedParameterIds)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
        expectFull (id);
    }

    processor.setLatencySamples (processor.getLatencySamples() + 32);
    expectFull ("latency");
    processor.sampleRate.store (48000.0);
    expectFull ("sample rate");

    // A sample rate that is not a number counts as changed on every tick.
    processor.sampleRate.store (std::numeric_limits<double>::quiet_NaN());
    for (int i = 0; i < 3; ++i)
    {
        tick (16.0, false);
        EXPECT_EQ (repaints->fullRepaints, 1);
        repaints->clear();
    }
}

TEST_F (EditorTimer, WritesThePresetNameAndToggleStates)
{
    EXPECT_EQ (Access::presetButton (*editor).getButtonText(), processor.getPresetName());
    EXPECT_TRUE (Access::inputButton (*editor).getToggleState());

    processor.parameters.state.setProperty ("presetName", "Vocal Leveler", nullptr);
    setPlain (processor, "master_bypass", 1.0f);
    editor->timerCallback();
    EXPECT_EQ (Access::presetButton (*editor).getButtonText(), "Vocal Leveler");
    EXPECT_FALSE (Access::inputButton (*editor).getToggleState());

    // Slot buttons follow the active slot; selecting one refreshes at once.
    EXPECT_TRUE (Access::slotButton (*editor, 0).getToggleState());
    EXPECT_FALSE (Access::slotButton (*editor, 1).getToggleState());
    editor->selectSlot (1);
    EXPECT_FALSE (Access::slotButton (*editor, 0).getToggleState());
    EXPECT_TRUE (Access::slotButton (*editor, 1).getToggleState());

    // The name is compared with case.
    processor.parameters.state.setProperty ("presetName", "vocal leveler", nullptr);
    editor->timerCallback();
    EXPECT_EQ (Access::presetButton (*editor).getButtonText(), "vocal leveler");
}

// The preset window sits beside the editor; once the editor moves or changes
// size it would be out of place, so it is hidden.
TEST_F (EditorTimer, MovingOrResizingHidesThePresetWindow)
{
    editor->setCachedComponentImage (nullptr);
    editor->addToDesktop (0);
    editor->setTopLeftPosition (400, 300);

    const auto show = [this] {
        editor->togglePresetWindow();
        ASSERT_NE (Access::presetWindow (*editor), nullptr);
        ASSERT_TRUE (Access::presetWindow (*editor)->isVisible());
    };

    show();
    editor->timerCallback();
    EXPECT_TRUE (Access::presetWindow (*editor)->isVisible());
    editor->setTopLeftPosition (420, 300);
    EXPECT_FALSE (Access::presetWindow (*editor)->isVisible());

    show();
    resize (*editor, 1200);
    EXPECT_FALSE (Access::presetWindow (*editor)->isVisible());

    editor->removeFromDesktop();
}
