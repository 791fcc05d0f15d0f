#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "../DSP/DistortionUnit.h"
#include "../DSP/EnvelopeFollower.h"
#include "../DSP/FilterState.h"
#include "../DSP/FxUnit.h"
#include "../DSP/Lfo.h"
#include "../DSP/MonoNotes.h"
#include "../DSP/Oscillator.h"
#include "../DSP/OscillatorEnvelope.h"
#include "../DSP/StepSequencer.h"
#include "../Presets/PresetManager.h"
#include "ChainChunk.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class VindrelProcessor : public juce::AudioProcessor
{
public:
    VindrelProcessor();
    ~VindrelProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& name) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static BusesProperties makeBusesProperties();

    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return apvts; }

    float getInputLevelDb() const noexcept { return inputLevelDb.load(); }
    float getOutputLevelDb() const noexcept { return outputLevelDb.load(); }
    int getCurrentStep() const noexcept { return currentStep.load (std::memory_order_relaxed); }
    float getLfo1Value() const noexcept { return lfo1Value.load (std::memory_order_relaxed); }
    float getLfo2Value() const noexcept { return lfo2Value.load (std::memory_order_relaxed); }
    double getSampleRateInUse() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

    void handleMidiMessage (const juce::MidiMessage& message) noexcept;

    // Display analysis: the pushes come from the audio thread, the reads run on the message thread.
    void pushAnalyserSample (float sample) noexcept;
    void pushAnalyserSamples (const float* samples, int count) noexcept;
    std::vector<float> getSpectrum();
    std::vector<float> getFilterResponse (int filterIndex);

    // A/B compare, message thread only.
    void selectAbSlot (int slot);
    void storeAbSlot (int slot);
    void recallAbSlot (int slot);
    int getCurrentAbSlot() const noexcept { return currentAbSlot; }

    PresetManager& getPresetManager() noexcept { return presetManager; }

    // Newest version found by the update check. Shared with the check's thread, which may
    // outlive this processor; the lock guards latestVersion only.
    struct UpdateState
    {
        juce::CriticalSection lock;
        juce::String latestVersion;
        std::atomic<bool> checking { false };
    };

    // Update check, message thread only. Without an address the build's endpoint is asked.
    void startUpdateCheck();
    void startUpdateCheck (const juce::String& endpointBase);
    juce::String getLatestVersion() const;
    bool isUpdateCheckRunning() const noexcept { return updateState->checking.load(); }
    bool isUpdateCheckEnabled() const noexcept { return updateCheckEnabled.load(); }
    void setUpdateCheckEnabled (bool shouldCheck) noexcept { updateCheckEnabled.store (shouldCheck); }

    // Editor zoom in percent, 50..200; kept here so that it outlives the editor and travels with the state.
    int getUiScalePercent() const noexcept { return uiScalePercent.load(); }
    void setUiScalePercent (int percent) noexcept { uiScalePercent.exchange (juce::jlimit (50, 200, percent)); }

private:
    struct FilterParams
    {
        std::atomic<float>* type = nullptr;
        std::atomic<float>* cutoff = nullptr;
        std::atomic<float>* reso = nullptr;
        std::atomic<float>* drive = nullptr;
        std::atomic<float>* mix = nullptr;
        std::atomic<float>* level = nullptr;
        std::atomic<float>* pan = nullptr;
        std::atomic<float>* fm = nullptr;
    };

    struct FilterSmoothers
    {
        juce::SmoothedValue<float> cutoff, reso, drive, mix, level, pan, fm;
    };

    using RawValue = std::atomic<float>*;

    juce::AudioProcessorValueTreeState apvts;
    std::atomic<float> inputLevelDb { -100.0f };
    std::atomic<float> outputLevelDb { -100.0f };
    std::atomic<int32_t> currentStep { 0 };
    std::atomic<float> lfo1Value { 0.0f };
    std::atomic<float> lfo2Value { 0.0f };
    PresetManager presetManager { apvts };
    int32_t currentAbSlot = 0;
    juce::ValueTree abSlots[2];

    FilterParams filterParams[2];
    RawValue modeParam = nullptr, routingParam = nullptr, inGainParam = nullptr, outGainParam = nullptr, mixParam = nullptr;
    RawValue oscTypeParam = nullptr, oscTuneParam = nullptr, oscLevelParam = nullptr, oscAttackParam = nullptr,
             oscReleaseParam = nullptr;
    RawValue lfoShapeParam[2] {}, lfoRateParam[2] {}, lfoSyncParam[2] {}, lfoDivParam[2] {}, lfoPhaseParam[2] {};
    RawValue seqStepParam[16] {};
    RawValue seqLenParam = nullptr, seqDivParam = nullptr, seqGlideParam = nullptr;
    RawValue envAttackParam = nullptr, envReleaseParam = nullptr, envGainParam = nullptr;
    RawValue modSrcParam[8] {}, modDstParam[8] {}, modAmtParam[8] {};
    RawValue distTypeParam = nullptr, distPosParam = nullptr, distDriveParam = nullptr, distMixParam = nullptr;
    RawValue fxTypeParam = nullptr, fxTimeParam = nullptr, fxSyncParam = nullptr, fxDivParam = nullptr,
             fxFbParam = nullptr, fxToneParam = nullptr, fxMixParam = nullptr;

    FilterSmoothers filterSmoothers[2];
    juce::SmoothedValue<float> inGainSmooth, outGainSmooth;
    juce::SmoothedValue<float> mixSmooth;
    juce::SmoothedValue<float> oscLevelSmooth, oscTuneSmooth;
    juce::SmoothedValue<float> distDriveSmooth, distMixSmooth;
    juce::SmoothedValue<float> fxMixSmooth;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> fxTimeSmooth { 1.0f };
    juce::SmoothedValue<float> modAmtSmooth[8];

    FilterState filters[2][2];
    // While both channels of a filter have had the same input and settings since the
    // last reset, the right state is the left one: only the left one runs, and the right
    // one takes a copy when the two part.
    bool filterMirrored[2] { true, true };
    DistortionUnit distortion[2];
    FxUnit fx;
    LfoState lfos[2];

    // The oscillator's phases, noise states and generator; the envelope follower;
    // the sequencer; the oscillator envelope: each group in its members' order.
    OscillatorState osc;
    EnvelopeFollowerState envFollower;
    SequencerState seq;
    OscEnvelopeState oscEnvelope;
    bool gate = false;
    // Written by prepareToPlay, read by the audio thread and by the display analysis on the
    // message thread.
    std::atomic<double> sampleRate { 44100.0 };
    float modFeedback[3] { 0.0f, 0.0f, 0.0f };
    MonoNoteState notes; // held notes, last note, velocity, mod wheel

    static constexpr int analyserCapacity = 16384;
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int displayPoints = 240;
    juce::AbstractFifo analyserFifo { analyserCapacity };
    std::vector<float> analyserBuffer = std::vector<float> (analyserCapacity, 0.0f);
    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, true };
    std::vector<float> analysisRing = std::vector<float> (fftSize, 0.0f);
    std::vector<float> spectrumDb = std::vector<float> (displayPoints, -120.0f);
    int32_t ringWritePos = 0;
    juce::String responseKey[2];
    std::vector<float> responseDb[2];

    std::atomic<bool> updateCheckEnabled { true };
    std::atomic<int> uiScalePercent { 100 };
    std::shared_ptr<UpdateState> updateState = std::make_shared<UpdateState>();
    void releaseUpdateCheck(); // first thing in the destructor

    // Last inputs and results of the per-sample conversions, so that an unmodulated
    // value costs no transcendental call; the results are the same as recomputing.
    struct ConversionCache
    {
        float logCutoff = -1.0f, cutoffHz = 0.0f, driveDb = -1.0f, driveGain = 1.0f;
    };
    ConversionCache filterCache[2][2];
    struct PitchCache
    {
        int note = -1;
        float tune = 0.0f, modulation = 0.0f, sampleRate = 0.0f, increment = 0.0f;
    };
    PitchCache pitchCache;

    // Calls fn (smoother, value) with every linear smoother and the value its parameter
    // gives it now: preparation starts them there, each block sets it as their target.
    template <typename Fn>
    void forEachSmootherValue (Fn&& fn);

    // The chain's per-run buffers, made with the processor so that the audio thread never allocates.
    std::unique_ptr<ChainChunk> chain = std::make_unique<ChainChunk>();

    FilterChannelSettings filterChannelSettings (int n, int c, const ChainView& view, int i) noexcept;
    FilterRun prepareFilterRun (int n, int type, const ChainView& view) noexcept;
    void partFilterChannels (int n) noexcept;
    void filterPairSample (const FilterRun& run, float& left, float& right, const ChainView& view, int i) noexcept;
    void runFilters (int routing, const int (&types)[2], ChainChunk& ch, int count, const ChainView& view) noexcept;
    void runSplitFilters (const int (&types)[2], float* left, float* right, int count, const ChainView& view) noexcept;
    void copyToAnalysisRing (int start, int count) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VindrelProcessor)
};
