// The parameter set as the host sees it: order, identifiers, names, kinds, ranges,
// skews, defaults and steps, for both builds' layouts.
#include <gtest/gtest.h>

#include "ParamSpec/ChoiceLists.h"
#include "ParamSpec/ParameterLayout.h"
#include "Params/ParamIDs.h"

namespace
{
enum Kind { F, C, B, I };

// One expected parameter. The macros and the seq_len row fill it by position, so the order of the
// fields must match theirs. The two strings are held as bare pointers and need storage that
// outlives the table.
struct Row
{
    const char* id;
    const char* name;
    Kind kind;
    // The default is in real units, such as 1200 for a cutoff, not normalised to 0..1. An interval
    // of 0 means a continuous range without steps.
    float start, end, skew, def, interval;
    // Compared only for rows of kind C; the value in other rows is not read.
    int choices;
};

// Choice rows give start 0, end choices - 1 and the default index.
#define CH(id, name, n, d) { id, name, C, 0.0f, float (n - 1), 1.0f, float (d), 1.0f, n }
// Whole numbers such as -24 may be passed because constants that fit convert to float inside
// braces. An int variable would be a narrowing error there, which is why the choice macro casts
// its default explicitly.
#define FL(id, name, a, b, skew, d, step) { id, name, F, a, b, skew, d, step, 0 }
#define BO(id, name) { id, name, B, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 2 }

// Each skew is log(0.5) / log((centre - start) / (end - start)), with the centres listed in the
// CentresOfSkewedRanges test. For the cutoff, (640 - 20) / 19980 is about 0.03103, which gives
// 0.199595. relSkew and envAttSkew are equal because 0.495 / 9.995 and 9.9 / 199.9 are the same
// ratio. A change to a range or to its centre changes the skew too.
constexpr float cutSkew = 0.199595f, attSkew = 0.215017f, relSkew = 0.230643f, rateSkew = 0.231011f,
                envAttSkew = 0.230643f, envRelSkew = 0.298077f, fxTimeSkew = 0.364822f;

// The lambda runs once, on the first call, and later calls return the same vector. Row order is
// the expected host order, since checkLayout compares row i with parameter i. The values are those
// of the effect build; the synth build's two differences are applied there to a copy.
const std::vector<Row>& effectRows()
{
    static const std::vector<Row> rows = [] {
        std::vector<Row> r {
            CH ("mode", "Mode", 2, 0),
            CH ("routing", "Routing", 4, 0),
            FL ("inGain", "Input", -24, 24, 1, 0, 0.01f),
            FL ("outGain", "Output", -24, 24, 1, 0, 0.01f),
            FL ("mix", "Master Mix", 0, 1, 1, 1, 0),
        };
        // The two filters differ only in these defaults: the first starts on type 21, "Moog LP
        // 24dB", at 1200, and the second on type 0, "Bypass", at 3000.
        const float cutoffDefault[] = { 1200.0f, 3000.0f };
        const int typeDefault[] = { 21, 0 };
        // Row stores only pointers, so the ids are spelled out as literals, which last for the
        // whole program. Text joined at run time would leave the pointers dangling once its string
        // was destroyed. The columns must line up with those of the display table below.
        static const char* names[2][8] = {
            { "f1_type", "f1_cutoff", "f1_reso", "f1_drive", "f1_mix", "f1_level", "f1_pan", "f1_fm" },
            { "f2_type", "f2_cutoff", "f2_reso", "f2_drive", "f2_mix", "f2_level", "f2_pan", "f2_fm" } };
        static const char* display[2][8] = {
            { "Filter 1 Type", "Filter 1 Cutoff", "Filter 1 Resonance", "Filter 1 Drive", "Filter 1 Mix",
              "Filter 1 Level", "Filter 1 Pan", "Filter 1 FM" },
            { "Filter 2 Type", "Filter 2 Cutoff", "Filter 2 Resonance", "Filter 2 Drive", "Filter 2 Mix",
              "Filter 2 Level", "Filter 2 Pan", "Filter 2 FM" } };
        for (int n = 0; n < 2; ++n)
        {
            // 58 choices make the range end at 57, the last valid index.
            r.push_back (CH (names[n][0], display[n][0], 58, typeDefault[n]));
            r.push_back (FL (names[n][1], display[n][1], 20, 20000, cutSkew, cutoffDefault[n], 0));
            r.push_back (FL (names[n][2], display[n][2], 0, 1, 1, 0.3f, 0));
            r.push_back (FL (names[n][3], display[n][3], 0, 36, 1, 0, 0.01f));
            r.push_back (FL (names[n][4], display[n][4], 0, 1, 1, 1, 0));
            r.push_back (FL (names[n][5], display[n][5], -36, 12, 1, 0, 0.01f));
            r.push_back (FL (names[n][6], display[n][6], -1, 1, 1, 0, 0));
            r.push_back (FL (names[n][7], display[n][7], -1, 1, 1, 0, 0));
        }
        // Index 2 of the waveform list is "Saw".
        r.push_back (CH ("osc_type", "Osc Type", 15, 2));
        r.push_back (FL ("osc_tune", "Osc Tune", -48, 48, 1, 0, 0.01f));
        r.push_back (FL ("osc_level", "Osc Level", 0, 1, 1, 0, 0));
        r.push_back (FL ("osc_attack", "Osc Attack", 0.001f, 5, attSkew, 0.005f, 0));
        r.push_back (FL ("osc_release", "Osc Release", 0.005f, 10, relSkew, 0.3f, 0));
        static const char* lfoIds[2][5] = { { "lfo1_shape", "lfo1_rate", "lfo1_sync", "lfo1_div", "lfo1_phase" },
                                            { "lfo2_shape", "lfo2_rate", "lfo2_sync", "lfo2_div", "lfo2_phase" } };
        static const char* lfoNames[2][5] = {
            { "LFO 1 Shape", "LFO 1 Rate", "LFO 1 Sync", "LFO 1 Division", "LFO 1 Stereo Phase" },
            { "LFO 2 Shape", "LFO 2 Rate", "LFO 2 Sync", "LFO 2 Division", "LFO 2 Stereo Phase" } };
        const float rateDefault[] = { 1.0f, 0.25f };
        for (int n = 0; n < 2; ++n)
        {
            r.push_back (CH (lfoIds[n][0], lfoNames[n][0], 8, 0));
            r.push_back (FL (lfoIds[n][1], lfoNames[n][1], 0.01f, 40, rateSkew, rateDefault[n], 0));
            r.push_back (BO (lfoIds[n][2], lfoNames[n][2]));
            // The three division parameters have the same 16 choices but different defaults: 7 is
            // "1/4" here, 13 is "1/16" for the sequencer and 9 is "1/8." for the FX.
            r.push_back (CH (lfoIds[n][3], lfoNames[n][3], 16, 7));
            r.push_back (FL (lfoIds[n][4], lfoNames[n][4], 0, 180, 1, 0, 0.1f));
        }
        static const char* stepIds[16] = { "seq_step0", "seq_step1", "seq_step2", "seq_step3", "seq_step4",
                                           "seq_step5", "seq_step6", "seq_step7", "seq_step8", "seq_step9",
                                           "seq_step10", "seq_step11", "seq_step12", "seq_step13", "seq_step14",
                                           "seq_step15" };
        // The names count from 1 while the ids count from 0, so seq_step0 is shown as "Step 1" and
        // seq_step15 as "Step 16".
        static const char* stepNames[16] = { "Step 1", "Step 2", "Step 3", "Step 4", "Step 5", "Step 6",
                                             "Step 7", "Step 8", "Step 9", "Step 10", "Step 11", "Step 12",
                                             "Step 13", "Step 14", "Step 15", "Step 16" };
        for (int k = 0; k < 16; ++k)
            r.push_back (FL (stepIds[k], stepNames[k], -1, 1, 1, 0, 0));
        r.push_back ({ "seq_len", "Seq Length", I, 1, 16, 1, 16, 1, 0 });
        r.push_back (CH ("seq_div", "Seq Division", 16, 13));
        r.push_back (FL ("seq_glide", "Seq Glide", 0, 1, 1, 0, 0));
        r.push_back (FL ("env_attack", "Env Attack", 0.1f, 200, envAttSkew, 5, 0));
        r.push_back (FL ("env_release", "Env Release", 5, 2000, envRelSkew, 150, 0));
        r.push_back (FL ("env_gain", "Env Sensitivity", 0, 36, 1, 12, 0.01f));
        static const char* modIds[8][3] = {
            { "mod1_src", "mod1_dst", "mod1_amt" }, { "mod2_src", "mod2_dst", "mod2_amt" },
            { "mod3_src", "mod3_dst", "mod3_amt" }, { "mod4_src", "mod4_dst", "mod4_amt" },
            { "mod5_src", "mod5_dst", "mod5_amt" }, { "mod6_src", "mod6_dst", "mod6_amt" },
            { "mod7_src", "mod7_dst", "mod7_amt" }, { "mod8_src", "mod8_dst", "mod8_amt" } };
        static const char* modNames[8][3] = {
            { "Mod 1 Source", "Mod 1 Destination", "Mod 1 Amount" }, { "Mod 2 Source", "Mod 2 Destination", "Mod 2 Amount" },
            { "Mod 3 Source", "Mod 3 Destination", "Mod 3 Amount" }, { "Mod 4 Source", "Mod 4 Destination", "Mod 4 Amount" },
            { "Mod 5 Source", "Mod 5 Destination", "Mod 5 Amount" }, { "Mod 6 Source", "Mod 6 Destination", "Mod 6 Amount" },
            { "Mod 7 Source", "Mod 7 Destination", "Mod 7 Amount" }, { "Mod 8 Source", "Mod 8 Destination", "Mod 8 Amount" } };
        // Eight slots of source, destination and amount add 24 rows. Source and destination both
        // default to index 0, "None", and the amount to 0.
        for (int m = 0; m < 8; ++m)
        {
            r.push_back (CH (modIds[m][0], modNames[m][0], 9, 0));
            r.push_back (CH (modIds[m][1], modNames[m][1], 24, 0));
            r.push_back (FL (modIds[m][2], modNames[m][2], -1, 1, 1, 0, 0));
        }
        r.push_back (CH ("dist_type", "Dist Type", 12, 0));
        r.push_back (CH ("dist_pos", "Dist Position", 2, 0));
        r.push_back (FL ("dist_drive", "Dist Drive", 0, 36, 1, 6, 0.01f));
        r.push_back (FL ("dist_mix", "Dist Mix", 0, 1, 1, 1, 0));
        r.push_back (CH ("fx_type", "FX Type", 20, 0));
        r.push_back (FL ("fx_time", "FX Time", 1, 2000, fxTimeSkew, 375, 0));
        r.push_back (BO ("fx_sync", "FX Sync"));
        r.push_back (CH ("fx_div", "FX Division", 16, 9));
        r.push_back (FL ("fx_fb", "FX Feedback", 0, 1, 1, 0.4f, 0));
        r.push_back (FL ("fx_tone", "FX Tone", 0, 1, 1, 0.6f, 0));
        r.push_back (FL ("fx_mix", "FX Mix", 0, 1, 1, 0.25f, 0));
        // The blocks add up to 93 rows: 5 global, 16 filter, 5 oscillator, 10 LFO, 16 steps, 3
        // more for the sequencer, 3 envelope, 24 modulation, 4 distortion and 7 FX. A parameter
        // added in the middle shifts each later row, so its row has to go in at the same place.
        return r;
    }();
    return rows;
}

// A processor-less holder: the layout's parameters need an owner to be inspected.
struct LayoutHolder : juce::AudioProcessor
{
    // Building the value tree state registers the layout's parameters with this processor, which
    // is how getParameters() comes to list them. The base class is complete by then, so passing
    // *this is allowed. The null argument means there is no undo manager.
    explicit LayoutHolder (bool synth)
        : apvts (*this, nullptr, "VINDREL", createParameterLayout (synth)) {}
    // These overrides exist because AudioProcessor is abstract. They do nothing, as the tests
    // inspect parameters and never process audio.
    const juce::String getName() const override { return {}; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
    juce::AudioProcessorValueTreeState apvts;
};

// The function returns void because the ASSERT macros leave it with a plain return. A fatal
// failure therefore ends the whole comparison for that build, while a failed EXPECT lets the
// remaining rows be checked.
void checkLayout (bool synth)
{
    LayoutHolder holder (synth);
    const auto& params = holder.getParameters();
    const auto& rows = effectRows();
    // Both sizes are settled before the loop indexes the two lists in step.
    ASSERT_EQ (rows.size(), 93u);
    ASSERT_EQ (params.size(), 93);

    for (int i = 0; i < 93; ++i)
    {
        // Adds the index and the id to each failure message of this pass, as the checks below
        // don't name the parameter themselves.
        SCOPED_TRACE (juce::String (i) + " " + rows[(size_t) i].id);
        // A copy, because the table is shared by both tests and the synth changes below must not
        // reach it.
        auto row = rows[(size_t) i];
        // The synth build differs from the table only in these two defaults: the mode becomes
        // index 1, "Synth", and the oscillator level rises from 0 to 0.8.
        if (synth && juce::String (row.id) == "mode") row.def = 1.0f;
        if (synth && juce::String (row.id) == "osc_level") row.def = 0.8f;

        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        // The expected skews are rounded to six decimals, so they are compared within 1e-6 and not
        // exactly.
        EXPECT_NEAR (range.skew, row.skew, 1e-6);
        // A symmetric skew would bend the range outwards from its middle, and the same skew factor
        // would then give other values.
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        // The stored default is normalised, so it is converted back to real units first. The
        // tolerance grows with the value, about 0.0012 for a cutoff of 1200, and the added 1e-6
        // leaves some room when the default is 0.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), row.def, std::abs (row.def) * 1e-6f + 1e-6f);

        // Numbers alone can't tell the classes apart: a choice of two and a bool both run from 0
        // to 1 in steps of 1. The casts check the class itself.
        switch (row.kind)
        {
            case F: EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr); break;
            case C:
            {
                auto* c = dynamic_cast<juce::AudioParameterChoice*> (p);
                ASSERT_NE (c, nullptr);
                // The list's length is checked apart from the range's end, so the texts and the
                // range can't drift apart.
                EXPECT_EQ (c->choices.size(), row.choices);
                break;
            }
            case B: EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr); break;
            case I: EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (p), nullptr); break;
        }
    }
}
} // namespace

TEST (ParameterLayout, EffectBuildTable) { checkLayout (false); }
TEST (ParameterLayout, SynthBuildTable) { checkLayout (true); }

TEST (ParameterLayout, CentresOfSkewedRanges)
{
    LayoutHolder holder (false);
    // Each centre is the value expected at half of the control's travel, and the source of the
    // skew constants above.
    const std::pair<const char*, float> centres[] = {
        { "f1_cutoff", 640.0f }, { "f2_cutoff", 640.0f }, { "lfo1_rate", 2.0f }, { "osc_attack", 0.2f },
        { "osc_release", 0.5f }, { "env_attack", 10.0f }, { "env_release", 200.0f }, { "fx_time", 300.0f } };
    for (auto [id, centre] : centres)
    {
        auto* p = holder.apvts.getParameter (id);
        // For the cutoff, 0.5 to the power 1 / 0.199595 is about 0.03103; times 19980 that is 620,
        // and adding the start of 20 gives 640. The tolerance is a ten-thousandth of the centre,
        // here 0.064.
        EXPECT_NEAR (p->convertFrom0to1 (0.5f), centre, centre * 1e-4f) << id;
    }
}

TEST (ParameterLayout, InstanceIdentifiers)
{
    // The functions take indices from 0 while the ids count from 1, so filter 0 gives "f1_" and
    // modulation slot 7 gives "mod8_".
    EXPECT_EQ (filterParamID (0, "type"), "f1_type");
    EXPECT_EQ (filterParamID (1, "fm"), "f2_fm");
    EXPECT_EQ (lfoParamID (1, "div"), "lfo2_div");
    EXPECT_EQ (modParamID (7, "amt"), "mod8_amt");
}

TEST (ChoiceLists, TextsInOrder)
{
    // Each probe pairs an index with the text expected there. Choice parameters hold an index, so
    // moving an entry would change what an existing value or default means.
    struct Case { const juce::StringArray& list; int size; std::vector<std::pair<int, const char*>> probes; };
    const Case cases[] = {
        { routingNames(), 4, { { 0, "Serial 1 > 2" }, { 1, "Serial 2 > 1" }, { 2, "Parallel" }, { 3, "Split L / R" } } },
        { filterTypeNames(), 58, { { 0, "Bypass" }, { 6, "Lowpass 48dB" }, { 12, "Highpass 48dB" }, { 16, "Peak" },
                                   { 20, "Allpass 24dB" }, { 21, "Moog LP 24dB" }, { 26, "Drive LP 12dB" },
                                   { 34, "Vocal Morph" }, { 35, "M-Shape" }, { 38, "Octave Notches" },
                                   { 42, "Comb +" }, { 43, "Comb -" }, { 48, "EQ Tilt" }, { 53, "Resample" },
                                   { 57, "Saturated BP" } } },
        { oscWaveNames(), 15, { { 0, "Sine" }, { 5, "Pulse 25%" }, { 8, "Sine + Octave" }, { 11, "Sync Saw" },
                                { 14, "Random Steps" } } },
        { lfoShapeNames(), 8, { { 0, "Sine" }, { 2, "Saw Up" }, { 5, "Sample & Hold" }, { 7, "Exp Decay" } } },
        { divisionNames(), 16, { { 0, "8 Bars" }, { 3, "1 Bar" }, { 5, "1/2T" }, { 6, "1/4." }, { 7, "1/4" },
                                 { 9, "1/8." }, { 11, "1/8T" }, { 13, "1/16" }, { 15, "1/32" } } },
        { modSourceNames(), 9, { { 0, "None" }, { 3, "Step Seq" }, { 4, "Env Follower" }, { 8, "Note (Key)" } } },
        { modDestinationNames(), 24, { { 0, "None" }, { 7, "F1 FM" }, { 15, "Both Cutoffs" }, { 19, "FX Time" },
                                       { 22, "Osc Pitch" }, { 23, "Output" } } },
        { distortionTypeNames(), 12, { { 0, "Bypass" }, { 4, "Presence" }, { 8, "Square Shape" }, { 11, "Warble" } } },
        { fxTypeNames(), 20, { { 0, "Off" }, { 2, "Ping-Pong" }, { 6, "Multi-Tap" }, { 8, "Lo-Fi Delay" },
                               { 12, "Doubler" }, { 13, "Ambience" }, { 19, "Cathedral" } } },
    };
    for (const auto& c : cases)
    {
        // The size comes first because an index past the end of a StringArray reads as an empty
        // string, which would hide the real cause.
        ASSERT_EQ (c.list.size(), c.size);
        for (auto [index, text] : c.probes)
            EXPECT_EQ (c.list[index], text) << index;
    }
    // The parentheses around the braces keep the comma inside from splitting the macro's
    // arguments.
    EXPECT_EQ (engineModeNames(), juce::StringArray ({ "Effect", "Synth" }));
    EXPECT_EQ (distortionPositionNames(), juce::StringArray ({ "Pre Filter", "Post Filter" }));
}

TEST (ChoiceLists, FullFilterAndFxLists)
{
    // Every entry, so a typo anywhere in the two longest lists shows.
    const char* filters = "Bypass|Lowpass 6dB|Lowpass 12dB|Lowpass 18dB|Lowpass 24dB|Lowpass 36dB|Lowpass 48dB|"
                          "Highpass 6dB|Highpass 12dB|Highpass 18dB|Highpass 24dB|Highpass 36dB|Highpass 48dB|"
                          "Bandpass 6dB|Bandpass 12dB|Bandpass 24dB|Peak|Notch 12dB|Notch 24dB|Allpass 12dB|"
                          "Allpass 24dB|Moog LP 24dB|Moog LP 12dB|Moog BP|Moog HP|Diode LP 18dB|Drive LP 12dB|"
                          "Resonator|Resonator Duo|Formant A|Formant E|Formant I|Formant O|Formant U|Vocal Morph|"
                          "M-Shape|W-Shape|Octave Peaks|Octave Notches|Phaser 4|Phaser 8|Phaser 12|Comb +|Comb -|"
                          "Comb Damped|EQ Peak|EQ Low Shelf|EQ High Shelf|EQ Tilt|FM Lowpass|FM Bandpass|Ring Mod|"
                          "AM Lowpass|Resample|Resample LP|Elliptic LP|Elliptic HP|Saturated BP";
    // Joining the list lets one comparison cover count, order and spelling. The adjacent literals
    // form a single string, so each line but the last must end with the separator.
    EXPECT_EQ (filterTypeNames().joinIntoString ("|"), filters);
    const char* fx = "Off|Stereo Delay|Ping-Pong|Cross Delay|Tape Delay|Dub Delay|Multi-Tap|Slapback|Lo-Fi Delay|"
                     "Chorus|Flanger|Ensemble|Doubler|Ambience|Small Room|Room|Plate|Hall|Large Hall|Cathedral";
    EXPECT_EQ (fxTypeNames().joinIntoString ("|"), fx);
    // Entries 1 to 7 belong to filter 1 and 8 to 14 repeat the same controls for filter 2, so a
    // control's two entries lie 7 apart: F1 Cutoff is 1 and F2 Cutoff is 8.
    EXPECT_EQ (modDestinationNames().joinIntoString ("|"),
               "None|F1 Cutoff|F1 Resonance|F1 Drive|F1 Mix|F1 Level|F1 Pan|F1 FM|F2 Cutoff|F2 Resonance|"
               "F2 Drive|F2 Mix|F2 Level|F2 Pan|F2 FM|Both Cutoffs|Dist Drive|Dist Mix|FX Mix|FX Time|"
               "LFO 1 Rate|LFO 2 Rate|Osc Pitch|Output");
    // "Bypass" must stay first, because the default of dist_type is index 0.
    EXPECT_EQ (distortionTypeNames().joinIntoString ("|"),
               "Bypass|Soft Clip|Hard Clip|Tube|Presence|Wave Wrap|Wave Shape|Bit Crush|Square Shape|Cubic|"
               "Compressor|Warble");
    EXPECT_EQ (oscWaveNames().joinIntoString ("|"),
               "Sine|Triangle|Saw|Ramp|Square|Pulse 25%|Pulse 10%|Super Saw|Sine + Octave|Half Sine|Parabola|"
               "Sync Saw|White Noise|Pink Noise|Random Steps");
}
