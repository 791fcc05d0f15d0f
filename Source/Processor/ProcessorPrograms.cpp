/*
 * Maps the host's program numbers onto positions in the factory preset list; the current number is
 * searched for by name on each call.
 */
#include "VindrelProcessor.h"

#include "../Presets/FactoryPresets.h"

// The factory presets are the host's programs; the program number follows the preset name.

int VindrelProcessor::getNumPrograms()
{
    return static_cast<int> (factoryPresets().size());
}

int VindrelProcessor::getCurrentProgram()
{
    const auto& presets = factoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == presetManager.currentPresetName)
            return static_cast<int> (i);

    // A current name outside the factory list also reports 0, the same as the first preset.
    return 0;
}

void VindrelProcessor::setCurrentProgram (int index)
{
    const auto& presets = factoryPresets();
    // A negative index wraps to a huge unsigned value, so this one test rejects it too.
    if (static_cast<size_t> (static_cast<unsigned> (index)) < presets.size())
        presetManager.loadPreset (presets[static_cast<size_t> (index)].name);
}

const juce::String VindrelProcessor::getProgramName (int index)
{
    const auto& presets = factoryPresets();
    if (static_cast<size_t> (static_cast<unsigned> (index)) < presets.size())
        return presets[static_cast<size_t> (index)].name;

    return {};
}
