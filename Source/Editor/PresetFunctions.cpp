/*
 * Runs the page's preset operations and reports the outcome as a full preset state. Load, save and
 * delete share one helper that applies the operation to the preset manager and then builds the
 * state, so the reply reflects the list and current name after the change.
 */
#include "PresetFunctions.h"

#include "../Processor/VindrelProcessor.h"

// The list is queried from the manager on each call, and nothing is cached here between calls.
juce::var presetsState (VindrelProcessor& processor)
{
    auto& manager = processor.getPresetManager();

    juce::Array<juce::var> list;
    for (const auto& entry : manager.listPresets())
    {
        auto* item = new juce::DynamicObject();
        item->setProperty ("name", entry.name);
        item->setProperty ("factory", entry.factory);
        item->setProperty ("category", entry.category);
        list.add (juce::var (item));
    }

    auto* state = new juce::DynamicObject();
    state->setProperty ("current", manager.currentPresetName);
    state->setProperty ("presets", list);
    state->setProperty ("folder", presetsFolder().getFullPathName());
    return juce::var (state);
}

namespace
{
// A call without arguments skips the operation but still answers the state. The operation's own
// result is dropped, so the page can judge success only from the returned record.
template <typename Operation>
juce::var withPresetName (VindrelProcessor& processor, const juce::Array<juce::var>& args, Operation&& operation)
{
    // The argument is converted to text, not checked for being a string.
    if (! args.isEmpty())
        operation (processor.getPresetManager(), args.getFirst().toString());
    return presetsState (processor);
}
} // namespace

namespace native
{
juce::var loadPreset (VindrelProcessor& processor, const juce::Array<juce::var>& args)
{
    return withPresetName (processor, args, [] (PresetManager& m, const juce::String& name) { m.loadPreset (name); });
}

juce::var savePreset (VindrelProcessor& processor, const juce::Array<juce::var>& args)
{
    return withPresetName (processor, args, [] (PresetManager& m, const juce::String& name) { m.savePreset (name); });
}

juce::var deletePreset (VindrelProcessor& processor, const juce::Array<juce::var>& args)
{
    return withPresetName (processor, args, [] (PresetManager& m, const juce::String& name) { m.deletePreset (name); });
}
} // namespace native
