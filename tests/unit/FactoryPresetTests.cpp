// The factory table, checked against a second, independent transcription, and each
// preset loaded over scrambled parameters.
#include <gtest/gtest.h>

#include "Presets/FactoryPresets.h"
#include "Processor/VindrelProcessor.h"

#include <cstdlib>

namespace
{
// One line a preset: "name|category|operations", operations separated by ";".
//   F1/F2 type cutoff reso drive      L1/L2 shape rate phase     LS shape division phase (lfo 1 synced)
//   M1/M2 source destination amount   D type drive mix position  X type time feedback tone mix (fx)
//   XS division (fx synced)           O wave attack release tune Q division glide step... (sequence)
//   id=value                          a single value
const char* const expectedTable[] = {
    "Init|Basics|",
    "Warm Ladder|Basics|F1 21 900 0.45 6",
    "Acid Squelch|Movement|F1 25 450 0.82 12;env_gain=18;M1 4 1 0.6",
    "Slow Sweep|Movement|F1 4 600 0.55 0;L1 0 0.08 0;M1 1 1 0.5",
    "Synced Wobble|Movement|F1 21 300 0.6 4;LS 0 10 0;M1 1 1 0.55;D 1 6 1 1",
    "Stereo Phaser|Movement|F1 40 800 0.6 0;L1 1 0.3 90;M1 1 1 0.4",
    "Jet Comb|Movement|F1 42 300 0.85 0;f1_mix=0.7;L1 1 0.08 30;M1 1 1 0.6",
    "Talking Vowels|Movement|F1 34 400 0.6 0;L1 6 0.9 0;M1 1 1 0.35",
    "Step Gate Filter|Movement|F1 4 300 0.5 0;Q 13 0 1 0 0.6 -1 1 -0.4 0.3 -1 1 0 0.8 -1 0.5 -0.2 1 -1;M1 3 1 0.7",
    "Formant Sequencer|Movement|F1 34 300 0.65 0;Q 10 0.4 -0.8 0.2 0.7 -0.3 0.9 0 -0.6 0.5;M1 3 1 0.4",
    "Dual Peaks|Movement|F1 14 300 0.7 0;F2 14 2500 0.7 0;routing=2;L1 0 0.2 0;L2 0 0.13 0;M1 1 1 0.3;M2 2 8 -0.3",
    "Telephone|Basics|F1 10 400 0.2 0;F2 4 3000 0.3 0;D 2 6 1 0",
    "Lo-Fi Resampler|Character|F1 53 4000 0.6 0;F2 2 5000 0.1 0",
    "Ring Bells|Character|F1 51 440 0.1 0;f1_mix=0.6;X 17 300 0.5 0.7 0.3",
    "Envelope Wah|Movement|F1 14 400 0.7 0;env_gain=20;M1 4 1 0.7",
    "Funky Ladder Wah|Movement|F1 23 500 0.65 3;env_gain=22;env_release=90;M1 4 1 0.55",
    "Tape Echo Filter|Space|F1 2 2500 0.2 0;X 4 375 0.55 0.45 0.35;XS 9",
    "Dub Space|Space|F1 24 200 0.3 0;F2 21 1500 0.5 0;L1 1 0.15 0;M1 1 8 0.35;X 5 375 0.7 0.4 0.4;XS 6",
    "Bright Plate|Space|F1 47 4000 0.7 0;X 16 200 0.5 0.75 0.35",
    "Wide Split|Movement|routing=3;F1 4 700 0.4 0;F2 4 1400 0.4 0;L1 0 0.2 180;M1 1 15 0.3",
    "Octave Organ|Basics|F1 37 220 0.6 0",
    "Notch Sweeper|Movement|F1 18 1000 0.5 0;L1 1 0.25 0;M1 1 1 0.6",
    "M-Shape Motion|Movement|F1 35 800 0.7 0;L1 6 1.5 0;M1 1 1 0.4",
    "FM Growl|Character|F1 49 600 0.6 6;D 3 9 1 1",
    "Osc FM Sweep|Character|F1 4 800 0.6 0;f1_fm=0.3;osc_type=0;osc_tune=-24;L1 0 0.1 0;M1 1 7 0.3",
    "Pump Gate|Movement|F1 8 20 0 0;LS 2 7 0;M1 1 5 0.8",
    "Resonator Strings|Character|F1 27 220 0.7 0;f1_mix=0.5;X 15 100 0.5 0.6 0.3",
    "Plucked Comb|Character|F1 44 110 0.9 0;f1_mix=0.6",
    "Elliptic Wall|Basics|F1 55 5000 0.3 0",
    "Tilt Warmth|Basics|F1 48 800 0.35 0;D 3 4 1 0",
    "Crunch Box|Character|D 5 12 0.8 0;F1 2 3000 0.2 0",
    "Bit Rhythm|Character|F1 4 8000 0.2 0;D 7 24 0 1;Q 13 0 1 -1 -1 1 -1 1 -1 -1;M1 3 17 1",
    "Ensemble Pad|Space|F1 2 3500 0.2 0;X 11 120 0.2 0.5 0.5",
    "Flanger Sweep|Space|F1 0 1000 0 0;X 10 300 0.7 0.6 0.5",
    "Cathedral Wash|Space|F1 8 200 0.1 0;X 19 300 0.6 0.5 0.5",
    "Warble Tape|Character|F1 2 6000 0.1 0;D 11 10 1 1;X 4 300 0.35 0.4 0.2",
    "Classic Bass|Synth|O 2 0.002 0.15 -12;F1 21 400 0.5 6;M1 7 1 0.3",
    "Super Lead|Synth|O 7 0.01 0.4 0;F1 4 2500 0.3 0;X 2 375 0.4 0.6 0.25;XS 9",
    "Acid Line|Synth|O 4 0.002 0.1 -12;F1 25 350 0.85 10;Q 13 0 1 0.2 -0.5 0.8 -1 0.4 0.9 -0.3;M1 3 1 0.5",
    "Vowel Pad|Synth|O 2 0.6 1.5 0;F1 34 300 0.6 0;L1 0 0.12 0;M1 1 1 0.4;X 17 200 0.6 0.6 0.35",
    "Noise Sweep|Synth|O 13 0.8 2 0;F1 15 1000 0.6 0;L1 0 0.1 0;M1 1 1 0.8;X 18 200 0.6 0.5 0.4",
    "Ring Bell|Synth|O 0 0.002 2 12;F1 51 1100 0.2 0;X 16 100 0.6 0.8 0.3",
};

using Pairs = std::vector<std::pair<juce::String, float>>;

// Parses straight to float because TableMatchesTheTranscription compares with EXPECT_EQ, which
// leaves no room for a last-digit difference. Text that holds no number, including the empty
// string of an absent word, gives 0 and no error.
float number (const juce::String& text)
{
    return std::strtof (text.toRawUTF8(), nullptr); // nearest float to the decimal
}

// Expands one operation of the transcription into its (identifier, value) pairs.
void expand (const juce::String& op, Pairs& out)
{
    // Tested before the split into words, because a single value has no code in front:
    // "env_gain=18" becomes { "env_gain", 18 }.
    if (op.contains ("="))
    {
        out.emplace_back (op.upToFirstOccurrenceOf ("=", false, false),
                          number (op.fromFirstOccurrenceOf ("=", false, false)));
        return;
    }

    // The code word is taken off the front so that operand numbers start at 0: "F1 21 900 0.45 6"
    // leaves the words 21, 900, 0.45 and 6.
    auto words = juce::StringArray::fromTokens (op, " ", "");
    const auto code = words[0];
    words.remove (0);
    // Holds words by reference, so it has to be called after the removal above. An index past the
    // end of a juce::StringArray reads as an empty string, so an operand left out goes in as 0.
    auto add = [&] (const juce::String& id, int word) { out.emplace_back (id, number (words[word])); };

    if (code == "F1" || code == "F2")
    {
        // The order of these pairs counts, since the table test compares by position. "F1 21 900
        // 0.45 6" gives f1_type 21, f1_cutoff 900, f1_reso 0.45, f1_drive 6.
        const auto p = "f" + code.substring (1) + "_";
        add (p + "type", 0); add (p + "cutoff", 1); add (p + "reso", 2); add (p + "drive", 3);
    }
    else if (code == "L1" || code == "L2")
    {
        const auto p = "lfo" + code.substring (1) + "_";
        add (p + "shape", 0); add (p + "rate", 1); add (p + "phase", 2);
    }
    else if (code == "LS")
    {
        // The sync switch is implied by the code. "LS 0 10 0" gives lfo1_shape 0, lfo1_sync 1,
        // lfo1_div 10, lfo1_phase 0; lfo1_rate is not listed, so the load test expects its
        // default.
        add ("lfo1_shape", 0); out.emplace_back ("lfo1_sync", 1.0f); add ("lfo1_div", 1); add ("lfo1_phase", 2);
    }
    else if (code == "M1" || code == "M2")
    {
        const auto p = "mod" + code.substring (1) + "_";
        add (p + "src", 0); add (p + "dst", 1); add (p + "amt", 2);
    }
    else if (code == "D")
    {
        add ("dist_type", 0); add ("dist_drive", 1); add ("dist_mix", 2); add ("dist_pos", 3);
    }
    else if (code == "X")
    {
        add ("fx_type", 0); add ("fx_time", 1); add ("fx_fb", 2); add ("fx_tone", 3); add ("fx_mix", 4);
    }
    else if (code == "XS")
    {
        out.emplace_back ("fx_sync", 1.0f); add ("fx_div", 0);
    }
    else if (code == "O")
    {
        // Two of the six pairs are fixed by the code: mode 1 and osc_level 0.8. "O 2 0.002 0.15
        // -12" supplies the others, with osc_type 2, osc_attack 0.002, osc_release 0.15 and
        // osc_tune -12.
        out.emplace_back ("mode", 1.0f); add ("osc_type", 0); out.emplace_back ("osc_level", 0.8f);
        add ("osc_attack", 1); add ("osc_release", 2); add ("osc_tune", 3);
    }
    else if (code == "Q")
    {
        // The first two words are division and glide, the rest are steps. Formant Sequencer has
        // ten words after its Q, so seq_step0 to seq_step7 are filled and seq_len is 8. The steps
        // are added before the division and glide, to match the table's order.
        const int steps = words.size() - 2;
        for (int k = 0; k < steps; ++k)
            add ("seq_step" + juce::String (k), k + 2);
        out.emplace_back ("seq_len", float (steps));
        add ("seq_div", 0); add ("seq_glide", 1);
    }
    else
    {
        // Adds no pair but fails the test, so a mistyped code cannot pass as an operation without
        // values.
        ADD_FAILURE() << "unknown operation " << op;
    }
}

// What one transcription line asks for. The pairs stay in the order in which expand added them;
// parameters absent from them are expected at their defaults after a load.
struct Expected
{
    juce::String name, category;
    Pairs pairs;
};

Expected parseLine (const char* line)
{
    // "Init|Basics|" has nothing after its second bar, so fields[2] is empty, no operation is
    // expanded and pairs stays empty.
    const auto fields = juce::StringArray::fromTokens (line, "|", "");
    Expected e { fields[0], fields[1], {} };
    for (const auto& op : juce::StringArray::fromTokens (fields[2], ";", ""))
        if (op.isNotEmpty())
            expand (op, e.pairs);
    return e;
}

float paramValue (VindrelProcessor& p, const juce::String& id)
{
    // Gives the value in the parameter's real unit, not on the host's scale of 0 to 1. The
    // identifier must exist in the tree, because the pointer is followed without a check.
    return p.getParameterTree().getRawParameterValue (id)->load();
}

// What a parameter holds after a value went in through its range.
float roundTrip (juce::RangedAudioParameter& p, float v)
{
    const auto& range = p.getNormalisableRange();
    return range.convertFrom0to1 (range.convertTo0to1 (v));
}
} // namespace

TEST (FactoryPresets, TableMatchesTheTranscription)
{
    const auto& table = factoryPresets();
    ASSERT_EQ (table.size(), std::size (expectedTable));

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto expected = parseLine (expectedTable[i]);
        SCOPED_TRACE (expected.name);
        EXPECT_EQ (table[i].name, expected.name) << "index " << i;
        EXPECT_EQ (table[i].category, expected.category);
        // Fatal, like the size check above, because the loop reads both lists at the same index.
        // Equal lengths together with equal pairs at each position rule out extra, missing or
        // reordered values.
        ASSERT_EQ (table[i].values.size(), expected.pairs.size());
        for (size_t k = 0; k < expected.pairs.size(); ++k)
        {
            EXPECT_EQ (table[i].values[k].first, expected.pairs[k].first) << "pair " << k;
            EXPECT_EQ (table[i].values[k].second, expected.pairs[k].second) << expected.pairs[k].first;
        }
    }
}

TEST (FactoryPresets, FindIsExactAndCaseSensitive)
{
    ASSERT_NE (findFactoryPreset ("Warm Ladder"), nullptr);
    // Asks for the address of the table's own second entry, which a copy would fail; it also
    // relies on factoryPresets() returning the same table at each call.
    EXPECT_EQ (findFactoryPreset ("Warm Ladder"), &factoryPresets()[1]);
    EXPECT_EQ (findFactoryPreset ("warm ladder"), nullptr);
    EXPECT_EQ (findFactoryPreset ("Warm Ladder "), nullptr);
    EXPECT_EQ (findFactoryPreset (""), nullptr);
    // The table names no identifier twice within a preset, and every one is a parameter.
    VindrelProcessor processor;
    for (const auto& preset : factoryPresets())
    {
        // A fresh list per preset, since identifiers such as f1_type recur across presets and are
        // barred from repeating within one.
        juce::StringArray ids;
        for (const auto& [id, value] : preset.values)
        {
            EXPECT_NE (processor.getParameterTree().getParameter (id), nullptr) << preset.name << " " << id;
            EXPECT_FALSE (ids.contains (id)) << preset.name << " " << id;
            ids.add (id);
        }
    }
}

// Every parameter starts away from its default, so a missing reset would show.
TEST (FactoryPresets, EachLoadsItsValuesOverTheDefaults)
{
    VindrelProcessor processor;
    auto& manager = processor.getPresetManager();

    for (const auto* line : expectedTable)
    {
        const auto expected = parseLine (line);
        SCOPED_TRACE (expected.name);

        // Works on the 0 to 1 scale. A default below 0.5 is replaced by 0.93 and any other by
        // 0.07, so the value sent lies at least 0.43 from the default.
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 0.93f : 0.07f);

        ASSERT_TRUE (manager.loadPreset (expected.name));
        EXPECT_EQ (manager.currentPresetName, expected.name);

        // Walks all parameters, not just the listed ones, so that a scrambled value left behind by
        // the load fails too.
        for (auto* base : processor.getParameters())
        {
            auto* p = dynamic_cast<juce::RangedAudioParameter*> (base);
            ASSERT_NE (p, nullptr);
            auto want = p->convertFrom0to1 (p->getDefaultValue());
            for (const auto& [id, value] : expected.pairs)
                if (id == p->paramID)
                {
                    want = roundTrip (*p, value);
                    // Skewed ranges move a value a little (900 Hz reads about 900.0005).
                    EXPECT_NEAR (want, value, std::abs (value) * 1.0e-5f + 1.0e-6f) << id;
                }
            // The absolute part keeps the tolerance above zero when want is 0; at 900 the relative
            // part allows 0.0009.
            EXPECT_NEAR (paramValue (processor, p->paramID), want, std::abs (want) * 1.0e-6f + 1.0e-7f)
                << p->paramID;
        }
    }
}

TEST (FactoryPresets, SynthPresetsSwitchModeAndInitSwitchesBack)
{
    VindrelProcessor processor;
    auto& manager = processor.getPresetManager();

    // Loaded first so that Init has something to undo: the "O" operation sets mode 1 and osc_level
    // 0.8, while Init lists no values and so has to bring both back to 0.
    ASSERT_TRUE (manager.loadPreset ("Classic Bass"));
    EXPECT_EQ (paramValue (processor, "mode"), 1.0f);
    EXPECT_FLOAT_EQ (paramValue (processor, "osc_level"), 0.8f);

    ASSERT_TRUE (manager.loadPreset ("Init"));
    EXPECT_EQ (paramValue (processor, "mode"), 0.0f);
    EXPECT_EQ (paramValue (processor, "osc_level"), 0.0f);
    EXPECT_EQ (manager.currentPresetName, "Init");

    // Wave and tune only: the mode stays the build's own.
    ASSERT_TRUE (manager.loadPreset ("Osc FM Sweep"));
    EXPECT_EQ (paramValue (processor, "mode"), 0.0f);
    EXPECT_EQ (paramValue (processor, "osc_type"), 0.0f);
    EXPECT_EQ (paramValue (processor, "osc_tune"), -24.0f);
}
