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

// The plug-in's own state block travels in the host's state as the component's chunk,
// followed by the wrapper's private data.
inline std::unique_ptr<juce::XmlElement> pluginStateXml (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
        return nullptr;

    juce::MemoryBlock chunk;
    if (! chunk.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText()))
        return nullptr;

    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
}

// Hands the plug-in a state block of our own making, as a host restoring a project would.
inline void setPluginStateBlock (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& chunk)
{
    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (head, hostState);
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

inline void setPluginStateXml (juce::AudioPluginInstance& plugin, const juce::String& xml)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), chunk);
    setPluginStateBlock (plugin, chunk);
}

// The text as it stands, framed as the framework frames a state's XML: for text that this
// side must not parse itself.
inline void setPluginStateText (juce::AudioPluginInstance& plugin, const juce::String& text)
{
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.getNumBytesAsUTF8());
    juce::MemoryBlock chunk ("VC2!", 4);
    chunk.append (&length, 4);
    chunk.append (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    setPluginStateBlock (plugin, chunk);
}
