#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "../Params/Enums.h"

// A built-in preset: only what differs from (or restates) the defaults, in real units.
// Choice values are entry indices and toggles 1 for on, all held as float.
struct FactoryPreset
{
    FactoryPreset (const char* presetName, const char* presetCategory);

    // Each operation appends the pairs of one group of related parameters; indices
    // are 0-based while the identifiers carry the 1-based number.
    FactoryPreset& set (const juce::String& id, float value);
    FactoryPreset& filter (int index, FilterType type, float cutoffHz, float reso, float driveDb);
    FactoryPreset& lfo (int index, LfoShape shape, float rateHz, float phaseDegrees);
    FactoryPreset& lfo1Synced (LfoShape shape, SyncDivision division, float phaseDegrees);
    FactoryPreset& mod (int slot, ModSource source, ModDestination destination, float amount);
    FactoryPreset& sequence (std::initializer_list<float> steps, SyncDivision division, float glide);
    FactoryPreset& distortion (DistortionType type, float driveDb, float mix, DistortionPosition position);
    FactoryPreset& fx (FxType type, float timeMs, float feedback, float tone, float mix);
    FactoryPreset& fxSynced (SyncDivision division);
    FactoryPreset& osc (OscWave wave, float attackS, float releaseS, float tuneSemitones);

    juce::String name;
    juce::String category;
    std::vector<std::pair<juce::String, float>> values;
};

// The 42 presets in list order; the index is the host's program number. Built on first use.
const std::vector<FactoryPreset>& factoryPresets();

// The preset of exactly this name (case counts), or nullptr.
const FactoryPreset* findFactoryPreset (const juce::String& name);
