// What the page is told about the parameters, the filter groups and the editor's settings.
#include <gtest/gtest.h>

#include "Editor/ParameterDescription.h"
#include "NativeFunctionSupport.h"
#include "TempHome.h"

namespace
{
// The result points into the table's own array, so it stays valid only while that table lives
// unchanged. The table must hold an array. An unknown id gives null, and the tests below
// dereference the result directly, so they may ask only for ids the table has.
const juce::var* findById (const juce::var& table, const juce::String& id)
{
    for (const auto& entry : *table.getArray())
        if (entry["id"].toString() == id)
            return &entry;
    return nullptr;
}
} // namespace

TEST (ParameterDescription, KindsAndKeyOrder)
{
    VindrelProcessor processor;
    const auto table = buildParameterTable (processor);
    ASSERT_EQ (table.size(), 93);

    // Slot 0 counts sliders, slot 1 combos and slot 2 toggles; 60 + 30 + 3 makes the 93 rows.
    int counts[3] {};
    const auto parameters = processor.getParameters();
    for (int i = 0; i < 93; ++i)
    {
        const auto& entry = table[i];
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (entry["id"].toString(), ranged->getParameterID()) << "processor order";
        EXPECT_EQ (entry["name"].toString(), ranged->getName (64));

        const auto kind = entry["kind"].toString();
        // StringArray equality depends on order, so this pins the order of the keys as well as
        // their presence. A combo adds "choices" after "kind", a slider adds "unit" there, and a
        // toggle keeps these seven alone.
        juce::StringArray expected { "id", "name", "min", "max", "skew", "def", "kind" };
        if (kind == "combo")
        {
            ++counts[1];
            expected.add ("choices");
            const auto& choices = static_cast<const juce::AudioParameterChoice*> (ranged)->choices;
            ASSERT_EQ (entry["choices"].size(), choices.size());
            for (int c = 0; c < choices.size(); ++c)
                EXPECT_EQ (entry["choices"][c].toString(), choices[c]);
        }
        else if (kind == "slider")
        {
            ++counts[0];
            expected.add ("unit");
        }
        else
        {
            // Any kind other than the two above lands here, so an unknown word fails this check
            // but still counts as a toggle.
            EXPECT_EQ (kind, "toggle");
            EXPECT_NE (dynamic_cast<const juce::AudioParameterBool*> (ranged), nullptr);
            ++counts[2];
        }
        EXPECT_EQ (keysOf (entry), expected) << entry["id"].toString();
    }
    EXPECT_EQ (counts[0], 60);
    EXPECT_EQ (counts[1], 30);
    EXPECT_EQ (counts[2], 3);

    EXPECT_EQ (table[0]["id"].toString(), "mode");
    EXPECT_EQ (table[0]["choices"][1].toString(), "Synth");
    // The lookup by kind has to agree with the kinds counted in the table.
    EXPECT_EQ (getParameterIDsOfKind (processor, ParameterKind::slider).size(), 60);
    EXPECT_EQ (getParameterIDsOfKind (processor, ParameterKind::combo).size(), 30);
    EXPECT_EQ (getParameterIDsOfKind (processor, ParameterKind::toggle).size(), 3);
    EXPECT_EQ (getParameterIDsOfKind (processor, ParameterKind::combo)[0], "mode");
}

TEST (ParameterDescription, UnitOfEverySlider)
{
    VindrelProcessor processor;
    juce::StringPairArray units;
    const std::pair<const char*, const char*> rules[] = {
        { "f1_cutoff", "Hz" }, { "f2_cutoff", "Hz" },
        { "inGain", "dB" }, { "outGain", "dB" }, { "f1_drive", "dB" }, { "f2_drive", "dB" }, { "f1_level", "dB" },
        { "f2_level", "dB" }, { "env_gain", "dB" }, { "dist_drive", "dB" },
        { "f1_pan", "bipct" }, { "f2_pan", "bipct" }, { "f1_fm", "bipct" }, { "f2_fm", "bipct" },
        { "osc_tune", "st" }, { "osc_attack", "s" }, { "osc_release", "s" },
        { "lfo1_rate", "lfoHz" }, { "lfo2_rate", "lfoHz" }, { "lfo1_phase", "deg" }, { "lfo2_phase", "deg" },
        { "seq_len", "int" }, { "env_attack", "ms" }, { "env_release", "ms" }, { "fx_time", "ms" },
        { "mix", "pct" }, { "f1_reso", "pct" }, { "f2_reso", "pct" }, { "f1_mix", "pct" }, { "f2_mix", "pct" },
        { "osc_level", "pct" }, { "seq_glide", "pct" }, { "dist_mix", "pct" }, { "fx_fb", "pct" },
        { "fx_tone", "pct" }, { "fx_mix", "pct" },
    };
    for (const auto& [id, unit] : rules)
        units.set (id, unit);
    // Modulation slots count from 1 but sequencer steps from 0, so the ids run from mod1_amt to
    // mod8_amt and from seq_step0 to seq_step15.
    for (int i = 1; i <= 8; ++i)
        units.set ("mod" + juce::String (i) + "_amt", "bipct");
    for (int i = 0; i < 16; ++i)
        units.set ("seq_step" + juce::String (i), "bipct");

    const auto sliders = getParameterIDsOfKind (processor, ParameterKind::slider);
    // The 36 fixed rows plus 8 and 16 give 60. Setting a key twice overwrites it, so a repeated
    // row would lower the count. Equal sizes also expose a row left behind for something that is
    // no longer a slider.
    EXPECT_EQ (sliders.size(), units.size()) << "every slider has a row here";
    const auto table = buildParameterTable (processor);
    for (const auto& id : sliders)
    {
        // A missing key reads as an empty string, so the key itself is checked; otherwise two
        // empty units would compare as equal.
        EXPECT_TRUE (units.containsKey (id)) << id;
        EXPECT_EQ (unitForParameterID (id), units[id]) << id;
        EXPECT_EQ ((*findById (table, id))["unit"].toString(), units[id]) << id;
    }
}

TEST (ParameterDescription, RangesDefaultsAndSkew)
{
    VindrelProcessor processor;
    const auto table = buildParameterTable (processor);

    const auto& inGain = *findById (table, "inGain");
    EXPECT_EQ (static_cast<double> (inGain["skew"]), 1.0);
    EXPECT_EQ (static_cast<double> (inGain["def"]), 0.0);
    EXPECT_EQ (static_cast<double> ((*findById (table, "seq_len"))["def"]), 16.0);

    // A skewed range sends the factor that puts its centre at the middle of the travel.
    const auto& cutoff = *findById (table, "f1_cutoff");
    const auto& range = processor.getParameterTree().getParameter ("f1_cutoff")->getNormalisableRange();
    EXPECT_LT (static_cast<double> (cutoff["skew"]), 1.0);
    // The float widens to double without loss, so exact equality holds unless the value was
    // rounded on its way into the table.
    EXPECT_EQ (static_cast<double> (cutoff["skew"]), static_cast<double> (range.skew));
    EXPECT_EQ (static_cast<double> (cutoff["min"]), static_cast<double> (range.start));
    EXPECT_EQ (static_cast<double> (cutoff["max"]), static_cast<double> (range.end));

    for (const auto& entry : *table.getArray())
    {
        auto* p = processor.getParameterTree().getParameter (entry["id"].toString());
        // JUCE keeps a parameter's default normalised from 0 to 1, while the table sends it in
        // real units: for seq_len, with a range of 1 to 16, a normalised 1 becomes 16. The clamp
        // keeps the input within what the conversion accepts.
        const auto expected = p->getNormalisableRange().convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p->getDefaultValue()));
        EXPECT_EQ (static_cast<double> (entry["def"]), static_cast<double> (expected)) << entry["id"].toString();
        if (entry["kind"] == juce::var ("toggle"))
            EXPECT_TRUE (static_cast<double> (entry["def"]) == 0.0 || static_cast<double> (entry["def"]) == 1.0);
    }
}

TEST (ParameterDescription, FilterGroups)
{
    // Each number is the index in the filter type list at which a group starts, and the group runs
    // up to the next start: Lowpass covers 1 to 6 because Highpass begins at 7.
    const std::pair<int, const char*> expected[] = {
        { 0, "Off" }, { 1, "Lowpass" }, { 7, "Highpass" }, { 13, "Bandpass" }, { 17, "Notch / Allpass" },
        { 21, "Analog" }, { 27, "Resonator / Vocal" }, { 35, "Multi-Peak" }, { 39, "Phaser / Comb" },
        { 45, "EQ" }, { 49, "FM / AM / Lo-Fi" }, { 55, "Special" },
    };
    const auto table = buildFilterGroupTable();
    ASSERT_EQ (table.size(), 12);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (keysOf (table[i]), (juce::StringArray { "first", "name" }));
        // The cast below would also convert a double or a numeric string, so the stored type is
        // checked separately.
        EXPECT_TRUE (table[i]["first"].isInt());
        EXPECT_EQ (static_cast<int> (table[i]["first"]), expected[i].first);
        EXPECT_EQ (table[i]["name"].toString(), expected[i].second);
    }
}

TEST (SettingsRecord, KeysValuesAndArgumentsIgnored)
{
    // Locals are destroyed in reverse order, so home exists before the processor and outlives it.
    TempHome home;
    VindrelProcessor processor;
    NativeCalls native (processor);

    const auto record = native.call ("getSettings");
    EXPECT_EQ (keysOf (record), (juce::StringArray { "synth", "params", "filterGroups", "abSlot", "uiScale",
                                                     "updateCheck", "version", "update", "presets" }));
    EXPECT_TRUE (record["synth"].isBool());
    EXPECT_FALSE (static_cast<bool> (record["synth"])) << "the effect build";
    EXPECT_EQ (record["params"].size(), 93);
    EXPECT_EQ (record["filterGroups"].size(), 12);
    EXPECT_EQ (static_cast<int> (record["abSlot"]), 0);
    EXPECT_EQ (static_cast<int> (record["uiScale"]), 100);
    EXPECT_TRUE (static_cast<bool> (record["updateCheck"]));
    EXPECT_EQ (record["version"].toString(), "0.1.8");
    EXPECT_EQ (record["update"].toString(), "");
    EXPECT_EQ (keysOf (record["presets"]), (juce::StringArray { "current", "presets", "folder" }));

    // Comparing two var objects with == tests whether they are the same object. The JSON text
    // compares nested values and key order instead.
    const auto withArgs = native.call ("getSettings", { 1, "x", juce::var (juce::Array<juce::var> { 2 }) });
    EXPECT_EQ (juce::JSON::toString (withArgs), juce::JSON::toString (record));
}
