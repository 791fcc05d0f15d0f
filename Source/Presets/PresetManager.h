#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// One row of the preset list.
struct PresetListEntry
{
    juce::String name;
    bool factory = false;
    juce::String category; // empty for a user preset
};

// Keeps the current preset name; loads, saves, deletes and lists factory and user presets.
class PresetManager
{
public:
    explicit PresetManager (juce::AudioProcessorValueTreeState& state);

    bool loadPreset (const juce::String& name);
    bool savePreset (const juce::String& name);
    bool deletePreset (const juce::String& name);
    juce::Array<PresetListEntry> listPresets() const;
    void resetToDefaults();

private:
    juce::AudioProcessorValueTreeState& apvts;

public:
    // Read and assigned directly by the plug-in state and the A/B slots.
    juce::String currentPresetName { "Init" };
};

inline constexpr const char* presetFileExtension = ".zantopreset";

// A larger user preset file is refused unread; a real one is a few kilobytes.
inline constexpr size_t maxPresetFileSize = 1024 * 1024;

// Documents, then Ostwerk, Vindrel; the same in both builds.
juce::File appDataFolder();
juce::File presetsFolder();

// Trimmed, stripped of the characters that file names may not hold, trimmed again.
juce::String sanitisePresetName (const juce::String& name);

// The file of a user preset, always directly inside the preset folder; an invalid
// File when the name can't be placed there.
juce::File presetFile (const juce::String& name);

// Values that arrive from a file or a saved state: a "value" that does not read as a
// finite float counts as absent, so every reader falls back to what it uses for a
// missing value. Applies to the whole tree, slots included.
void dropNonFiniteValues (juce::ValueTree& tree);
