/*
 * Walks the processor's parameters, picks the stepped kinds by their JUCE class and rewrites those
 * whose normalised value lies off its step; loadPreset calls it once a preset's values are in.
 */
#include "SteppedValues.h"

namespace
{
bool isStepped (const juce::AudioProcessorParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr
        || dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr
        || dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr;
}
} // namespace

void snapSteppedValues (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || ! isStepped (*ranged))
            continue;

        // A toggle keeps the raw value it was given; choices and integers keep only the step.
        const auto current = ranged->getValue();
        // With three choices, 0.4 becomes index 1 (0.8 rounded) and then 0.5.
        const auto step = ranged->convertTo0to1 (ranged->convertFrom0to1 (current));
        if (! juce::exactlyEqual (current, step))
            ranged->setValueNotifyingHost (step);
    }
}
