#pragma once

#include "processor/SmoothCrossfade.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The processing-mode switch while audio runs. The mode being switched to
// starts from a reset and runs unheard: for a warm-up in which it holds the
// reduction of the mode that is heard (the processor hands it over), so that
// its filters settle under that reduction; then, released, on its own for the
// engine's latency and a little more, so that nothing of the hold reaches the
// output; then the two crossfade. Until the fade has ended both modes run, so
// a switch back turns the fade round, and one made before the fade drops the
// new mode before it is ever heard.
class ModeSwitch
{
public:
    static constexpr double warmUpSeconds = 0.01;
    static constexpr double settleSeconds = 0.002;    // beyond the engine's latency
    static constexpr double fadeSeconds = 0.01;

    enum class Change
    {
        none,
        start,     // the requested mode is not running: reset it and hand it over
        cancel,    // back to the heard mode before the other's fade: the other stops
        turn       // back during the crossfade: it turns round
    };

    // Rests on a mode at once.
    void reset (double sampleRate, int engineLatency, bool zeroLatency) noexcept
    {
        warmUpLength = std::max (1, (int) std::lround (sampleRate * warmUpSeconds));
        settleLength = std::max (0, engineLatency) + (int) std::lround (sampleRate * settleSeconds);
        fade.reset (sampleRate, fadeSeconds, zeroLatency);
        targetMode = zeroLatency;
        runs[0] = ! zeroLatency;
        runs[1] = zeroLatency;
        warmUpLeft = settleLeft = 0;
    }

    Change request (bool zeroLatency) noexcept
    {
        if (zeroLatency == targetMode)
            return Change::none;
        targetMode = zeroLatency;
        if (! runs[zeroLatency])
        {
            runs[zeroLatency] = true;
            warmUpLeft = warmUpLength;
            settleLeft = settleLength;
            return Change::start;
        }
        if (warming())
        {
            warmUpLeft = settleLeft = 0;
            runs[! zeroLatency] = false;
            return Change::cancel;
        }
        fade.moveTo (zeroLatency);
        return Change::turn;
    }

    // The mode the path is on or moving to.
    bool target() const noexcept { return targetMode; }
    bool running (bool zeroLatency) const noexcept { return runs[zeroLatency]; }
    // Before the fade: the new mode runs unheard.
    bool warming() const noexcept { return warmUpLeft > 0 || settleLeft > 0; }
    // In the warm-up proper, where the new mode holds the handed-over reduction.
    bool holding() const noexcept { return warmUpLeft > 0; }
    bool restingOn (bool zeroLatency) const noexcept
    {
        return targetMode == zeroLatency && ! warming() && fade.atRest() && ! runs[! zeroLatency];
    }
    // The mode that weighs more in the output.
    bool heardZeroLatency() const noexcept { return fade.louderSide(); }

    // Samples that may run before the next step of the switch; a stretch is cut there.
    int untilNextStep() const noexcept
    {
        return warmUpLeft > 0 ? warmUpLeft : settleLeft > 0 ? settleLeft : std::numeric_limits<int>::max();
    }

    // Weight of "Zero Latency" in the next sample.
    float nextWeight() noexcept { return fade.nextWeight(); }

    // Counts samples that have run, never past the next step. Returns true
    // when the warm-up ended with them: the caller releases the hold.
    bool advance (int samples) noexcept
    {
        if (warmUpLeft > 0)
        {
            warmUpLeft -= std::min (samples, warmUpLeft);
            if (warmUpLeft == 0 && settleLeft == 0)
                fade.moveTo (targetMode);
            return warmUpLeft == 0;
        }
        if (settleLeft > 0)
        {
            settleLeft -= std::min (samples, settleLeft);
            if (settleLeft == 0)
                fade.moveTo (targetMode);
        }
        else if (fade.atRest())
        {
            runs[! fade.heading()] = false;    // faded out: it stops
        }
        return false;
    }

private:
    SmoothCrossfade fade;
    bool targetMode = false;
    bool runs[2] { true, false };
    int warmUpLength = 0, settleLength = 0;
    int warmUpLeft = 0, settleLeft = 0;
};
