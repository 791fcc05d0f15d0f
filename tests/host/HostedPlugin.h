#pragma once

// Loads a built .vst3 bundle through JUCE's VST3 hosting, as a host application would.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

struct BuildUnderTest
{
    const char* label;
    const char* bundlePath;
    bool synth;
};

inline const BuildUnderTest effectBuild { "Effect", VINDREL_EFFECT_VST3, false };
inline const BuildUnderTest synthBuild { "Synth", VINDREL_SYNTH_VST3, true };

inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const BuildUnderTest& build,
                                                              double sampleRate = 48000.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, juce::File (build.bundlePath).getFullPathName());
    if (types.isEmpty())
        return nullptr;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    return instance;
}

// The host-side parameter object of one of the plug-in's own parameters, by its position.
inline juce::AudioProcessorParameter* hostParameter (juce::AudioPluginInstance& plugin, int index)
{
    return plugin.getParameters()[index];
}

inline juce::AudioProcessorParameter* hostParameterByName (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            return p;
    return nullptr;
}
