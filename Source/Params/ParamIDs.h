#pragma once

#include <juce_core/juce_core.h>

// Identifiers of the per-instance parameters: a 1-based number after the prefix.
juce::String filterParamID (int filterIndex, const char* suffix);
juce::String lfoParamID (int lfoIndex, const char* suffix);
juce::String modParamID (int slotIndex, const char* suffix);

inline constexpr int numParameters = 93;
