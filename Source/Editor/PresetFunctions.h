#pragma once

#include <juce_core/juce_core.h>

class VindrelProcessor;

// The presets-state record: the current name, every preset of the list and the folder.
juce::var presetsState (VindrelProcessor& processor);

// The page's preset calls. Each takes the first argument as the preset name (nothing
// happens without one) and answers the presets state after the operation.
namespace native
{
juce::var loadPreset (VindrelProcessor& processor, const juce::Array<juce::var>& args);
juce::var savePreset (VindrelProcessor& processor, const juce::Array<juce::var>& args);
juce::var deletePreset (VindrelProcessor& processor, const juce::Array<juce::var>& args);
} // namespace native
