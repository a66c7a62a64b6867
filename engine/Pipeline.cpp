/*
 * Runs one audio block through the whole engine, with state, parameters and buffers all addressed
 * as word indices into one memory image. Parameter ramps start before any other stage and advance
 * after the last one, so the stages between work from the same starting values and increments. The
 * dry signal is produced first; the processed signal then passes through input filtering, rate
 * conversion, filter bank, model, output chain and conversion back, and is cross-faded with it at
 * the end. A block that is fully dry and idle leaves early, after clearing histories and letting
 * the meter fall. An optional observer hears of the stages before they run.
 */
#include "engine/Pipeline.h"

#include "engine/DryDelayLine.h"
#include "engine/FilterBank.h"
#include "engine/FilterSection.h"
#include "engine/ModelCore.h"
#include "engine/OutputChain.h"
#include "engine/MeterDetector.h"
#include "engine/ParameterSmoothing.h"
#include "engine/Resampler.h"
#include "engine/StreamKernels.h"

#include <algorithm>

namespace engine
{
namespace
{
// Reports and runs a routine from the same arguments, so the two cannot drift apart. Stages called
// directly in run_pipeline are reported by hand through note, and there both argument lists have
// to be kept in step.
class Stages
{
public:
    Stages (Image m, PipelineObserver* o) : memory (m), observer (o) {}

    // The argument list lives only for the duration of the call, so an observer that wants the
    // values later must copy them.
    void note (const char* routine, std::initializer_list<std::int64_t> args) const
    {
        if (observer != nullptr)
            observer->stage (routine, args);
    }

    // n counts frames, not words, and must not be negative: the cast to unsigned would turn -1
    // into a huge count.
    void section (std::int32_t in, std::int32_t out, std::int32_t n, std::int32_t coefficients, std::int32_t state, std::uint32_t flags) const
    {
        note ("filter_section", { in, out, n, coefficients, state, flags });
        filter_section (memory, in, out, (std::uint32_t) n, coefficients, state, flags);
    }

    void smoothingStart (std::int32_t record, std::int32_t bank, std::int32_t increments) const
    {
        note ("smoothing_start", { record, bank, increments });
        smoothing_start (memory, record, bank, increments);
    }

    void smoothingAdvance (std::int32_t record, std::int32_t bank, std::int32_t increments) const
    {
        note ("smoothing_advance", { record, bank, increments });
        smoothing_advance (memory, record, bank, increments);
    }

    Image memory;
    PipelineObserver* observer;
};

// A count of zero or less clears nothing.
void zeroWords (Image memory, std::int32_t first, std::int32_t count)
{
    std::fill (memory + first, memory + first + std::max (count, 0), EngineWord { 0.0f });
}
} // namespace

// bs must be at least 1, because the needle is read from control[n - 1]. A mono block uses only
// io[0] and io[2] of the four signal entries.
void run_pipeline (Image m, std::int32_t e, std::int32_t ioTable, std::int32_t context,
                   std::int32_t bs, PipelineObserver* observer)
{
    const Stages st (m, observer);

    // 1. Set-up.
    const std::int32_t u = intAt (m, e + word::resamplerRecord1 + ResamplerConfig::factor);
    const float uf = floatAt (m, e + word::oversamplingFloat);
    const bool stereo = intAt (m, e + word::channelCount) == 2;
    const std::int32_t ch = stereo ? 2 : 1;
    const std::int32_t* io = intsAt (m, ioTable);
    const std::int32_t W = io[4], F = io[5];
    // Frames at the model rate: 64 base frames at a factor of 4 give 256.
    const std::int32_t n = bs * u;
    const std::uint32_t flags = stereo ? sectionStereo : sectionMono;

    // Smoothing works through these stored indices, while later reads use bankIndex and
    // word::increments directly. A ramp reaches those reads only if both ways lead to the same
    // words.
    const std::int32_t record = intAt (m, e + word::smoothingPointer);
    const std::int32_t bank = intAt (m, e + word::bankPointer);
    const std::int32_t increments = intAt (m, e + word::incrementsPointer);

    // 2.
    st.smoothingStart (record, bank, increments);

    // 3. Short-path test: power off and its cross-fade finished.
    const float inc0 = floatAt (m, e + word::increments);
    // Exact float comparison works here because the last ramp block copies the target and zeroes
    // the increments instead of leaving a rounded sum. Testing after smoothingStart matters too: a
    // fade that begins in this block already has a non-zero increment and takes the full path.
    const bool shortPath = floatAt (m, bankIndex (e, slot::dryWeight)) == 1.0f && inc0 == 0.0f
                           && intAt (m, e + word::processingFlag) == 0;

    // 4.
    for (auto r : { word::resamplerRecord1, word::resamplerRecord2, word::resamplerRecord3, word::resamplerRecord4 })
        intAt (m, e + r + ResamplerConfig::frame_length) = bs;

    // 5. Dry path.
    const std::int32_t dryRecord = e + word::resamplerRecord4;
    // Record 4 has the layout of a resampler record, but here its tap_count field supplies the
    // delay.
    const std::int32_t delay = intAt (m, dryRecord + ResamplerConfig::tap_count);
    st.note ("dry_delay_line", { ioTable, dryRecord, delay, 1 });
    // Done before the short path can return, so both paths get their dry signal.
    dry_delay_line (m, ioTable, dryRecord, delay, 1);

    const std::int32_t control = e + word::controlBuffer;
    const std::int32_t meterCoefficients = bankIndex (e, slot::meterSection);

    // 6. Short path: only the meter keeps falling.
    if (shortPath)
    {
        for (auto r : { word::resamplerRecord1, word::resamplerRecord3 })
        {
            const std::int32_t rec = e + r;
            // The ring position may stay where it is: in a ring of zeros every starting point
            // reads the same history.
            zeroWords (m, intAt (m, rec + ResamplerConfig::data_index), intAt (m, rec + ResamplerConfig::ring_length));
        }
        zeroWords (m, control, n);
        // Silence goes through the same filter state as in a full block, so the needle falls
        // smoothly from its last value instead of dropping to zero.
        st.section (control, control, n, meterCoefficients, e + word::meterSectionState, sectionMono);
        floatAt (m, e + word::needle) = floatAt (m, control + n - 1);
        // Ramps of other slots may still be running, so the countdown and the bank must move on in
        // this path as well.
        st.smoothingAdvance (record, bank, increments);
        return;
    }

    // 7. Input stage at the base rate.
    const std::int32_t baseInput = e + word::baseInput;
    if (stereo)
    {
        st.note ("interleave_gain_ramp", { io[0], io[1], baseInput, bs });
        // A gain of 1 with a step of 0 makes this a plain interleave; the stereo section then
        // filters both channels in one pass.
        interleave_gain_ramp (floatsAt (m, io[0]), floatsAt (m, io[1]), floatsAt (m, baseInput), 1.0f, 0.0f, bs);
        st.section (baseInput, baseInput, bs, bankIndex (e, slot::inputSection), e + word::inputSectionState, sectionStereo);
    }
    else
    {
        st.section (io[0], baseInput, bs, bankIndex (e, slot::inputSection), e + word::inputSectionState, sectionMono);
    }

    // 8. Up-conversion of the main signal and the side chain.
    const std::int32_t mainStream = e + word::mainStream;
    const std::int32_t sideChain = e + word::sideChain;
    // In mono the right output buffer is free at this point and serves as scratch for the
    // converted side chain.
    const std::int32_t sideTarget = stereo ? sideChain : e + word::rightOutput;
    const char* const convertName = u > 1 ? "upsample" : "downsample";
    st.note (convertName, { baseInput, mainStream, e + word::resamplerRecord1 });
    st.note (convertName, { baseInput, sideTarget, e + word::resamplerRecord2 });
    // upsample has no kernel for a factor of 1, so that case goes through downsample, whose 1x
    // kernel is a plain FIR.
    if (u > 1)
    {
        upsample_pair (m, baseInput, mainStream, e + word::resamplerRecord1, sideTarget, e + word::resamplerRecord2);
    }
    else
    {
        downsample (m, baseInput, mainStream, e + word::resamplerRecord1);
        downsample (m, baseInput, sideTarget, e + word::resamplerRecord2);
    }
    if (! stereo)
    {
        st.note ("interleave_gain_ramp", { sideTarget, sideTarget, sideChain, n });
        // The mono side chain is interleaved with itself, x0 x0 x1 x1, so the model core gets two
        // words per frame in both layouts.
        interleave_gain_ramp (floatsAt (m, sideTarget), floatsAt (m, sideTarget), floatsAt (m, sideChain), 1.0f, 0.0f, n);
    }

    // 9. Filter bank on the main stream.
    {
        std::int32_t* fb = intsAt (m, F);
        // The filter bank receives these by position in F[0..9], so their order must not change.
        // Step 10 reuses W, which is possible only once the bank has finished.
        const std::int32_t fields[10] = { bank, increments, e + word::modelState, n, W + 40, W + 40, W, F, F + 20, W };
        std::copy (fields, fields + 10, fb);
        if (stereo)
        {
            const std::int32_t list = intAt (m, context + 130);
            st.note ("filter_bank", { list, 2, F });
            filter_bank (m, list, 2, F);
        }
        else
        {
            const auto layout = (std::uint32_t) intAt (m, e + word::filterDescriptors + 4);
            const auto source = (std::uint32_t) intAt (m, e + word::filterDescriptors + 5);
            st.note ("filter_bank_step", { layout, source, F });
            filter_bank_step (m, layout, source, F);
        }
    }

    // 10. Model core. Its in-block advance of P[18..31] is undone afterwards, so
    // smoothing_advance alone moves those slots from block to block.
    const std::int32_t modelOutput = e + word::modelOutput;
    // Saves the 14 slots 18 to 31. W[0..13] must stay untouched until they are copied back below.
    std::copy (m + bankIndex (e, 18), m + bankIndex (e, 32), m + W);
    // The previous block's surplus output goes to the front of the buffer, and the model then
    // writes from outputOffset on.
    std::copy (m + e + word::carriedFrames, m + e + word::carriedFrames + word::carriedFrameCount, m + modelOutput);
    const std::int32_t out = modelOutput + intAt (m, e + word::outputOffset);
    st.note ("model_core", { e, mainStream, sideChain, out, control, stereo ? 1 : 0, n });
    model_core (m, e, mainStream, sideChain, out, control, stereo ? 1 : 0, n);
    // Words past the n * ch used in this block are kept for the next one. With 256 stereo frames
    // the saved part starts at word 512.
    std::copy (m + modelOutput + n * ch, m + modelOutput + n * ch + word::carriedFrameCount, m + e + word::carriedFrames);
    std::copy (m + W, m + W + 14, m + bankIndex (e, 18));

    // 11. Meter and needle, and 12. the output chain at the model rate, in one
    // pass over the frames (the meter reads each frame before the chain
    // rewrites it); then back to the base rate.
    st.note ("meter_detector", { e, modelOutput, control, stereo ? 1 : 0, n });
    st.note ("filter_section", { control, control, n, meterCoefficients, e + word::meterSectionState, sectionMono });
    const std::int32_t section1 = bankIndex (e, slot::modelOutputSection1), section2 = bankIndex (e, slot::modelOutputSection2);
    st.note ("filter_section", { modelOutput, modelOutput, n, section1, e + word::modelOutputSectionState1, flags });
    st.note ("curve_lookup", { e + word::curveRecord, modelOutput, modelOutput, n * ch });
    // The gain stage counts pairs of words: 256 mono frames make 128 pairs, 256 stereo frames make
    // 256.
    st.note ("gain_ramp_stereo", { modelOutput, modelOutput, n * ch / 2 });
    st.note ("filter_section", { modelOutput, modelOutput, n, section2, e + word::modelOutputSectionState2, flags });
    const MeterTail meter { e, control, meterCoefficients, e + word::meterSectionState };
    model_output_chain (m, modelOutput, n, section1, e + word::modelOutputSectionState1, e + word::curveRecord,
                        bankIndex (e, slot::outputGain), section2, e + word::modelOutputSectionState2, flags, &meter);
    // Can only be read after the chain, since the meter fills control during that pass.
    floatAt (m, e + word::needle) = floatAt (m, control + n - 1);
    st.note ("downsample", { modelOutput, modelOutput, e + word::resamplerRecord3 });
    // Converts in place: n model-rate frames shrink to bs base-rate frames at the start of the
    // same buffer.
    downsample (m, modelOutput, modelOutput, e + word::resamplerRecord3);
    st.section (modelOutput, modelOutput, bs, bankIndex (e, slot::baseOutputSection), e + word::baseOutputSectionState, flags);

    // 13. Cross-fade of the dry signal (already in the outputs) and the processed one.
    const float dry = floatAt (m, bankIndex (e, slot::dryWeight));
    const float wet = floatAt (m, bankIndex (e, slot::wetWeight));
    // The fade runs over bs base-rate frames, so each step covers several model-rate frames. An
    // increment of 0.001 at a factor of 4 becomes 0.004 per output frame.
    const float dryStep = inc0 * uf;
    const float wetStep = floatAt (m, e + word::increments + 1) * uf;
    if (stereo)
    {
        const std::int32_t right = e + word::rightOutput;
        st.note ("deinterleave_gain_ramp", { modelOutput, modelOutput, right, bs });
        // The left channel is packed into the front of modelOutput itself, while the right one
        // goes to its own buffer.
        deinterleave_gain_ramp (floatsAt (m, modelOutput), floatsAt (m, modelOutput), floatsAt (m, right), 1.0f, 0.0f, bs);
        st.note ("crossfade_ramp", { io[2], modelOutput, io[2], bs });
        // io[2] is both the dry source and the destination, so the dry samples are replaced by the
        // mix.
        crossfade_ramp (floatsAt (m, io[2]), floatsAt (m, modelOutput), floatsAt (m, io[2]), dry, dryStep, wet, wetStep, bs);
        st.note ("crossfade_ramp", { io[3], right, io[3], bs });
        crossfade_ramp (floatsAt (m, io[3]), floatsAt (m, right), floatsAt (m, io[3]), dry, dryStep, wet, wetStep, bs);
    }
    else
    {
        st.note ("crossfade_ramp", { io[2], modelOutput, io[2], bs });
        crossfade_ramp (floatsAt (m, io[2]), floatsAt (m, modelOutput), floatsAt (m, io[2]), dry, dryStep, wet, wetStep, bs);
    }

    // 14.
    st.smoothingAdvance (record, bank, increments);
}
} // namespace engine

// Entry point without an observer. The unsigned indices and the block size must fit into a signed
// 32-bit integer.
void reversed_pipeline (std::uint32_t engineIndex, std::uint32_t ioTableIndex, std::uint32_t contextIndex,
                        std::uint32_t blockSize, std::int32_t* memory)
{
    engine::run_pipeline (reinterpret_cast<EngineWord*> (memory), (std::int32_t) engineIndex, (std::int32_t) ioTableIndex,
                          (std::int32_t) contextIndex, (std::int32_t) blockSize, nullptr);
}
