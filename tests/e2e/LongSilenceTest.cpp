// A track that goes quiet for a long time: the states that decay towards zero
// must not pass through the subnormal range, where every operation on them
// costs many times its normal price on the audio thread.
#include "Checks.h"

#include "processor/Processor.h"

#include <cfloat>

using namespace e2e;

namespace
{
bool isSubnormal (double x) { return x != 0.0 && std::abs (x) < DBL_MIN; }
} // namespace

TEST (LongSilence, LeavesNoSubnormalStateInTheZeroLatencyModel)
{
    const double rate = 8000;    // the decay is set in seconds: a low rate needs fewer samples
    Rig rig (Load::inProcess, rate, 2);
    rig.set ("Processing Mode", zeroLatency);
    rig.set ("Gain", 1.0f);
    rig.plugin->reset();
    auto& model = dynamic_cast<Processor&> (*rig.plugin).zeroLatencyModel;

    rig.run (noise (2, 4000, 1.0f), 500);
    const auto quiet = silence (2, 500);
    for (int second = 0; second < 40 * 16; ++second)
    {
        const auto out = rig.run (quiet, 500);
        ASSERT_TRUE (isSane (out, 32.0f)) << "after " << second / 16.0 << " s";
        for (double x : { model.envelope, model.outputPeak, model.dcState[0], model.dcState[1], model.detectorState[0],
                          model.detectorState[1], model.fastStage, model.slowStage })
            ASSERT_FALSE (isSubnormal (x)) << "after " << second / 16.0 << " s of silence";
    }
}
