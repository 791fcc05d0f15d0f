#pragma once

// The normalised value of each of a processor's parameters, in order: a snapshot to compare.
#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

inline std::vector<float> parameterValues (const juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (const auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}
