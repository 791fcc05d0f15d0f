#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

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
    double getSampleRateInUse() const noexcept { return sampleRate; }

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

    double oscPhase = 0.0;
    double superSawPhase[2] { 0.31, 0.67 };
    double syncPhase = 0.0;
    float pinkState[3] { 0.0f, 0.0f, 0.0f };
    float sampleHoldNoise = 0.0f;
    juce::Random noiseRng;
    float envLevel = 0.0f;
    float envAttackCoef = 0.9f;
    float envReleaseCoef = 0.999f;
    double seqPosition = 0.0;
    float seqGlided = 0.0f;
    float oscEnv = 0.0f;
    float oscAttackCoef = 0.01f;
    float oscReleaseCoef = 0.001f;
    bool gate = false;
    double sampleRate = 44100.0;
    float modFeedback[3] { 0.0f, 0.0f, 0.0f };
    std::vector<int> heldNotes;
    int32_t lastNote = 48;
    float velocity = 1.0f;
    float modWheel = 0.0f;

    std::atomic<bool> updateCheckEnabled { true };
    std::atomic<int> uiScalePercent { 100 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VindrelProcessor)
};
