// The plug-in seen from a VST3 host: identity, parameters, buses, audio and state.
#include "HostedPlugin.h"

#include <cmath>

namespace
{
// Runs the same checks on the effect build and the synth build, each loaded from its bundle
// through JUCE's VST3 hosting. The fixture loads a new instance before each test, so changed
// values do not carry over from one test to the next. Where the builds differ, the expected value
// is picked by the synth flag of the test parameter. Parameters are addressed by position in the
// host's list, so their order is part of what is tested. Values are mostly compared as display
// text, which also exercises the plug-in's conversions.
class HostShell : public ::testing::TestWithParam<BuildUnderTest>
{
protected:
    void SetUp() override
    {
        plugin = loadPlugin (GetParam());
        // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests use
        // the pointer without checking it again.
        ASSERT_NE (plugin, nullptr) << "could not load " << GetParam().bundlePath;
    }
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

// One expected row of the host's parameter list. The index is the position in that list, and a
// null defaultText means the default differs between the builds, so the loop checks only the name.
struct ParamText { int index; const char* name; const char* defaultText; };

// A sample of rows across the list, with their default texts; the names of all 93
// are checked against the layout below.
const ParamText sampledRows[] = {
    { 0, "Mode", nullptr }, { 1, "Routing", "Serial 1 > 2" }, { 2, "Input", "0.0 dB" },
    { 3, "Output", "0.0 dB" }, { 4, "Master Mix", "100 %" }, { 5, "Filter 1 Type", "Moog LP 24dB" },
    { 6, "Filter 1 Cutoff", "1.20 kHz" }, { 7, "Filter 1 Resonance", "30 %" }, { 11, "Filter 1 Pan", "0 %" },
    { 13, "Filter 2 Type", "Bypass" }, { 14, "Filter 2 Cutoff", "3.00 kHz" }, { 21, "Osc Type", "Saw" },
    { 22, "Osc Tune", "0.00 st" }, { 23, "Osc Level", nullptr }, { 24, "Osc Attack", "5 ms" },
    { 25, "Osc Release", "300 ms" }, { 26, "LFO 1 Shape", "Sine" }, { 27, "LFO 1 Rate", "1.00 Hz" },
    { 28, "LFO 1 Sync", "Off" }, { 29, "LFO 1 Division", "1/4" }, { 30, "LFO 1 Stereo Phase", "0 deg" },
    { 32, "LFO 2 Rate", "0.250 Hz" }, { 36, "Step 1", "0 %" }, { 51, "Step 16", "0 %" },
    { 52, "Seq Length", "16" }, { 53, "Seq Division", "1/16" }, { 55, "Env Attack", "5.0 ms" },
    { 56, "Env Release", "150 ms" }, { 57, "Env Sensitivity", "12.0 dB" }, { 58, "Mod 1 Source", "None" },
    { 59, "Mod 1 Destination", "None" }, { 81, "Mod 8 Amount", "0 %" }, { 82, "Dist Type", "Bypass" },
    { 83, "Dist Position", "Pre Filter" }, { 84, "Dist Drive", "6.0 dB" }, { 86, "FX Type", "Off" },
    { 87, "FX Time", "375 ms" }, { 88, "FX Sync", "Off" }, { 89, "FX Division", "1/8." },
    { 90, "FX Feedback", "40 %" }, { 91, "FX Tone", "60 %" }, { 92, "FX Mix", "25 %" },
};

float rms (const juce::AudioBuffer<float>& b, int ch)
{
    return b.getRMSLevel (ch, 0, b.getNumSamples());
}
} // namespace

TEST_P (HostShell, IdentityAndTail)
{
    EXPECT_EQ (plugin->getName(), GetParam().synth ? "Vindrel Synth" : "Vindrel");
    EXPECT_EQ (plugin->getPluginDescription().manufacturerName, "Ostwerk");
    EXPECT_EQ (plugin->getPluginDescription().version, "0.1.8");
    EXPECT_EQ (plugin->getPluginDescription().isInstrument, GetParam().synth);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), 12.0);
}

// Hosts file plug-ins into their browser folders by this string: as the scan reads it
// from the bundle, and as the loaded instance reports it.
TEST_P (HostShell, Vst3SubCategories)
{
    const juce::String expected = GetParam().synth ? "Instrument|Synth" : "Fx|Filter";
    EXPECT_EQ (plugin->getPluginDescription().category, expected);

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, juce::File (GetParam().bundlePath).getFullPathName());
    // Stops the test before types[0] is read from an empty list. Exactly one entry also matters to
    // loadPlugin, which takes the first type it finds.
    ASSERT_EQ (types.size(), 1);
    EXPECT_EQ (types[0]->category, expected);
}

TEST_P (HostShell, ParametersInOrderWithDefaultTexts)
{
    // The plug-in's own parameters hold positions 0 to 92, so more than 93 entries makes the
    // indexing below valid and shows that the wrapper added at least one.
    const auto& params = plugin->getParameters();
    // The wrapper adds bypass, program and MIDI-controller parameters after the plug-in's own.
    ASSERT_GT (params.size(), 93);
    for (const auto& row : sampledRows)
    {
        auto* p = params[row.index];
        EXPECT_EQ (p->getName (100), row.name) << row.index;
        // The text comes from the declared default, not from the current value, so the check does
        // not depend on the parameter's present setting.
        if (row.defaultText != nullptr)
            EXPECT_EQ (p->getText (p->getDefaultValue(), 100), row.defaultText) << row.name;
    }
    const bool synth = GetParam().synth;
    // Positions 0 and 23 are the two rows with a null text above, because their defaults follow
    // the build.
    EXPECT_EQ (params[0]->getText (params[0]->getDefaultValue(), 100), synth ? "Synth" : "Effect");
    EXPECT_EQ (params[23]->getText (params[23]->getDefaultValue(), 100), synth ? "80 %" : "0 %");

    juce::StringArray names;
    for (int i = 0; i < 93; ++i)
        names.add (params[i]->getName (100));
    // One hash over the joined names catches a renamed, moved, added or missing entry among the
    // first 93. A hash says nothing about where the difference is, so a failure prints the whole
    // list actually found.
    EXPECT_EQ (names.joinIntoString ("|").hashCode64(),
               juce::String ("Mode|Routing|Input|Output|Master Mix|Filter 1 Type|Filter 1 Cutoff|Filter 1 Resonance|"
                             "Filter 1 Drive|Filter 1 Mix|Filter 1 Level|Filter 1 Pan|Filter 1 FM|Filter 2 Type|"
                             "Filter 2 Cutoff|Filter 2 Resonance|Filter 2 Drive|Filter 2 Mix|Filter 2 Level|"
                             "Filter 2 Pan|Filter 2 FM|Osc Type|Osc Tune|Osc Level|Osc Attack|Osc Release|"
                             "LFO 1 Shape|LFO 1 Rate|LFO 1 Sync|LFO 1 Division|LFO 1 Stereo Phase|LFO 2 Shape|"
                             "LFO 2 Rate|LFO 2 Sync|LFO 2 Division|LFO 2 Stereo Phase|Step 1|Step 2|Step 3|"
                             "Step 4|Step 5|Step 6|Step 7|Step 8|Step 9|Step 10|Step 11|Step 12|Step 13|Step 14|"
                             "Step 15|Step 16|Seq Length|Seq Division|Seq Glide|Env Attack|Env Release|"
                             "Env Sensitivity|Mod 1 Source|Mod 1 Destination|Mod 1 Amount|Mod 2 Source|"
                             "Mod 2 Destination|Mod 2 Amount|Mod 3 Source|Mod 3 Destination|Mod 3 Amount|"
                             "Mod 4 Source|Mod 4 Destination|Mod 4 Amount|Mod 5 Source|Mod 5 Destination|"
                             "Mod 5 Amount|Mod 6 Source|Mod 6 Destination|Mod 6 Amount|Mod 7 Source|"
                             "Mod 7 Destination|Mod 7 Amount|Mod 8 Source|Mod 8 Destination|Mod 8 Amount|"
                             "Dist Type|Dist Position|Dist Drive|Dist Mix|FX Type|FX Time|FX Sync|FX Division|"
                             "FX Feedback|FX Tone|FX Mix").hashCode64())
        << names.joinIntoString ("|");
}

TEST_P (HostShell, TypedTextReachesThePlugInInItsUnit)
{
    auto* cutoff = hostParameter (*plugin, 6);
    // Goes from text to a normalised value and back to text, without setting the parameter. A
    // value parsed in the wrong unit or range would come back as different text.
    EXPECT_EQ (cutoff->getText (cutoff->getValueForText ("1.20 kHz"), 100), "1.20 kHz");
    auto* mix = hostParameter (*plugin, 4);
    EXPECT_EQ (mix->getText (mix->getValueForText ("30 %"), 100), "30 %");
}

TEST_P (HostShell, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    const bool synth = GetParam().synth;
    EXPECT_EQ (plugin->getBusCount (true), synth ? 0 : 1);
    EXPECT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), synth ? 0 : 2);

    // Builds a layout with the bus count of the current build. The synth has no input bus, and
    // JUCE refuses a layout whose number of buses differs from the processor's, so the input set
    // is left out there.
    auto layoutOf = [&] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout layout;
        if (! synth) layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    };
    // The two flags hold the expected answer per build. The effect wants equal input and output
    // sets, so mono to stereo is refused. For the synth only the output counts, so the same row is
    // accepted as plain stereo.
    struct Case { Set in, out; bool effect, synthOk; };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true, true },
        { Set::mono(), Set::mono(), true, true },
        { Set::mono(), Set::stereo(), false, true },
        { Set::stereo(), Set::mono(), false, true },
        { Set::stereo(), Set::create5point1(), false, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layoutOf (c.in, c.out)), synth ? c.synthOk : c.effect)
            << c.in.getDescription() << " -> " << c.out.getDescription();
}

TEST_P (HostShell, AudioPasses)
{
    // The synth build has no input: its output must stay finite and bounded.
    const bool synth = GetParam().synth;
    plugin->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    float inRms = 0, outRms = 0;
    // 40 blocks of 512 samples are 20480 samples, about 0.43 s at 48 kHz. The sine's index runs on
    // across blocks, so there is no jump at a block edge.
    for (int block = 0; block < 40; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.25f * std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * (block * 512 + i) / 48000.0));
        // processBlock works in place, so the input level has to be measured before the call. Both
        // levels are overwritten on each pass, which leaves those of the last block for the checks
        // below.
        inRms = rms (buffer, 0);
        plugin->processBlock (buffer, midi);
        outRms = rms (buffer, 0);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
    if (! synth)
    {
        // A sine of amplitude 0.25 has an RMS of about 0.177, so the output must lie between
        // roughly 0.088 and 0.212. At 100 Hz the tone is far below filter 1's default cutoff of
        // 1.20 kHz.
        EXPECT_GT (outRms, inRms * 0.5f);
        EXPECT_LT (outRms, inRms * 1.2f);
    }
    // Takes the peak of both channels in the last block; 4.0 is about 12 dB above full scale.
    EXPECT_LE (buffer.getMagnitude (0, 512), 4.0f);
    plugin->releaseResources();
}

TEST_P (HostShell, StateSurvivesGetAndSet)
{
    auto* cutoff = hostParameter (*plugin, 6);
    auto* fxType = hostParameter (*plugin, 86);
    // Both values must differ from the defaults, \"1.20 kHz\" and \"Off\", or the comparison at
    // the end could pass without any state being restored.
    cutoff->setValueNotifyingHost (cutoff->getValueForText ("880 Hz"));
    fxType->setValueNotifyingHost (fxType->getValueForText ("Plate"));

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto fresh = loadPlugin (GetParam());
    ASSERT_NE (fresh, nullptr);
    // Shows that the second instance starts at its default while the first one holds 880 Hz, so
    // the later reading can only come from the restored state.
    EXPECT_EQ (hostParameter (*fresh, 6)->getCurrentValueAsText(), "1.20 kHz");
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (hostParameter (*fresh, 6)->getCurrentValueAsText(), "880 Hz");
    EXPECT_EQ (hostParameter (*fresh, 86)->getCurrentValueAsText(), "Plate");
}

// The label becomes the suffix of each test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P (Builds, HostShell, ::testing::Values (effectBuild, synthBuild),
                          [] (const auto& info) { return std::string (info.param.label); });
