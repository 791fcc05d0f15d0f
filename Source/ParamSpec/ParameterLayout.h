/*
 * Declares the builder of the whole parameter layout and three helpers that take a layout by
 * reference, one each for float, choice and toggle parameters.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ValueTexts.h"

// The 93 parameters in their order of creation; isSynth changes the defaults of
// `mode` and `osc_level` only.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (bool isSynth);

// The default is a real value like the range's bounds; text carries both directions of the display
// conversion.
void addFloatParam (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const juce::String& id,
                    const juce::String& name, juce::NormalisableRange<float> range, float defaultValue,
                    const ValueTextPair& text);
void addChoiceParam (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const juce::String& id,
                     const juce::String& name, const juce::StringArray& choices, int defaultIndex);
void addBoolParam (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const juce::String& id,
                   const juce::String& name);
