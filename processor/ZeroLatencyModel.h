#pragma once

// Analytic leveling compressor of the "Zero Latency" mode: level detector, a
// static reduction surface ("Comp" or "Limit"), fast and slow stages mixed by a
// reduction-dependent weight, output gain, soft saturation, DC blocker and a
// power crossfade with the input. Sample by sample, no look-ahead; it runs on
// blocks of frames so that what stays the same over a block is worked out once.
class ZeroLatencyModel
{
public:
    static constexpr int curveRows = 23;
    static constexpr int curveColumns = 21;
    static constexpr int saturationSize = 4097;

    void prepare (double fs);
    void clearState();
    // For a model taking over from the other processing mode, after clearState:
    // the DC blocker as if it had long run on a signal without DC that ended in
    // this frame (numChannels samples), so the takeover adds no step of its own.
    void continueFrom (const float* previousFrame, int numChannels) noexcept;
    // Takes over a reduction (dB) of which the longer past held slowReductionDb.
    void holdReduction (double reductionDb, double slowReductionDb) noexcept;
    void setTargets (float peakReduct, float gain, float compLimit, float power);
    // frame holds numChannels (0..2) samples, replaced in place.
    void processFrame (float* frame, int numChannels) noexcept;
    // numFrames frames of numChannels (0..2) channels, each channel's samples
    // replaced in place; the same as processFrame on each frame in turn.
    void processBlock (float* const* channels, int numChannels, int numFrames) noexcept;

    double sampleRate = 48000.0;
    double envelopeCoeff = 0, fastAttackCoeff = 0, slowAttackCoeff = 0, fastReleaseCoeff = 0,
           slowReleaseCoeff = 0, smoothingCoeff = 0, dcBlockerCoeff = 0, peakCoeff = 0, detectorCoeff = 0;
    double envelope = 0, fastStage = 0, slowStage = 0;
    double gainReductionDb = 0;
    double outputPeak = 0;
    double peakTarget = 0, peakSmoothed = 0;
    double gainTarget = 1.0, gainSmoothed = 1.0;
    double powerSmoothed = 1.0, powerTarget = 1.0;
    bool snapPending = true;
    bool limit = false;
    double dcPreviousInput[2] {};
    double dcState[2] {};
    double detectorState[2] {};
    double saturationTable[saturationSize] {};

private:
    static constexpr int chunkFrames = 64;
    template <int numChannels>
    void processChunk (float* const* channels, int numFrames) noexcept;
};

// Linear output gain per gain-knob percent (entry i at knob value i/100).
extern const double gainKnobTable[101];
// peak_reduct value of each curve-table row.
extern const double peakAxis[ZeroLatencyModel::curveRows];
// Static gain reduction in dB; row j at peakAxis[j], column k at detector level 3k - 54 dB.
extern const double compCurveTable[ZeroLatencyModel::curveRows * ZeroLatencyModel::curveColumns];
extern const double limitCurveTable[ZeroLatencyModel::curveRows * ZeroLatencyModel::curveColumns];
