/*
 * Joins prefix, index plus one and suffix: filterParamID (0, "cutoff") gives "f1_cutoff". The
 * index is not range-checked.
 */
#include "ParamIDs.h"

juce::String filterParamID (int filterIndex, const char* suffix)
{
    return "f" + juce::String (filterIndex + 1) + "_" + suffix;
}

juce::String lfoParamID (int lfoIndex, const char* suffix)
{
    return "lfo" + juce::String (lfoIndex + 1) + "_" + suffix;
}

juce::String modParamID (int slotIndex, const char* suffix)
{
    return "mod" + juce::String (slotIndex + 1) + "_" + suffix;
}
