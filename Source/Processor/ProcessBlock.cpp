#include "VindrelProcessor.h"

#include "../DSP/SyncDivision.h"
#include "../Params/Enums.h"
#include "SmootherValues.h"

namespace
{
// One (left, right) value per modulation source or destination.
struct StereoTable
{
    float left[24];
    float right[24];
};

inline float peakOf (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    float peak = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
        peak = std::max (peak, buffer.getMagnitude (ch, 0, numSamples));
    return peak;
}

inline float meterDb (float peak) { return juce::Decibels::gainToDecibels (peak, -100.0f); }

// A sample the host hands in that is not a number plays as silence.
inline float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

inline float safeOutput (float x) noexcept { return std::isfinite (x) ? clampTo (x, -4.0f, 4.0f) : 0.0f; }

constexpr int cutoffRow[2] = { (int) ModDestination::F1Cutoff, (int) ModDestination::F2Cutoff };
} // namespace

float VindrelProcessor::processModulatedFilter (int n, int c, float x, const float (&sums)[24], float oscWave,
                                                float cutoff, float resonance, float drive, float mix,
                                                float fm) noexcept
{
    // Bypass hands x back unchanged, and so does its mix: skip the conversions.
    const int type = truncatedValue (filterParams[n].type);
    if (type == Bypass)
        return x;

    const int row = cutoffRow[n]; // Cutoff, Resonance, Drive, Mix, Level, Pan, FM follow in order
    float logCutoff = cutoff + 5.0f * (sums[row] + sums[(int) ModDestination::BothCutoffs])
                      + 4.0f * oscWave * (fm + sums[row + 6]);
    logCutoff = clampTo (logCutoff, 3.3f, 14.5f);
    // The right channel mostly converts what the left one just did: take its result then.
    auto& cache = filterCache[n][c];
    const auto& left = filterCache[n][0];
    if (logCutoff != cache.logCutoff)
    {
        cache.logCutoff = logCutoff;
        cache.cutoffHz = c == 1 && logCutoff == left.logCutoff ? left.cutoffHz : std::exp2 (logCutoff);
    }
    const float reso = resonance + sums[row + 1];
    const float driveDb = clampTo (drive + 24.0f * sums[row + 2], 0.0f, 48.0f);
    if (driveDb != cache.driveDb)
    {
        cache.driveDb = driveDb;
        cache.driveGain = c == 1 && driveDb == left.driveDb ? left.driveGain : dbToGain (driveDb);
    }
    const float cutoffHz = cache.cutoffHz;
    const float driveGain = cache.driveGain;
    const float wet = clampTo (mix + sums[row + 3], 0.0f, 1.0f);
    if (c == 1)
        filters[n][1].shareCoefficientsFrom (filters[n][0], type, cutoffHz);
    const float y = filters[n][c].process (x, type, cutoffHz, reso, driveGain);
    return x + (y - x) * wet;
}

void VindrelProcessor::handleMidiMessage (const juce::MidiMessage& message) noexcept
{
    handleMidiBytes (notes, gate, message.getRawData(), message.getRawDataSize());
}

void VindrelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int ins = getTotalNumInputChannels();
    const int outs = std::min (getTotalNumOutputChannels(), 2);
    for (int ch = ins; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    const float sr = (float) sampleRate;

    // Block snapshot of the choices.
    const bool synthMode = truncatedValue (modeParam) == (int) EngineMode::Synth;
    const int routing = truncatedValue (routingParam);
    const int oscWave = truncatedValue (oscTypeParam);
    const int distType = truncatedValue (distTypeParam);
    const bool distPost = truncatedValue (distPosParam) == (int) DistortionPosition::PostFilter;
    const int fxType = truncatedValue (fxTypeParam);

    SequencerSettings seqSettings;
    seqSettings.length = juce::jlimit (1, 16, truncatedValue (seqLenParam));

    forEachSmootherValue ([] (auto& smoother, float value) { smoother.setTargetValue (value); });

    // The slots that route a source somewhere, in slot order (the sums add in that
    // order); an empty slot adds nothing, and a source that no slot reads needs no value.
    int slotSource[8], slotDest[8], slotIndex[8];
    int numActiveSlots = 0;
    bool lfoRead[2] = { false, false };
    for (int k = 0; k < 8; ++k)
    {
        const int s = truncatedValue (modSrcParam[k]), d = truncatedValue (modDstParam[k]);
        if (s >= 1 && s <= 8 && d >= 1 && d <= 23)
        {
            slotSource[numActiveSlots] = s;
            slotDest[numActiveSlots] = d;
            slotIndex[numActiveSlots++] = k;
            if (s == (int) ModSource::Lfo1 || s == (int) ModSource::Lfo2)
                lfoRead[s - 1] = true;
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
    const double beatsPerSample = tempo / 60.0 / sampleRate;

    LfoBlockSettings lfoSettings[2];
    for (int i = 0; i < 2; ++i)
    {
        auto& s = lfoSettings[i];
        s.shape = truncatedValue (lfoShapeParam[i]);
        s.stereoOffset = lfoPhaseParam[i]->load() / 360.0f;
        s.synced = lfoSyncParam[i]->load() > 0.5f;
        if (s.synced)
        {
            const double beats = divisionBeatsFor (lfoDivParam[i]->load());
            s.increment = beatsPerSample / beats;
            if (lockToHost)
                lockLfoToHost (lfos[i], position, beats);
        }
        else
        {
            s.increment = lfoRateParam[i]->load() / sampleRate;
        }
    }

    const double seqBeats = divisionBeatsFor (seqDivParam->load());
    seqSettings.increment = beatsPerSample / seqBeats;
    if (lockToHost)
        seq.seqPosition = sequencerHostPosition (position, seqBeats, seqSettings.length);
    seqSettings.glideCoef = sequencerGlideCoefficient (seqGlideParam->load(), seqBeats, tempo, sr);

    float fxTimeTarget = fxSyncParam->load() > 0.5f
                             ? (float) (divisionBeatsFor (fxDivParam->load()) * 60.0 / tempo * 1000.0)
                             : fxTimeParam->load();
    fxTimeTarget = clampTo (fxTimeTarget, 1.0f, 4000.0f);
    fxTimeSmooth.setTargetValue (fxTimeTarget);

    fx.configure (fxType, fxFbParam->load(), fxToneParam->load(), fxTimeTarget);

    inputLevelDb.exchange (meterDb (peakOf (buffer, std::min (ins, buffer.getNumChannels()), numSamples)));

    // A host may hand over a block without channels; the chain then runs unheard.
    float* outL = outs >= 1 && buffer.getNumChannels() >= 1 ? buffer.getWritePointer (0) : nullptr;
    float* outR = outs == 2 && buffer.getNumChannels() >= 2 ? buffer.getWritePointer (1) : nullptr;
    const float* inL = ins >= 1 && buffer.getNumChannels() >= 1 ? buffer.getReadPointer (0) : nullptr;
    const float* inR = ins >= 2 && buffer.getNumChannels() >= 2 ? buffer.getReadPointer (1) : inL;

    // Every smoother steps once a sample. One that is not ramping only hands back its
    // target, and none starts a ramp inside the block, so read those once.
    struct SmoothedFrame
    {
        float cutoff[2], reso[2], drive[2], wet[2], level[2], pan[2], fm[2];
        float inGain, outGain, masterMix, oscLevel, oscTune, distDrive, distMix, fxMix, fxTime;
        float amount[8];
    };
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
    SmoothedFrame v;
    if (! ramping)
        advanceSmoothers (v);

    constexpr int analyserRunLength = 64;
    float analyserRun[analyserRunLength];
    int numInRun = 0;

    auto midiIt = midi.cbegin();
    const auto midiEnd = midi.cend();

    for (int n = 0; n < numSamples; ++n)
    {
        for (; midiIt != midiEnd && (*midiIt).samplePosition <= n; ++midiIt)
            handleMidiMessage ((*midiIt).getMessage());

        if (ramping)
            advanceSmoothers (v);
        const auto& cutoff = v.cutoff;
        const auto& reso = v.reso;
        const auto& drive = v.drive;
        const auto& wet = v.wet;
        const auto& level = v.level;
        const auto& pan = v.pan;
        const auto& fm = v.fm;
        const auto& amount = v.amount;
        const float inGain = v.inGain, outGain = v.outGain, masterMix = v.masterMix;
        const float oscLevel = v.oscLevel, oscTune = v.oscTune;
        const float distDrive = v.distDrive, distMix = v.distMix, fxMix = v.fxMix, fxTime = v.fxTime;

        const float xL = inL != nullptr ? inGain * finiteOrZero (inL[n]) : 0.0f;
        const float xR = inR != nullptr ? inGain * finiteOrZero (inR[n]) : 0.0f;

        // The display reads both LFOs at the first sample.
        StereoTable src;
        const auto lfo1 = lfoStep (lfos[0], lfoSettings[0], modFeedback[0], lfoRead[0] || n == 0);
        const auto lfo2 = lfoStep (lfos[1], lfoSettings[1], modFeedback[1], lfoRead[1] || n == 0);
        const float seqValue = sequencerStep (seq, seqSettings);
        const float envValue = envelopeFollowerStep (envFollower, xL, xR, envSensitivity);
        auto& pc = pitchCache;
        if (pc.note != notes.lastNote || pc.tune != oscTune || pc.modulation != modFeedback[2] || pc.sampleRate != sr)
            pc = { notes.lastNote, oscTune, modFeedback[2], sr,
                   oscillatorIncrement (notes.lastNote, oscTune, modFeedback[2], sr) };
        const float wave = oscillatorStep (osc, oscWave, pc.increment);
        const float noteKey = (float) (notes.lastNote - 60) / 60.0f;
        const float mono[9] = { 0.0f, 0.0f, 0.0f, seqValue, envValue, wave, notes.modWheel, notes.velocity, noteKey };
        for (int s = 3; s < 9; ++s)
            src.left[s] = src.right[s] = mono[s];
        src.left[1] = lfo1.left;
        src.right[1] = lfo1.right;
        src.left[2] = lfo2.left;
        src.right[2] = lfo2.right;

        StereoTable sum {};
        for (int j = 0; j < numActiveSlots; ++j)
        {
            const int s = slotSource[j], d = slotDest[j];
            const float a = amount[slotIndex[j]];
            sum.left[d] += a * src.left[s];
            sum.right[d] += a * src.right[s];
        }
        modFeedback[0] = sum.left[(int) ModDestination::Lfo1Rate];
        modFeedback[1] = sum.left[(int) ModDestination::Lfo2Rate];
        modFeedback[2] = sum.left[(int) ModDestination::OscPitch];

        const float oscOut = oscillatorOutput (oscEnvelope, gate, wave, oscLevel, notes.velocity, synthMode);
        float L = synthMode ? oscOut : xL + oscOut;
        float R = synthMode ? oscOut : xR + oscOut;

        const float dDrive = clampTo (24.0f * sum.left[(int) ModDestination::DistDrive] + distDrive, 0.0f, 48.0f);
        const float dMix = clampTo (sum.left[(int) ModDestination::DistMix] + distMix, 0.0f, 1.0f);
        auto distortionStage = [&]
        {
            if (distType != 0 && dMix > 0.0f)
            {
                L += (distortion[0].process (L, distType, dDrive) - L) * dMix;
                distortion[1].shareDriveFrom (distortion[0], dDrive);
                R += (distortion[1].process (R, distType, dDrive) - R) * dMix;
            }
        };

        auto levelPan = [&] (int f, float& left, float& right)
        {
            const int row = cutoffRow[f];
            const float g = level[f] * std::max (1.0f + sum.left[row + 4], 0.0f);
            const float p = clampTo (pan[f] + sum.left[row + 5], -1.0f, 1.0f);
            left *= std::min (1.0f - p, 1.0f) * g;
            right *= std::min (1.0f + p, 1.0f) * g;
        };
        auto filterStage = [&] (int f, float& left, float& right)
        {
            left = processModulatedFilter (f, 0, left, sum.left, wave, cutoff[f], reso[f], drive[f], wet[f], fm[f]);
            right = processModulatedFilter (f, 1, right, sum.right, wave, cutoff[f], reso[f], drive[f], wet[f], fm[f]);
            levelPan (f, left, right);
        };

        if (! distPost)
            distortionStage();

        switch (routing)
        {
            case (int) FilterRouting::Serial12:
                filterStage (0, L, R);
                filterStage (1, L, R);
                break;
            case (int) FilterRouting::Serial21:
                filterStage (1, L, R);
                filterStage (0, L, R);
                break;
            case (int) FilterRouting::Parallel:
            {
                float a = L, b = R, c = L, d = R;
                filterStage (0, a, b);
                filterStage (1, c, d);
                L = a + c;
                R = b + d;
                break;
            }
            default:
                L = processModulatedFilter (0, 0, L, sum.left, wave, cutoff[0], reso[0], drive[0], wet[0], fm[0])
                    * level[0] * std::max (1.0f + sum.left[(int) ModDestination::F1Level], 0.0f);
                R = processModulatedFilter (1, 1, R, sum.right, wave, cutoff[1], reso[1], drive[1], wet[1], fm[1])
                    * level[1] * std::max (1.0f + sum.right[(int) ModDestination::F2Level], 0.0f);
                break;
        }

        if (distPost)
            distortionStage();

        if (fxType != 0)
        {
            const float time = clampTo (std::exp2 (sum.left[(int) ModDestination::FxTime]) * fxTime, 1.0f, 4000.0f);
            const float mix = clampTo (sum.left[(int) ModDestination::FxMix] + fxMix, 0.0f, 1.0f);
            float wL = 0.0f, wR = 0.0f;
            fx.process (L, R, time, wL, wR);
            if (mix > 0.0f)
            {
                L += (wL - L) * mix;
                R += (wR - R) * mix;
            }
        }

        const float dryL = synthMode ? 0.0f : xL;
        const float dryR = synthMode ? 0.0f : xR;
        const float g = outGain * std::max (1.0f + sum.left[(int) ModDestination::Output], 0.0f);
        L = safeOutput ((dryL + (L - dryL) * masterMix) * g);
        R = safeOutput ((dryR + (R - dryR) * masterMix) * g);

        if (outR != nullptr)
        {
            outL[n] = L;
            outR[n] = R;
        }
        else if (outL != nullptr)
        {
            outL[n] = (L + R) * 0.5f;
        }

        // The analyser queue takes the samples in runs, which saves its atomics per sample.
        analyserRun[numInRun++] = (L + R) * 0.5f;
        if (numInRun == analyserRunLength)
        {
            pushAnalyserSamples (analyserRun, numInRun);
            numInRun = 0;
        }

        if (n == 0)
        {
            lfo1Value.store (lfo1.left, std::memory_order_relaxed);
            lfo2Value.store (lfo2.left, std::memory_order_relaxed);
        }
    }

    pushAnalyserSamples (analyserRun, numInRun);

    for (; midiIt != midiEnd; ++midiIt)
        handleMidiMessage ((*midiIt).getMessage());

    outputLevelDb.exchange (meterDb (peakOf (buffer, std::min (outs, buffer.getNumChannels()), numSamples)));
    currentStep.store (sequencerStepIndex (seq.seqPosition, seqSettings.length), std::memory_order_relaxed);
}
