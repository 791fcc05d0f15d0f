/*
 * Describes the processor's parameters as plain data for the editor page. One classifier sorts
 * each ranged parameter into a kind by its dynamic type; the ID lists and the parameter table both
 * rely on it, so they agree on what counts as a slider, combo or toggle. Both walk the processor's
 * parameter list in order. The filter group table is separate: it holds fixed start indices that
 * depend on the order of the filter type names.
 */
#include "ParameterDescription.h"

namespace
{
// The slider case leaves the switch, so the last return serves both it and any value outside the
// enumerators.
const char* kindName (ParameterKind kind)
{
    switch (kind)
    {
        case ParameterKind::combo: return "combo";
        case ParameterKind::toggle: return "toggle";
        case ParameterKind::slider: break;
    }
    return "slider";
}
} // namespace

// Choice and bool are recognised by their JUCE classes; whatever other ranged type remains, float
// or int, becomes a slider. The integer parameter seq_len is therefore a slider too.
std::optional<ParameterKind> parameterKindOf (const juce::AudioProcessorParameter& parameter)
{
    if (dynamic_cast<const juce::RangedAudioParameter*> (&parameter) == nullptr)
        return std::nullopt;
    if (dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr)
        return ParameterKind::combo;
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return ParameterKind::toggle;
    return ParameterKind::slider;
}

juce::StringArray getParameterIDsOfKind (const juce::AudioProcessor& processor, ParameterKind kind)
{
    juce::StringArray ids;
    // An empty kind never equals a requested one, so parameters that are not ranged drop out here,
    // and the static_cast only runs on ranged ones.
    for (const auto* parameter : processor.getParameters())
        if (parameterKindOf (*parameter) == kind)
            ids.add (static_cast<const juce::RangedAudioParameter*> (parameter)->getParameterID());
    return ids;
}

// The tests run from top to bottom and the first match wins; an ID that matches none is a
// percentage. A new parameter whose ID happens to end in one of these suffixes takes that unit.
juce::String unitForParameterID (const juce::String& id)
{
    if (id.endsWith ("_cutoff"))
        return "Hz";
    // osc_level is excluded because it runs from 0 to 1 and must reach the percentage at the end.
    // The match is case-sensitive, so "Gain" catches inGain and outGain but not env_gain, which is
    // named separately.
    if (id.endsWith ("_drive") || (id.endsWith ("_level") && id != "osc_level") || id.endsWith ("Gain")
        || id == "env_gain")
        return "dB";
    if (id.endsWith ("_pan") || id.endsWith ("_fm") || id.endsWith ("_amt") || id.startsWith ("seq_step"))
        return "bipct";
    if (id == "osc_tune")
        return "st";
    if (id == "osc_attack" || id == "osc_release")
        return "s";
    if (id.endsWith ("_rate"))
        return "lfoHz";
    if (id.endsWith ("_phase"))
        return "deg";
    if (id == "seq_len")
        return "int";
    if (id == "env_attack" || id == "env_release" || id == "fx_time")
        return "ms";
    return "pct";
}

juce::var buildParameterTable (const juce::AudioProcessor& processor)
{
    juce::Array<juce::var> table;

    for (const auto* parameter : processor.getParameters())
    {
        const auto kind = parameterKindOf (*parameter);
        if (! kind.has_value())
            continue;

        const auto& ranged = *static_cast<const juce::RangedAudioParameter*> (parameter);
        const auto& range = ranged.getNormalisableRange();
        const auto id = ranged.getParameterID();

        // The raw object is reference-counted: wrapping it in a var when it joins the table gives
        // it its owner.
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("id", id);
        entry->setProperty ("name", ranged.getName (64));
        entry->setProperty ("min", static_cast<double> (range.start));
        entry->setProperty ("max", static_cast<double> (range.end));
        entry->setProperty ("skew", static_cast<double> (range.skew));
        // JUCE reports the default as a 0 to 1 proportion, while the table gives it in the units
        // of min and max. For inGain, -24 to 24 dB, a proportion of 0.5 becomes 0 dB; for a combo
        // the result is the choice index.
        const float normalisedDefault = juce::jlimit (0.0f, 1.0f, ranged.getDefaultValue());
        entry->setProperty ("def", static_cast<double> (range.convertFrom0to1 (normalisedDefault)));
        entry->setProperty ("kind", kindName (*kind));

        if (*kind == ParameterKind::combo)
        {
            juce::Array<juce::var> choices;
            for (const auto& choice : static_cast<const juce::AudioParameterChoice&> (ranged).choices)
                choices.add (choice);
            entry->setProperty ("choices", choices);
        }
        else if (*kind == ParameterKind::slider)
        {
            entry->setProperty ("unit", unitForParameterID (id));
        }

        table.add (juce::var (entry));
    }

    return table;
}

// Each number is the index in filterTypeNames() where a group begins, and the group runs up to the
// next start. Analog covers 21 (Moog LP 24dB) to 26 (Drive LP 12dB). Inserting or moving a filter
// name means adjusting every start after it.
const std::vector<FilterGroup>& getFilterGroups()
{
    static const std::vector<FilterGroup> groups {
        { 0, "Off" },          { 1, "Lowpass" },           { 7, "Highpass" },    { 13, "Bandpass" },
        { 17, "Notch / Allpass" }, { 21, "Analog" },        { 27, "Resonator / Vocal" }, { 35, "Multi-Peak" },
        { 39, "Phaser / Comb" }, { 45, "EQ" },              { 49, "FM / AM / Lo-Fi" }, { 55, "Special" },
    };
    return groups;
}

juce::var buildFilterGroupTable()
{
    juce::Array<juce::var> table;
    for (const auto& group : getFilterGroups())
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("first", group.first);
        entry->setProperty ("name", group.name);
        table.add (juce::var (entry));
    }
    return table;
}
