#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VindrelProcessor;

class VindrelEditor : public juce::AudioProcessorEditor
{
public:
    explicit VindrelEditor (VindrelProcessor& processor);
    ~VindrelEditor() override;

    static constexpr int designWidth = 1360;
    static constexpr int designHeight = 960;

private:
    VindrelProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VindrelEditor)
};
