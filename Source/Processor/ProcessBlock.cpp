/*
 * Renders one audio block in place: the input, the oscillator or both run through distortion, two
 * filters and an effect, then blend with the dry signal. processBlock takes a snapshot of the
 * parameters and works in chunks, computing the modulation sums sample by sample before it runs
 * the stages over the whole chunk. ChainView carries sums, wave and smoothed values to the filter
 * methods, while filter states, cached conversions and the mirrored flags last from block to
 * block. Smoother targets must be set before the ramping test, and prepareToPlay must have run, as
 * the sample rate is a divisor.
 */
#include "VindrelProcessor.h"

#include "../DSP/SyncDivision.h"
#include "../Params/Enums.h"
#include "SmootherValues.h"
#include "../DSP/FilterPair.h"

namespace
{
// One (left, right) value per modulation source or destination.
struct StereoTable
{
    // Not initialised: processBlock fills entries 1 to 8, and its slot check lets no other source
    // number through to a read.
    float left[24];
    float right[24];
};

// Gives 0 when there are no channels to look at, which meterDb then shows as its floor.
inline float peakOf (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    float peak = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
        peak = std::max (peak, buffer.getMagnitude (ch, 0, numSamples));
    return peak;
}

// Full scale reads 0 dB and a peak of 0.5 about -6 dB; silence reads -100 instead of minus
// infinity.
inline float meterDb (float peak) { return juce::Decibels::gainToDecibels (peak, -100.0f); }

// A sample the host hands in that is not a number plays as silence.
inline float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

// The finite test is needed beside the clamp, because a NaN passes through std::max and std::min
// in clampTo unchanged. The limit of 4 is about +12 dB.
inline float safeOutput (float x) noexcept { return std::isfinite (x) ? clampTo (x, -4.0f, 4.0f) : 0.0f; }

// The first of seven consecutive rows for each filter. The code reaches the others as row + 1 to
// row + 6, so reordering ModDestination would send modulation to the wrong setting.
constexpr int cutoffRow[2] = { (int) ModDestination::F1Cutoff, (int) ModDestination::F2Cutoff };
} // namespace

// Adds the modulation sums to the smoothed settings of filter n, channel c, at sample i and
// converts them to Hz and linear gain. The conversions are cached per filter and channel, since
// exp2 and exp would otherwise run for each sample even when nothing moved.
forcedinline FilterChannelSettings VindrelProcessor::filterChannelSettings (int n, int c, const ChainView& view, int i) noexcept
{
    const auto& f = view.frame (i);
    const auto& sums = c == 0 ? view.sumLeft : view.sumRight;
    const int row = cutoffRow[n]; // Cutoff, Resonance, Drive, Mix, Level, Pan, FM follow in order
    // The cutoff is in octaves, as log2 of Hz, so modulation shifts pitch evenly. A full sum moves
    // it 5 octaves and the wave up to 4 times the FM amount: 10 (1024 Hz) with a sum of 0.2
    // becomes 11 (2048 Hz).
    float logCutoff = f.cutoff[n] + 5.0f * (sums[row][i] + sums[(int) ModDestination::BothCutoffs][i])
                      + 4.0f * view.wave[i] * (f.fm[n] + sums[row + 6][i]);
    // Keeps the cutoff between about 9.8 Hz and 23.2 kHz, whatever the modulation adds up to.
    logCutoff = clampTo (logCutoff, 3.3f, 14.5f);
    // The right channel mostly converts what the left one just did: take its result then.
    auto& cache = filterCache[n][c];
    // Each cache entry keeps its input beside its result, so a left entry from an earlier sample
    // is still a valid match. Converting the left channel first only makes a match likelier.
    const auto& left = filterCache[n][0];
    if (logCutoff != cache.logCutoff)
    {
        cache.logCutoff = logCutoff;
        cache.cutoffHz = c == 1 && logCutoff == left.logCutoff ? left.cutoffHz : std::exp2 (logCutoff);
    }
    const float reso = f.reso[n] + sums[row + 1][i];
    // A modulation sum of 1 adds 24 dB. A base of 6 dB with a sum of 0.5 gives 18 dB, a gain of
    // about 7.94.
    const float driveDb = clampTo (f.drive[n] + 24.0f * sums[row + 2][i], 0.0f, 48.0f);
    if (driveDb != cache.driveDb)
    {
        cache.driveDb = driveDb;
        cache.driveGain = c == 1 && driveDb == left.driveDb ? left.driveGain : dbToGain (driveDb);
    }
    const float wet = clampTo (f.wet[n] + sums[row + 3][i], 0.0f, 1.0f);
    return { cache.cutoffHz, reso, cache.driveGain, wet };
}

// Filter n on both channels for sample i, then its level and pan (read from the left
// sums, as both channels share one level and one pan).
forcedinline void VindrelProcessor::filterPairSample (const FilterRun& run, float& left, float& right,
                                                      const ChainView& view, int i) noexcept
{
    const int n = run.n;
    // Bypass hands x back unchanged, and so does its mix: skip the conversions.
    if (run.type != Bypass)
    {
        // Left before right, so that the right channel can take over the left one's fresh
        // conversions.
        const auto l = run.steadySettings ? run.left : filterChannelSettings (n, 0, view, i);
        const auto r = run.steadySettings ? run.right : filterChannelSettings (n, 1, view, i);
        const float cutoffHz[2] = { l.cutoffHz, r.cutoffHz };
        const float reso[2] = { l.resonance, r.resonance };
        const float drive[2] = { l.driveGain, r.driveGain };
        float yL = left, yR = right;
        // The same input and settings on a mirrored pair: the right would do what the left does.
        if (filterMirrored[n] && FilterState::sameBits (yL, yR) && FilterState::sameBits (l.cutoffHz, r.cutoffHz)
            && FilterState::sameBits (l.resonance, r.resonance) && FilterState::sameBits (l.driveGain, r.driveGain))
        {
            // Only the left filter runs here, so the right one's state falls behind for as long as
            // the pair stays mirrored.
            yL = filters[n][0].process (yL, run.type, l.cutoffHz, l.resonance, l.driveGain);
            yR = yL;
        }
        else
        {
            // From this sample the channels differ. The right filter must take over the left one's
            // state before it runs, or it would continue from where it stood when the mirroring
            // began.
            if (filterMirrored[n])
                partFilterChannels (n);
            processFilterPair (filters[n][0], filters[n][1], yL, yR, run.type, cutoffHz, reso, drive);
        }
        left += (yL - left) * l.wet;
        right += (yR - right) * r.wet;
    }
    // The fixed gains already combine level and pan, so this path leaves before the per-sample
    // calculation. Bypass reaches this point too: a bypassed filter still applies its level and
    // pan.
    if (run.steadyLevelPan)
    {
        left *= run.gainLeft;
        right *= run.gainRight;
        return;
    }
    const int row = cutoffRow[n];
    const auto& f = view.frame (i);
    // A level sum of -1 or less mutes the filter; without the floor at 0 it would turn the
    // signal's polarity over.
    const float g = f.level[n] * std::max (1.0f + view.sumLeft[row + 4][i], 0.0f);
    const float p = clampTo (f.pan[n] + view.sumLeft[row + 5][i], -1.0f, 1.0f);
    // Pan works as a balance: it lowers the far side and does not raise the near one. At p = 0.5
    // the left gain is 0.5 and the right stays 1; in the centre both are 1.
    left *= std::min (1.0f - p, 1.0f) * g;
    right *= std::min (1.0f + p, 1.0f) * g;
}

// Ends the mirroring of filter n. The copy is correct only while the flag is set, as later the
// right filter has a history of its own; hence the callers test the flag first. prepareToPlay sets
// it again.
void VindrelProcessor::partFilterChannels (int n) noexcept
{
    filters[n][1].copyRunningStateFrom (filters[n][0]);
    filterMirrored[n] = false;
}

// Works out what stays constant for filter n over the coming chunk, so filterPairSample can skip
// that work per sample. It reads the sums and the wave at sample 0, so the chunk's modulation must
// be computed before this call.
FilterRun VindrelProcessor::prepareFilterRun (int n, int type, const ChainView& view) noexcept
{
    FilterRun run;
    run.n = n;
    run.type = type;
    const int row = cutoffRow[n];
    const auto& t = view.targeted;
    const auto& f = view.frame (0);
    // With FM at 0 and unmodulated the wave adds a zero to a cutoff that is never zero.
    run.steadySettings = ! view.ramping && type != Bypass && f.fm[n] == 0.0f && ! t[row] && ! t[row + 1]
                         && ! t[row + 2] && ! t[row + 3] && ! t[row + 6]
                         && ! t[(int) ModDestination::BothCutoffs];
    if (run.steadySettings)
    {
        // Sample 0 stands for the whole chunk here, since nothing that feeds these settings is
        // ramping or modulated.
        run.left = filterChannelSettings (n, 0, view, 0);
        run.right = filterChannelSettings (n, 1, view, 0);
    }
    run.steadyLevelPan = ! view.ramping && ! t[row + 4] && ! t[row + 5];
    if (run.steadyLevelPan)
    {
        // Rows without a slot point at zeros, so this is the per-sample formula with a sum of 0:
        // level 0.8 and pan -0.25 give 0.8 on the left and 0.6 on the right.
        const float g = f.level[n] * std::max (1.0f + view.sumLeft[row + 4][0], 0.0f);
        const float p = clampTo (f.pan[n] + view.sumLeft[row + 5][0], -1.0f, 1.0f);
        run.gainLeft = std::min (1.0f - p, 1.0f) * g;
        run.gainRight = std::min (1.0f + p, 1.0f) * g;
    }
    return run;
}

// Both filters in the routing's order. They go sample by sample, the two filters in
// one step: their chains are independent from one sample to the next, so they overlap.
void VindrelProcessor::runFilters (int routing, const int (&types)[2], ChainChunk& ch, int count,
                                   const ChainView& view) noexcept
{
    switch (routing)
    {
        case (int) FilterRouting::Serial12:
        case (int) FilterRouting::Serial21:
        {
            // The second filter is 1 - first, so one loop serves both orders; b takes what a has
            // just written to the chunk.
            const int first = routing == (int) FilterRouting::Serial12 ? 0 : 1;
            const auto a = prepareFilterRun (first, types[first], view);
            const auto b = prepareFilterRun (1 - first, types[1 - first], view);
            for (int i = 0; i < count; ++i)
            {
                filterPairSample (a, ch.left[i], ch.right[i], view, i);
                filterPairSample (b, ch.left[i], ch.right[i], view, i);
            }
            break;
        }
        case (int) FilterRouting::Parallel:
        {
            const auto first = prepareFilterRun (0, types[0], view);
            const auto second = prepareFilterRun (1, types[1], view);
            for (int i = 0; i < count; ++i)
            {
                // Both filters need the untouched input, so each gets its own copy.
                float a = ch.left[i], b = ch.right[i], c = ch.left[i], d = ch.right[i];
                filterPairSample (first, a, b, view, i);
                filterPairSample (second, c, d, view, i);
                // The plain sum is not halved: two bypassed filters at level 1 and centre pan
                // double the signal, about +6 dB.
                ch.left[i] = a + c;
                ch.right[i] = b + d;
            }
            break;
        }
        default:
            runSplitFilters (types, ch.left, ch.right, count, view);
            break;
    }
}

// Filter 1 on the left channel and filter 2 on the right, each with its own level.
void VindrelProcessor::runSplitFilters (const int (&types)[2], float* left, float* right, int count,
                                        const ChainView& view) noexcept
{
    // Each filter runs on one channel only here: a mirrored pair parts first.
    for (int n = 0; n < 2; ++n)
        if (filterMirrored[n])
            partFilterChannels (n);
    // Filter 2 works on the right channel alone here, so its level follows the right sums, unlike
    // in filterPairSample, where the left sums serve both channels. Pan is not applied in this
    // routing.
    const float* levelMod[2] = { view.sumLeft[(int) ModDestination::F1Level], view.sumRight[(int) ModDestination::F2Level] };
    float* signal[2] = { left, right };
    for (int n = 0; n < 2; ++n)
    {
        // The same index picks filter and channel: filter 1's left state, then filter 2's right
        // state.
        auto& state = filters[n][n];
        for (int i = 0; i < count; ++i)
        {
            float x = signal[n][i];
            if (types[n] != Bypass)
            {
                const auto s = filterChannelSettings (n, n, view, i);
                if (n == 1)
                    state.shareCoefficientsFrom (filters[1][0], types[n], s.cutoffHz);
                const float y = state.process (x, types[n], s.cutoffHz, s.resonance, s.driveGain);
                x = x + (y - x) * s.wet;
            }
            signal[n][i] = x * view.frame (i).level[n] * std::max (1.0f + levelMod[n][i], 0.0f);
        }
    }
}

void VindrelProcessor::handleMidiMessage (const juce::MidiMessage& message) noexcept
{
    handleMidiBytes (notes, gate, message.getRawData(), message.getRawDataSize());
}

// Messages take effect at their own sample, and parameter choices hold for the whole block. The
// buffer is both input and output, so the levels are measured before the first chunk is written
// and after the last.
void VindrelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Decaying filter and effect tails can reach denormal numbers, which are slow on many
    // processors; they count as zero until this object goes.
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int ins = getTotalNumInputChannels();
    const int outs = std::min (getTotalNumOutputChannels(), 2);
    // Channels beyond the inputs may arrive with leftover data from the host, which would
    // otherwise be heard or measured.
    for (int ch = ins; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    const double rate = sampleRate.load (std::memory_order_relaxed);
    const float sr = (float) rate;

    // Block snapshot of the choices.
    const bool synthMode = truncatedValue (modeParam) == (int) EngineMode::Synth;
    const int routing = truncatedValue (routingParam);
    const int oscWave = truncatedValue (oscTypeParam);
    const int distType = truncatedValue (distTypeParam);
    const bool distPost = truncatedValue (distPosParam) == (int) DistortionPosition::PostFilter;
    const int fxType = truncatedValue (fxTypeParam);

    SequencerSettings seqSettings;
    // The limit matches the 16 steps loaded below and keeps the length from being 0.
    seqSettings.length = juce::jlimit (1, 16, truncatedValue (seqLenParam));

    // This may start ramps, so it has to come before the test of isSmoothing further down, which
    // decides whether one frame can serve the whole block.
    forEachSmootherValue ([] (auto& smoother, float value) { smoother.setTargetValue (value); });

    // The slots that route a source somewhere, in slot order (the sums add in that
    // order); an empty slot adds nothing, and a source that no slot reads needs no value.
    int slotSource[8], slotDest[8], slotIndex[8];
    int numActiveSlots = 0;
    bool lfoRead[2] = { false, false };
    bool oscillatorRead = false;
    for (int k = 0; k < 8; ++k)
    {
        const int s = truncatedValue (modSrcParam[k]), d = truncatedValue (modDstParam[k]);
        // The ranges leave out 0, the empty choice, and keep the numbers within the source and row
        // tables they index later.
        if (s >= 1 && s <= 8 && d >= 1 && d <= 23)
        {
            slotSource[numActiveSlots] = s;
            slotDest[numActiveSlots] = d;
            slotIndex[numActiveSlots++] = k;
            // Using s - 1 as the index relies on Lfo1 and Lfo2 being sources 1 and 2, as does the
            // filling of the source table below.
            if (s == (int) ModSource::Lfo1 || s == (int) ModSource::Lfo2)
                lfoRead[s - 1] = true;
            oscillatorRead = oscillatorRead || s == (int) ModSource::Oscillator;
        }
    }

    for (int k = 0; k < 16; ++k)
        seqSettings.steps[k] = seqStepParam[k]->load();

    setEnvelopeFollowerTimes (envFollower, envAttackParam->load(), envReleaseParam->load(), sr);
    const float envSensitivity = dbToGain (envGainParam->load());
    setOscEnvelopeTimes (oscEnvelope, oscAttackParam->load(), oscReleaseParam->load(), sr);

    // Host transport. A tempo that is not a usable number counts as missing, and the
    // position is locked to only when the host actually reports one.
    double tempo = 120.0, position = 0.0;
    bool playing = false, hasPosition = false;
    if (auto* playHead = getPlayHead())
    {
        if (auto info = playHead->getPosition())
        {
            // A tempo of 0 is accepted: synced increments then become 0 and the synced effect time
            // is caught by its clamp.
            if (auto bpm = info->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm >= 0.0)
                tempo = *bpm;
            if (auto ppq = info->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
            {
                position = *ppq;
                hasPosition = true;
            }
            playing = info->getIsPlaying();
        }
    }
    const bool lockToHost = playing && hasPosition;
    // At 120 beats per minute and 48 kHz this is 2 / 48000, or one beat in 24000 samples.
    const double beatsPerSample = tempo / 60.0 / rate;

    LfoBlockSettings lfoSettings[2];
    for (int i = 0; i < 2; ++i)
    {
        auto& s = lfoSettings[i];
        s.shape = truncatedValue (lfoShapeParam[i]);
        // Degrees become a fraction of a cycle: 90 gives 0.25.
        s.stereoOffset = lfoPhaseParam[i]->load() / 360.0f;
        s.synced = lfoSyncParam[i]->load() > 0.5f;
        if (s.synced)
        {
            const double beats = divisionBeatsFor (lfoDivParam[i]->load());
            // One cycle spans the division's beats. A division of 2 beats at 120 beats per minute
            // and 48 kHz takes 48000 samples.
            s.increment = beatsPerSample / beats;
            if (lockToHost)
                lockLfoToHost (lfos[i], position, beats);
        }
        else
        {
            // The free rate is in Hz: 2 Hz at 48 kHz gives a cycle of 24000 samples.
            s.increment = lfoRateParam[i]->load() / rate;
        }
    }

    const double seqBeats = divisionBeatsFor (seqDivParam->load());
    seqSettings.increment = beatsPerSample / seqBeats;
    // The position is set once per block, and sequencerStep carries it on from there by the
    // increment.
    if (lockToHost)
        seq.seqPosition = sequencerHostPosition (position, seqBeats, seqSettings.length);
    seqSettings.glideCoef = sequencerGlideCoefficient (seqGlideParam->load(), seqBeats, tempo, sr);

    // A synced time is turned from beats into milliseconds: half a beat at 120 beats per minute is
    // 250 ms.
    float fxTimeTarget = fxSyncParam->load() > 0.5f
                             ? (float) (divisionBeatsFor (fxDivParam->load()) * 60.0 / tempo * 1000.0)
                             : fxTimeParam->load();
    // With a tempo of 0 the division above gives infinity, which becomes 4000 here.
    fxTimeTarget = clampTo (fxTimeTarget, 1.0f, 4000.0f);
    fxTimeSmooth.setTargetValue (fxTimeTarget);

    fx.configure (fxType, fxFbParam->load(), fxToneParam->load(), fxTimeTarget);

    // Has to be read now, because the chunks below overwrite the same buffer with the output.
    inputLevelDb.exchange (meterDb (peakOf (buffer, std::min (ins, buffer.getNumChannels()), numSamples)));

    // A host may hand over a block without channels; the chain then runs unheard.
    float* outL = outs >= 1 && buffer.getNumChannels() >= 1 ? buffer.getWritePointer (0) : nullptr;
    float* outR = outs == 2 && buffer.getNumChannels() >= 2 ? buffer.getWritePointer (1) : nullptr;
    // Input and output pointers share memory. This works because each chunk reads its input before
    // it writes its output at the same positions.
    const float* inL = ins >= 1 && buffer.getNumChannels() >= 1 ? buffer.getReadPointer (0) : nullptr;
    // A mono input feeds both sides.
    const float* inR = ins >= 2 && buffer.getNumChannels() >= 2 ? buffer.getReadPointer (1) : inL;

    // Every smoother steps once a sample. One that is not ramping only hands back its
    // target, and none starts a ramp inside the block, so read those once.
    auto advanceSmoothers = [this] (SmoothedFrame& f)
    {
        for (int i = 0; i < 2; ++i)
        {
            auto& s = filterSmoothers[i];
            f.cutoff[i] = s.cutoff.getNextValue();
            f.reso[i] = s.reso.getNextValue();
            f.drive[i] = s.drive.getNextValue();
            f.wet[i] = s.mix.getNextValue();
            f.level[i] = s.level.getNextValue();
            f.pan[i] = s.pan.getNextValue();
            f.fm[i] = s.fm.getNextValue();
        }
        f.inGain = inGainSmooth.getNextValue();
        f.outGain = outGainSmooth.getNextValue();
        f.masterMix = mixSmooth.getNextValue();
        f.oscLevel = oscLevelSmooth.getNextValue();
        f.oscTune = oscTuneSmooth.getNextValue();
        f.distDrive = distDriveSmooth.getNextValue();
        f.distMix = distMixSmooth.getNextValue();
        f.fxMix = fxMixSmooth.getNextValue();
        f.fxTime = fxTimeSmooth.getNextValue();
        for (int k = 0; k < 8; ++k)
            f.amount[k] = modAmtSmooth[k].getNextValue();
    };
    bool ramping = inGainSmooth.isSmoothing() || outGainSmooth.isSmoothing() || mixSmooth.isSmoothing()
                   || oscLevelSmooth.isSmoothing() || oscTuneSmooth.isSmoothing() || distDriveSmooth.isSmoothing()
                   || distMixSmooth.isSmoothing() || fxMixSmooth.isSmoothing() || fxTimeSmooth.isSmoothing();
    for (const auto& s : filterSmoothers)
        ramping = ramping || s.cutoff.isSmoothing() || s.reso.isSmoothing() || s.drive.isSmoothing()
                  || s.mix.isSmoothing() || s.level.isSmoothing() || s.pan.isSmoothing() || s.fm.isSmoothing();
    for (const auto& s : modAmtSmooth)
        ramping = ramping || s.isSmoothing();
    // Filled only when nothing is ramping; code that reads it must test ramping first, as
    // waveUnheard does.
    SmoothedFrame steady;
    if (! ramping)
        advanceSmoothers (steady);

    // A row that no slot targets reads as zeros, which is what its sum would be.
    auto& ch = *chain;
    ChainView view;
    const auto& targeted = view.targeted;
    for (int j = 0; j < numActiveSlots; ++j)
        view.targeted[slotDest[j]] = true;
    // An oscillator at level 0 that feeds no FM and no slot adds a zero to the input.
    // Where the input is not zero that changes nothing, so its wave need not be worked
    // out; where it is, the zero's sign could show, so those samples still get it.
    const bool waveUnheard = ! synthMode && ! ramping && steady.oscLevel == 0.0f && steady.fm[0] == 0.0f
                             && steady.fm[1] == 0.0f && ! targeted[(int) ModDestination::F1Fm]
                             && ! targeted[(int) ModDestination::F2Fm] && ! oscillatorRead;

    view.ramping = ramping;
    // While ramping, the modulation loop writes one frame per sample into ch.frames; otherwise the
    // single steady frame serves the block.
    view.frames = ramping ? ch.frames : &steady;
    view.wave = ch.wave;
    for (int d = 0; d < ChainChunk::numRows; ++d)
    {
        view.sumLeft[d] = targeted[d] ? ch.sumLeft[d] : ch.zeros;
        view.sumRight[d] = targeted[d] ? ch.sumRight[d] : ch.zeros;
    }
    const int filterTypes[2] = { truncatedValue (filterParams[0].type), truncatedValue (filterParams[1].type) };

    // The iterator lives outside the chunk loop, so each chunk carries on with the first message
    // not yet handled.
    auto midiIt = midi.cbegin();
    const auto midiEnd = midi.cend();

    for (int start = 0; start < numSamples; start += chainChunkLength)
    {
        const int count = std::min (chainChunkLength, numSamples - start);
        // The slots add into these rows, so old sums must go first. Rows without a slot are
        // skipped, as they are read from ch.zeros.
        for (int d = 0; d < ChainChunk::numRows; ++d)
            if (targeted[d])
            {
                std::fill (ch.sumLeft[d], ch.sumLeft[d] + count, 0.0f);
                std::fill (ch.sumRight[d], ch.sumRight[d] + count, 0.0f);
            }

        // Modulation, one sample at a time: the sources feed back into themselves.
        // The small running states live in locals through the run, so that their
        // sample-to-sample chains stay in registers instead of going through memory.
        auto seqState = seq;
        auto envState = envFollower;
        auto oscEnvState = oscEnvelope;
        for (int i = 0; i < count; ++i)
        {
            const int n = start + i;
            // A message takes effect before the sample it is stamped with is computed.
            for (; midiIt != midiEnd && (*midiIt).samplePosition <= n; ++midiIt)
                handleMidiMessage ((*midiIt).getMessage());

            if (ramping)
                advanceSmoothers (ch.frames[i]);
            const auto& f = view.frame (i);

            const float xL = inL != nullptr ? f.inGain * finiteOrZero (inL[n]) : 0.0f;
            const float xR = inR != nullptr ? f.inGain * finiteOrZero (inR[n]) : 0.0f;
            // Kept for the final mix, because the stages work on ch.left and ch.right in place.
            ch.dryLeft[i] = xL;
            ch.dryRight[i] = xR;

            // The display reads both LFOs at the first sample.
            StereoTable src;
            // modFeedback holds the sums of the previous sample. That delay of one sample is what
            // lets an LFO modulate its own rate without a circular calculation.
            const auto lfo1 = lfoStep (lfos[0], lfoSettings[0], modFeedback[0], lfoRead[0] || n == 0);
            const auto lfo2 = lfoStep (lfos[1], lfoSettings[1], modFeedback[1], lfoRead[1] || n == 0);
            if (n == 0)
            {
                lfo1Value.store (lfo1.left, std::memory_order_relaxed);
                lfo2Value.store (lfo2.left, std::memory_order_relaxed);
            }
            const float seqValue = sequencerStep (seqState, seqSettings);
            const float envValue = envelopeFollowerStep (envState, xL, xR, envSensitivity);
            auto& pc = pitchCache;
            // The increment is worked out again only when one of its four inputs changes, so a
            // held, unmodulated note costs one calculation.
            if (pc.note != notes.lastNote || pc.tune != f.oscTune || pc.modulation != modFeedback[2] || pc.sampleRate != sr)
                pc = { notes.lastNote, f.oscTune, modFeedback[2], sr,
                       oscillatorIncrement (notes.lastNote, f.oscTune, modFeedback[2], sr) };
            const bool skipWave = waveUnheard && xL != 0.0f && xR != 0.0f;
            float wave = 0.0f;
            if (skipWave)
                oscillatorAdvance (osc, oscWave, pc.increment);
            else
                wave = oscillatorStep (osc, oscWave, pc.increment);
            ch.wave[i] = wave;
            if (numActiveSlots > 0)
            {
                // Note 60 is the zero point: note 72 gives 0.2 and note 0 gives -1.
                const float noteKey = (float) (notes.lastNote - 60) / 60.0f;
                // The order must follow the ModSource numbers. Entries 0 to 2 are placeholders: 0
                // is no source, and the two LFOs are filled in below because they differ between
                // left and right.
                const float mono[9] = { 0.0f, 0.0f, 0.0f, seqValue, envValue, wave, notes.modWheel, notes.velocity, noteKey };
                for (int s = 3; s < 9; ++s)
                    src.left[s] = src.right[s] = mono[s];
                src.left[1] = lfo1.left;
                src.right[1] = lfo1.right;
                src.left[2] = lfo2.left;
                src.right[2] = lfo2.right;

                for (int j = 0; j < numActiveSlots; ++j)
                {
                    const int s = slotSource[j], d = slotDest[j];
                    const float a = f.amount[slotIndex[j]];
                    // Slots with the same destination add up: amounts 0.5 and -0.25 on sources
                    // that both stand at 1 give 0.25.
                    ch.sumLeft[d][i] += a * src.left[s];
                    ch.sumRight[d][i] += a * src.right[s];
                }
            }
            // Stored for the next sample. Rates and pitch are shared by both channels, so the left
            // sums serve for both.
            modFeedback[0] = view.sumLeft[(int) ModDestination::Lfo1Rate][i];
            modFeedback[1] = view.sumLeft[(int) ModDestination::Lfo2Rate][i];
            modFeedback[2] = view.sumLeft[(int) ModDestination::OscPitch][i];

            float oscOut = 0.0f;
            // The envelope has to move on even when its output is not needed, or it would be
            // behind once the oscillator is heard again.
            if (skipWave)
                oscEnvelopeStep (oscEnvState, gate);
            else
                oscOut = oscillatorOutput (oscEnvState, gate, wave, f.oscLevel, notes.velocity, synthMode);
            ch.left[i] = synthMode ? oscOut : xL + oscOut;
            ch.right[i] = synthMode ? oscOut : xR + oscOut;
        }

        // Written back before the next chunk copies them again; the step display at the end of the
        // block reads seq as well.
        seq = seqState;
        envFollower = envState;
        oscEnvelope = oscEnvState;

        // Written once and called either before or after the filters, depending on the position
        // setting. It works on the chunk in place.
        auto distortionStage = [&]
        {
            if (distType == 0)
                return;
            const float* driveMod = view.sumLeft[(int) ModDestination::DistDrive];
            const float* mixMod = view.sumLeft[(int) ModDestination::DistMix];
            for (int i = 0; i < count; ++i)
            {
                const auto& f = view.frame (i);
                const float dDrive = clampTo (24.0f * driveMod[i] + f.distDrive, 0.0f, 48.0f);
                const float dMix = clampTo (mixMod[i] + f.distMix, 0.0f, 1.0f);
                // At a mix of 0 the distortion units do not run at all, so their inner state
                // stands still until the mix rises.
                if (dMix > 0.0f)
                {
                    float& L = ch.left[i];
                    float& R = ch.right[i];
                    L += (distortion[0].process (L, distType, dDrive) - L) * dMix;
                    // The left unit has just processed this drive, so the right one can take it
                    // over; swapping the channels would break that.
                    distortion[1].shareDriveFrom (distortion[0], dDrive);
                    R += (distortion[1].process (R, distType, dDrive) - R) * dMix;
                }
            }
        };

        if (! distPost)
            distortionStage();

        runFilters (routing, filterTypes, ch, count, view);

        if (distPost)
            distortionStage();

        if (fxType != 0)
        {
            // The modulation is in octaves of time: a sum of 1 turns 300 ms into 600 ms, and -1
            // into 150 ms.
            const bool timeModulated = targeted[(int) ModDestination::FxTime];
            const float* timeMod = view.sumLeft[(int) ModDestination::FxTime];
            const float* mixMod = view.sumLeft[(int) ModDestination::FxMix];
            for (int i = 0; i < count; ++i)
            {
                const auto& f = view.frame (i);
                // 2 to the power of an unmodulated row's 0 is exactly 1.
                const float time = clampTo ((timeModulated ? std::exp2 (timeMod[i]) : 1.0f) * f.fxTime, 1.0f, 4000.0f);
                const float mix = clampTo (mixMod[i] + f.fxMix, 0.0f, 1.0f);
                float& L = ch.left[i];
                float& R = ch.right[i];
                float wL = 0.0f, wR = 0.0f;
                // Runs even at a mix of 0, so the effect has the recent signal in it when the mix
                // comes up again.
                fx.process (L, R, time, wL, wR);
                if (mix > 0.0f)
                {
                    L += (wL - L) * mix;
                    R += (wR - R) * mix;
                }
            }
        }

        const float* outputMod = view.sumLeft[(int) ModDestination::Output];
        for (int i = 0; i < count; ++i)
        {
            const auto& f = view.frame (i);
            // In synth mode the input is not part of the sound, so the dry side is silence and a
            // lower master mix simply fades the synth.
            const float dryL = synthMode ? 0.0f : ch.dryLeft[i];
            const float dryR = synthMode ? 0.0f : ch.dryRight[i];
            // Like the filter levels, the output gain stops at 0 for sums of -1 or less.
            const float g = f.outGain * std::max (1.0f + outputMod[i], 0.0f);
            // Dry is the input after its gain: a master mix of 0 gives it back past all stages,
            // with the output gain still applied.
            ch.left[i] = safeOutput ((dryL + (ch.left[i] - dryL) * f.masterMix) * g);
            ch.right[i] = safeOutput ((dryR + (ch.right[i] - dryR) * f.masterMix) * g);
        }
        // ch.left and ch.right hold the finished chunk; a missing right channel is dealt with
        // below from the mono mix.
        if (outR != nullptr)
        {
            std::copy (ch.left, ch.left + count, outL + start);
            std::copy (ch.right, ch.right + count, outR + start);
        }
        // The analyser takes the run in one push, which saves its atomics per sample;
        // a host's mono output gets the same mix.
        float* mono = ch.mono;
        for (int i = 0; i < count; ++i)
            mono[i] = (ch.left[i] + ch.right[i]) * 0.5f;
        if (outR == nullptr && outL != nullptr)
            std::copy (mono, mono + count, outL + start);
        // The mix is made from limited samples, so what reaches the analyser is finite, and it is
        // pushed even when the host gave no output channel.
        pushAnalyserSamples (mono, count);
    }

    // Takes messages stamped at or past the end of the block. For a block of zero samples the
    // chunk loop does not run, so the messages are handled here.
    for (; midiIt != midiEnd; ++midiIt)
        handleMidiMessage ((*midiIt).getMessage());

    // Measured on the buffer, so it shows what the host receives, including the mono mix when
    // there is one output.
    outputLevelDb.exchange (meterDb (peakOf (buffer, std::min (outs, buffer.getNumChannels()), numSamples)));
    currentStep.store (sequencerStepIndex (seq.seqPosition, seqSettings.length), std::memory_order_relaxed);
}
