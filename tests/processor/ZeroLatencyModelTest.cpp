/*
 * Checks the zero-latency model and its reduction tables, reading the model's public state between
 * calls as well as its audio. The table tests pin the shape and figures of the comp and limit
 * surfaces. The model tests then go through preparedModel, setTargets and processFrame, because
 * the first setTargets after a clear snaps the smoothed values to their targets while a later one
 * leaves them to glide. Smoothing, envelope, stages and meters live in the model and carry over
 * from frame to frame.
 */
#include "processor/ZeroLatencyModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int rows = ZeroLatencyModel::curveRows;
constexpr int cols = ZeroLatencyModel::curveColumns;

// Tables are stored row by row: a row is a setting of the peak control, a column a step of signal
// level.
double at (const double* table, int row, int col)
{
    return table[row * cols + col];
}

std::unique_ptr<ZeroLatencyModel> preparedModel (double fs = 48000.0)
{
    auto model = std::make_unique<ZeroLatencyModel>();
    model->prepare (fs);
    model->clearState();
    return model;
}

// Runs a stereo sine of the given amplitude through the model; returns the outputs.
std::vector<float> runSine (ZeroLatencyModel& model, float amplitude, int samples, double fs = 48000.0)
{
    std::vector<float> out;
    for (int i = 0; i < samples; ++i)
    {
        // The sine starts at phase zero on each call, while the model keeps its state from the
        // last one.
        const float x = amplitude * (float) std::sin (2.0 * 3.141592653589793 * 1000.0 * i / fs);
        float frame[2] = { x, x };
        model.processFrame (frame, 2);
        out.push_back (frame[0]);
    }
    return out;
}
} // namespace

TEST (CurveTables, SurfacesMeetTheirShape)
{
    for (const double* t : { compCurveTable, limitCurveTable })
    {
        // Rows 0 and 1 mean no reduction at any level, and rows 21 and 22 are equal, so the
        // surface stays flat over the last row step.
        for (int k = 0; k < cols; ++k)
        {
            EXPECT_EQ (at (t, 0, k), 0.0);
            EXPECT_EQ (at (t, 1, k), 0.0);
            EXPECT_EQ (at (t, 22, k), at (t, 21, k));
        }
        for (int j = 0; j < rows; ++j)
            for (int k = 0; k < cols; ++k)
            {
                EXPECT_GE (at (t, j, k), 0.0);
                if (k > 0)
                {
                    EXPECT_GE (at (t, j, k), at (t, j, k - 1)) << j << "," << k;
                }
                if (j > 0)
                {
                    EXPECT_GE (at (t, j, k), at (t, j - 1, k)) << j << "," << k;
                }
                EXPECT_GE (at (limitCurveTable, j, k), at (compCurveTable, j, k) - 1e-9);
            }
    }
    EXPECT_EQ (*std::max_element (compCurveTable, compCurveTable + rows * cols), 38.50123988);
    EXPECT_EQ (*std::max_element (limitCurveTable, limitCurveTable + rows * cols), 43.29640298);
}

TEST (CurveTables, CompAndLimitDifferOnlyAboveTheKnee)
{
    // Gives the first column where the two tables part, or cols if the row is the same in both.
    // Columns are 3 dB apart and start at -54 dB, so column 16 is -6 dB, column 10 is -24 dB and
    // column 2 is -48 dB: in the rows tested, a higher setting makes limit differ from a lower
    // level on.
    auto firstDifference = [] (int row) {
        for (int k = 0; k < cols; ++k)
            if (at (compCurveTable, row, k) != at (limitCurveTable, row, k))
                return k;
        return cols;
    };
    EXPECT_EQ (firstDifference (0), cols);
    EXPECT_EQ (firstDifference (2), cols);
    EXPECT_EQ (firstDifference (3), 16);
    EXPECT_EQ (firstDifference (10), 10);
    for (int row = 20; row <= 22; ++row)
        EXPECT_EQ (firstDifference (row), 2);
}

TEST (CurveTables, TellingRows)
{
    // Row 6 lists columns 10 to 20, as the ones before are zero, hence the index k - 10. Row 21 is
    // given in rounded figures, hence the tolerance of 1e-4.
    const double comp6[] = { 0.00310397, 0.00910998, 0.0141996, 0.0185467, 0.201646, 1.20148,
                             3.00388, 5.16271, 7.47427, 9.86435, 12.2916 };
    const double limit6[] = { 0.00310397, 0.00910998, 0.0141996, 0.019087, 0.242559, 1.34035,
                              3.25191, 5.53857, 8.01362, 10.6223, 13.3377 };
    const double comp21[] = { 0, 0, 0.123969, 1.11528, 2.93631, 5.10661, 7.4238, 9.81679, 12.2492, 14.6848, 17.1149,
                              19.5866, 21.9959, 24.3105, 26.5357, 28.6854, 30.7662, 32.7882, 34.7519, 36.6558, 38.5012 };
    const double limit21[] = { 0, 0, 0.160612, 1.25737, 3.18621, 5.48248, 7.96169, 10.5722, 13.291, 16.1041, 19.0315,
                               22.1159, 25.2904, 28.547, 31.8888, 35.2907, 38.6871, 41.1482, 42.2577, 42.8995, 43.2964 };
    for (int k = 0; k < cols; ++k)
    {
        EXPECT_EQ (at (compCurveTable, 6, k), k < 10 ? 0.0 : comp6[k - 10]);
        EXPECT_EQ (at (limitCurveTable, 6, k), k < 10 ? 0.0 : limit6[k - 10]);
        EXPECT_NEAR (at (compCurveTable, 21, k), comp21[k], 1e-4);
        EXPECT_NEAR (at (limitCurveTable, 21, k), limit21[k], 1e-4);
    }
    // Kept as a product: in doubles 3 * 0.05 is not the same value as 0.15.
    EXPECT_EQ (peakAxis[3], 3 * 0.05);
    EXPECT_EQ (peakAxis[6], 0.2774658203125);
    EXPECT_EQ (peakAxis[14], 0.63);
}

TEST (ZeroLatencyModel, GainKnobMapsThroughItsTable)
{
    // The knob times 100 is the table position, read with linear interpolation. 0.241 gives 24.1,
    // a tenth of the way from 1.0439 to 1.1222, about 1.0517. The float knob is widened to double
    // in the expected value too, so both sides start from the same rounding. Knobs outside 0 to 1
    // read the end entries.
    const struct
    {
        float knob;
        double gain;
    } cases[] = {
        { 0.0f, 8.26302084152e-05 },
        { 0.0999f, 8.26302084152e-05 + (0.0798298101338 - 8.26302084152e-05) * ((double) 0.0999f * 100.0 - 9.0) },
        { 0.241f, 1.04386239918 + ((double) 0.241f * 100.0 - 24.0) * (1.12217980224 - 1.04386239918) },
        { 0.96f, 76.7460584266 },
        { 1.0f, 76.7460584266 },
        { 3.0f, 76.7460584266 },
        { -1.0f, 8.26302084152e-05 },
    };
    for (const auto& c : cases)
    {
        auto model = preparedModel();
        model->setTargets (0.0f, c.knob, 0.0f, 1.0f);
        EXPECT_NEAR (model->gainTarget, c.gain, 1e-12) << c.knob;
        EXPECT_EQ (model->gainSmoothed, model->gainTarget);    // snapped after a clear
    }
}

TEST (ZeroLatencyModel, SaturationCurveHasUnitSlopeAndCeiling)
{
    auto model = preparedModel();
    EXPECT_EQ (model->saturationTable[0], 0.0);
    // Entries lie 1/256 apart, so slope one at the origin means a first entry of about 1/256;
    // entry 4096 belongs to an input of 16.
    EXPECT_NEAR (model->saturationTable[1] * 256.0, 1.0, 1e-9);
    EXPECT_NEAR (model->saturationTable[4096], 1.63575964, 1e-8);

    // Huge input reads the last entry with the input's sign.
    model->setTargets (0.0f, 1.0f, 0.0f, 1.0f);
    // Peak at 0 reads a zero row, so there is no reduction, and gain at 1 lifts 1000 to about
    // 76746, far past the 16 where the curve ends.
    float frame[2] = { -1000.0f, 1000.0f };
    model->processFrame (frame, 2);
    EXPECT_FLOAT_EQ (frame[0], (float) -model->saturationTable[4096]);
    EXPECT_FLOAT_EQ (frame[1], (float) model->saturationTable[4096]);
}

TEST (ZeroLatencyModel, NoReductionOnTheZeroRows)
{
    for (float peak : { 0.0f, 0.05f })
    {
        auto model = preparedModel();
        model->setTargets (peak, 0.3f, 0.0f, 1.0f);
        runSine (*model, 1.0f, 4800);
        // The bound is not zero because interpolation takes in a minute share of row 2 for 0.05f.
        EXPECT_LT (model->gainReductionDb, 1e-9) << peak;    // 0.05f lies a hair above row 1
    }
}

TEST (ZeroLatencyModel, LimitReducesMoreThanCompAndLouderReducesMore)
{
    auto reduction = [] (float compLimit, float amplitude) {
        auto model = preparedModel();
        model->setTargets (0.7f, 0.3f, compLimit, 1.0f);
        runSine (*model, amplitude, 48000);
        return model->gainReductionDb;
    };
    const double quiet = reduction (0.0f, 0.1f);
    const double loud = reduction (0.0f, 0.8f);
    EXPECT_GT (quiet, 0.5);
    EXPECT_GT (loud, quiet + 3.0);
    EXPECT_GT (reduction (1.0f, 0.8f), loud);
}

TEST (ZeroLatencyModel, PowerOffGlidesToTheExactInput)
{
    auto model = preparedModel();
    model->setTargets (0.8f, 0.6f, 0.0f, 1.0f);
    runSine (*model, 0.5f, 4800);
    const double reductionBefore = model->gainReductionDb;
    model->setTargets (0.8f, 0.6f, 0.0f, 0.0f);

    // 5 ms smoothing: after well over 100 time constants the weight is exactly 0.
    runSine (*model, 0.5f, 48000);
    for (int i = 0; i < 64; ++i)
    {
        const float x = 0.25f + 0.001f * (float) i;    // DC included: no blocker
        float frame[2] = { x, -x };
        model->processFrame (frame, 2);
        EXPECT_EQ (frame[0], x);
        EXPECT_EQ (frame[1], -x);
    }
    // Decay alone would leave a tiny remainder; the exact zero needs the smoother to snap onto its
    // target when close, as referenceFrame does below 1e-9.
    EXPECT_EQ (model->powerSmoothed, 0.0);
    EXPECT_GT (model->gainReductionDb, 0.0);    // detector and stages keep running
    EXPECT_NE (model->gainReductionDb, reductionBefore);
}

TEST (ZeroLatencyModel, NonFiniteInputCountsAsSilenceAndTheChannelRecovers)
{
    auto model = preparedModel();
    model->setTargets (0.5f, 0.5f, 0.0f, 1.0f);
    float frame[2] = { std::numeric_limits<float>::quiet_NaN(), 0.5f };
    model->processFrame (frame, 2);
    EXPECT_TRUE (std::isfinite (frame[0]));
    EXPECT_TRUE (std::isfinite (frame[1]));

    // Both channels carry on with the same input as before: the bad sample
    // left nothing behind that keeps the first one apart for long.
    float last[2] = {};
    for (int i = 0; i < 4800; ++i)
    {
        last[0] = last[1] = 0.3f * (float) std::sin (0.05 * i);
        model->processFrame (last, 2);
        ASSERT_TRUE (std::isfinite (last[0]));
    }
    EXPECT_NE (last[0], 0.0f);
    // Not equality, since the first frame fed 0 to one channel and 0.5 to the other, and what the
    // filters kept of that fades over the 4800 samples.
    EXPECT_NEAR (last[0], last[1], 1e-3f);
    EXPECT_TRUE (std::isfinite (model->outputPeak));
    EXPECT_TRUE (std::isfinite (model->gainReductionDb));

    float inf[2] = { 0.2f, std::numeric_limits<float>::infinity() };
    model->processFrame (inf, 2);
    EXPECT_TRUE (std::isfinite (inf[1]));
    EXPECT_TRUE (std::isfinite (model->outputPeak));

    model->clearState();
    model->setTargets (0.5f, 0.5f, 0.0f, 1.0f);
    float after[2] = { 0.3f, 0.3f };
    model->processFrame (after, 2);
    EXPECT_NE (after[0], 0.0f);
}

TEST (ZeroLatencyModel, EmptyFrameStillAdvancesSmoothingAndEnvelope)
{
    auto model = preparedModel();
    model->setTargets (0.9f, 0.3f, 0.0f, 1.0f);
    runSine (*model, 0.8f, 4800);
    const double envelope = model->envelope;
    const double stage = model->fastStage;
    // No clear comes before this call, so peakSmoothed is still at 0.9 and has room to fall.
    model->setTargets (0.2f, 0.3f, 0.0f, 1.0f);
    const double peak = model->peakSmoothed;
    // With no channels the detector sees zero, so the envelope decays and the stages follow a new
    // target.
    model->processFrame (nullptr, 0);
    EXPECT_LT (model->envelope, envelope);
    EXPECT_LT (model->peakSmoothed, peak);
    EXPECT_NE (model->fastStage, stage);
}

// The model is handed plain values; one that is not finite must leave its
// target as it was, whichever argument it is and even on the snapping call.
TEST (ZeroLatencyModel, NonFiniteTargetsKeepThePreviousOnes)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (int argument = 0; argument < 4; ++argument)
        for (float b : bad)
            for (bool snapping : { false, true })
            {
                auto model = preparedModel();
                model->setTargets (0.6f, 0.5f, 1.0f, 1.0f);
                runSine (*model, 0.5f, 480);
                // Copied before the clear, so the checks also show that clearState leaves the
                // targets alone.
                const double peak = model->peakTarget, gain = model->gainTarget, power = model->powerTarget;
                const bool limit = model->limit;
                if (snapping)
                    model->clearState();

                float values[] = { 0.6f, 0.5f, 1.0f, 1.0f };
                values[argument] = b;
                model->setTargets (values[0], values[1], values[2], values[3]);
                EXPECT_EQ (model->peakTarget, peak) << argument << " " << b;
                EXPECT_EQ (model->gainTarget, gain) << argument << " " << b;
                EXPECT_EQ (model->limit, limit) << argument << " " << b;
                EXPECT_EQ (model->powerTarget, power) << argument << " " << b;

                const auto out = runSine (*model, 0.5f, 4800);
                EXPECT_TRUE (std::isfinite (model->peakSmoothed) && std::isfinite (model->gainSmoothed));
                // At 48 samples a period the input's last sample is near a zero crossing, at place
                // 47, but the other one is at the trough, at place 36. One of them may be close to
                // zero in a working model, not both.
                EXPECT_GT (std::abs (out.back()) + std::abs (out[out.size() - 12]), 0.0f) << argument << " " << b;
            }
}
