/*
 * Keeps two snapshots of the parameter state, each tagged with its preset name, and switches
 * between them. Switching saves the live state into the slot being left, then writes the other
 * slot's values back through the host.
 */
#include "VindrelProcessor.h"

#include "../ParamSpec/SteppedValues.h"

namespace
{
const juce::Identifier abPresetNameProperty { "abPresetName" };
} // namespace

void VindrelProcessor::storeAbSlot (int slot)
{
    jassert (slot == 0 || slot == 1);
    abSlots[slot] = apvts.copyState();
    abSlots[slot].setProperty (abPresetNameProperty, presetManager.currentPresetName, nullptr);
}

void VindrelProcessor::recallAbSlot (int slot)
{
    jassert (slot == 0 || slot == 1);
    // A slot never filled takes the live state, so the first switch to it keeps the current sound.
    if (! abSlots[slot].isValid() || abSlots[slot].getNumChildren() == 0)
    {
        storeAbSlot (slot);
        snapSteppedValues (*this);
        return;
    }

    const auto copy = abSlots[slot].createCopy();
    const auto name = copy.getProperty (abPresetNameProperty, juce::String()).toString();

    // Every element notifies the host, also when the value is unchanged.
    for (const auto& child : copy)
    {
        auto* parameter = apvts.getParameter (child.getProperty ("id").toString());
        if (parameter == nullptr)
            continue;

        // The tree holds real units, the host 0 to 1; a missing value reads as 0, not the default.
        const auto value = static_cast<float> (static_cast<double> (child.getProperty ("value", 0.0)));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Parameters the slot has no element for keep their values, not a host's in-between one.
    snapSteppedValues (*this);

    if (name.isNotEmpty())
        presetManager.currentPresetName = name;
}

void VindrelProcessor::selectAbSlot (int slot)
{
    slot = juce::jlimit (0, 1, slot);
    if (slot == currentAbSlot)
        return;

    // Must precede the recall, which overwrites the live parameters.
    storeAbSlot (currentAbSlot);
    currentAbSlot = slot;
    recallAbSlot (slot);
}
