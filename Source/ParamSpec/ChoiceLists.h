#pragma once

#include <juce_core/juce_core.h>

// Display texts of the choice parameters, in enumerator order. The shared lists are
// built on first use and only read afterwards.
const juce::StringArray& divisionNames();
const juce::StringArray& filterTypeNames();
const juce::StringArray& oscWaveNames();
const juce::StringArray& routingNames();
const juce::StringArray& lfoShapeNames();
const juce::StringArray& modSourceNames();
const juce::StringArray& modDestinationNames();
const juce::StringArray& distortionTypeNames();
const juce::StringArray& fxTypeNames();

// Built afresh on every call.
juce::StringArray engineModeNames();
juce::StringArray distortionPositionNames();
