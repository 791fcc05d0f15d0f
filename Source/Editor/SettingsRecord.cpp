/*
 * Gathers one snapshot of the processor for the page: build constants, parameter and filter
 * tables, zoom, A/B slot, update information and presets. The property names are the contract with
 * the page's script, so renaming one here means changing its reader as well.
 */
#include "SettingsRecord.h"

#include "../Processor/BuildFlags.h"
#include "../Processor/VindrelProcessor.h"
#include "ParameterDescription.h"
#include "PresetFunctions.h"

juce::var buildSettingsRecord (VindrelProcessor& processor)
{
    auto* record = new juce::DynamicObject();
    record->setProperty ("synth", isSynth);
    record->setProperty ("params", buildParameterTable (processor));
    record->setProperty ("filterGroups", buildFilterGroupTable());
    record->setProperty ("abSlot", processor.getCurrentAbSlot());
    record->setProperty ("uiScale", processor.getUiScalePercent());
    record->setProperty ("updateCheck", processor.isUpdateCheckEnabled());
    record->setProperty ("version", versionText);
    record->setProperty ("update", processor.getLatestVersion());
    record->setProperty ("presets", presetsState (processor));
    return juce::var (record);
}
