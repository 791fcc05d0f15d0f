#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

// The widget kind of a parameter: it picks the relay, the attachment and the page's control.
enum class ParameterKind
{
    slider,
    combo,
    toggle
};

// Empty for a parameter that is not ranged: such a parameter has no kind and is left out.
std::optional<ParameterKind> parameterKindOf (const juce::AudioProcessorParameter& parameter);

juce::StringArray getParameterIDsOfKind (const juce::AudioProcessor& processor, ParameterKind kind);

// Display unit tag of a slider parameter: "Hz", "dB", "bipct", "st", "s", "lfoHz", "deg", "int", "ms" or "pct".
juce::String unitForParameterID (const juce::String& id);

// One description object per ranged parameter, in the processor's order.
juce::var buildParameterTable (const juce::AudioProcessor& processor);

struct FilterGroup
{
    int32_t first;
    juce::String name;
};

const std::vector<FilterGroup>& getFilterGroups();
juce::var buildFilterGroupTable();
