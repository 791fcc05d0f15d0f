// Programs and the saved state with both A/B slots, as a VST3 host sees them.
#include "HostedPlugin.h"
#include "support/ParameterValues.h"

#include <functional>
#include <iterator>
#include <vector>

namespace
{
// Position is the program index the host uses, so order matters: "Init" must stay at 0 and
// "Classic Bass" at 36. Adding or removing a name also means changing the literal 42 in the first
// test.
const char* const programNames[] = {
    "Init", "Warm Ladder", "Acid Squelch", "Slow Sweep", "Synced Wobble", "Stereo Phaser", "Jet Comb",
    "Talking Vowels", "Step Gate Filter", "Formant Sequencer", "Dual Peaks", "Telephone", "Lo-Fi Resampler",
    "Ring Bells", "Envelope Wah", "Funky Ladder Wah", "Tape Echo Filter", "Dub Space", "Bright Plate",
    "Wide Split", "Octave Organ", "Notch Sweeper", "M-Shape Motion", "FM Growl", "Osc FM Sweep", "Pump Gate",
    "Resonator Strings", "Plucked Comb", "Elliptic Wall", "Tilt Warmth", "Crunch Box", "Bit Rhythm",
    "Ensemble Pad", "Flanger Sweep", "Cathedral Wash", "Warble Tape", "Classic Bass", "Super Lead", "Acid Line",
    "Vowel Pad", "Noise Sweep", "Ring Bell",
};

// GoogleTest builds a new fixture for every test and build, so a program or state set in one test
// can't leak into the next.
class HostProgramState : public ::testing::TestWithParam<BuildUnderTest>
{
protected:
    void SetUp() override
    {
        plugin = loadPlugin (GetParam());
        // A fatal failure here keeps the test body from running, so the tests can dereference
        // plugin without checking it again.
        ASSERT_NE (plugin, nullptr) << "could not load " << GetParam().bundlePath;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

// Searches direct children only: given the root it reads the live settings, and a stored slot's
// values need that slot's own inner element.
double paramValue (const juce::XmlElement& state, const char* id)
{
    const auto* e = state.getChildByAttribute ("id", id);
    // A missing parameter gives a number that none of the expectations here accept, whereas 0
    // could pass for a real value.
    return e == nullptr ? -12345.0 : e->getDoubleAttribute ("value");
}
} // namespace

TEST_P (HostProgramState, ProgramsAreTheFactoryPresets)
{
    // Fatal, so the loop never asks for names beyond the programs that exist.
    ASSERT_EQ (plugin->getNumPrograms(), 42);
    for (int i = 0; i < 42; ++i)
        EXPECT_EQ (plugin->getProgramName (i), programNames[i]) << i;
    EXPECT_EQ (plugin->getCurrentProgram(), 0);
}

TEST_P (HostProgramState, SelectingClassicBassLoadsIt)
{
    int index = -1;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        if (plugin->getProgramName (i) == "Classic Bass")
            index = i;
    // The -1 start makes a missing name fail here, before it can be passed on as a program number.
    ASSERT_EQ (index, 36);

    // Host parameters are addressed by position here, so reordering the plugin's parameters breaks
    // these indices even when the ids stay the same.
    auto* mode = hostParameter (*plugin, 0);
    EXPECT_EQ (mode->getCurrentValueAsText(), GetParam().synth ? "Synth" : "Effect");

    plugin->setCurrentProgram (index);
    // This must come before the host-side checks below, since the parameter texts may still be the
    // old ones until the change is delivered.
    const auto state = pluginStateXml (*plugin); // also delivers the program change

    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("presetName"), "Classic Bass");
    // The preset carries the mode with it, so the effect build, which read "Effect" above, must
    // now read "Synth" as well.
    EXPECT_EQ (paramValue (*state, "mode"), 1.0);
    EXPECT_NEAR (paramValue (*state, "osc_level"), 0.8, 1.0e-6);
    EXPECT_NEAR (paramValue (*state, "osc_tune"), -12.0, 1.0e-6);
    EXPECT_NEAR (paramValue (*state, "f1_cutoff"), 400.0, 0.01);
    EXPECT_EQ (mode->getCurrentValueAsText(), "Synth");
    EXPECT_EQ (hostParameter (*plugin, 23)->getCurrentValueAsText(), "80 %");
    EXPECT_EQ (plugin->getCurrentProgram(), 36);
}

namespace
{
// The two slot fields must name opposite slots: the current one lives in the root's own
// parameters, and only the other has an element.
struct SlotCase
{
    const char* label;
    const char* activeSlot;   // the "abSlot" attribute of the crafted state
    const char* slotElement;  // the element that holds the stored slot
};

const SlotCase slotCases[] = {
    { "saved with A current", "0", "abSlot1" },
    { "saved with B current", "1", "abSlot0" },
};
} // namespace

// Slot B can only be filled through the editor; a crafted state brings one in here.
TEST_P (HostProgramState, BothSlotsSurviveFromInstanceToInstance)
{
    for (const auto& c : slotCases)
    {
        SCOPED_TRACE (c.label);
        auto first = loadPlugin (GetParam());
        ASSERT_NE (first, nullptr);
        // The root and the nested tree hold different values for the same ids (900 against 500, 4
        // against 16), so a mix-up of live and stored settings shows in the checks below.
        setPluginStateXml (*first,
                           juce::String ("<VINDREL uiScale=\"150\" updateCheck=\"0\" presetName=\"Live\" abSlot=\"")
                               + c.activeSlot + "\">"
                               "<PARAM id=\"f1_cutoff\" value=\"900\"/><PARAM id=\"fx_type\" value=\"4\"/>"
                               "<" + c.slotElement + "><VINDREL abPresetName=\"Bee\">"
                               "<PARAM id=\"f1_cutoff\" value=\"500\"/><PARAM id=\"fx_type\" value=\"16\"/>"
                               "</VINDREL></" + c.slotElement + "></VINDREL>");

        juce::MemoryBlock hostState;
        first->getStateInformation (hostState);
        auto fresh = loadPlugin (GetParam());
        ASSERT_NE (fresh, nullptr);
        // The block goes from one instance to another exactly as the host received it, so nothing
        // left in the first instance's memory can help the second.
        fresh->setStateInformation (hostState.getData(), (int) hostState.getSize());

        // The restored instance is on slot A with the live settings, the other slot as B.
        EXPECT_EQ (hostParameter (*fresh, 6)->getCurrentValueAsText(), "900 Hz");
        EXPECT_EQ (hostParameter (*fresh, 86)->getCurrentValueAsText(), "Tape Delay");
        const auto state = pluginStateXml (*fresh);
        ASSERT_NE (state, nullptr);
        // In the second case B was current and A stored, yet the result is the same: the live 900
        // Hz settings come back as A, and "Bee" moves from abSlot0 to abSlot1.
        EXPECT_EQ (state->getStringAttribute ("abSlot"), "0");
        EXPECT_EQ (state->getStringAttribute ("presetName"), "Live");
        EXPECT_EQ (state->getIntAttribute ("uiScale"), 150);
        EXPECT_EQ (state->getStringAttribute ("updateCheck"), "0");
        EXPECT_NEAR (paramValue (*state, "f1_cutoff"), 900.0, 0.01);
        // The current slot has no element of its own, so a leftover abSlot0 would be a second copy
        // of A.
        EXPECT_EQ (state->getChildByName ("abSlot0"), nullptr);

        const auto* slotB = state->getChildByName ("abSlot1");
        ASSERT_NE (slotB, nullptr);
        // Guards the dereference on the next line, as an empty slot element would give null.
        ASSERT_NE (slotB->getFirstChildElement(), nullptr);
        const auto& tree = *slotB->getFirstChildElement();
        EXPECT_EQ (tree.getStringAttribute ("abPresetName"), "Bee");
        EXPECT_NEAR (paramValue (tree, "f1_cutoff"), 500.0, 0.01);
        EXPECT_EQ (paramValue (tree, "fx_type"), 16.0);
    }
}

// A "nan" from a project file never reaches the host as a value.
TEST_P (HostProgramState, NonFiniteStateValuesTakeTheDefault)
{
    // The valid second parameter shows that one bad value doesn't cause the rest of the state to
    // be dropped.
    setPluginStateXml (*plugin, "<VINDREL><PARAM id=\"f1_cutoff\" value=\"nan\"/><PARAM id=\"f1_reso\" value=\"0.5\"/></VINDREL>");
    EXPECT_EQ (hostParameter (*plugin, 6)->getCurrentValueAsText(), "1.20 kHz");
    EXPECT_EQ (hostParameter (*plugin, 7)->getCurrentValueAsText(), "50 %");
}

namespace
{
// The three toggles, one choice and the integer parameter, with their ranges in real units.
struct SteppedRow
{
    // The id finds the value in the state XML, while the name finds the same parameter on the
    // host's side.
    const char* id;
    const char* name;
    float start, end;
};

const SteppedRow steppedRows[] = {
    { "lfo1_sync", "LFO 1 Sync", 0.0f, 1.0f }, { "lfo2_sync", "LFO 2 Sync", 0.0f, 1.0f },
    { "fx_sync", "FX Sync", 0.0f, 1.0f },      { "fx_type", "FX Type", 0.0f, 19.0f },
    { "seq_len", "Seq Length", 1.0f, 16.0f },
};

struct WholesaleChange
{
    const char* label;
    int startProgram; // the host's wrapper ignores a change to the program already current
    // Runs on both a new instance and one with shifted values, so it has to bring all the stepped
    // parameters to the same result from either start.
    std::function<void (juce::AudioPluginInstance&)> apply;
};

const WholesaleChange hostChanges[] = {
    { "state restore", 0,
      [] (juce::AudioPluginInstance& p)
      {
          setPluginStateXml (p, "<VINDREL><PARAM id=\"lfo1_sync\" value=\"0\"/><PARAM id=\"lfo2_sync\" value=\"1\"/>"
                                "<PARAM id=\"fx_sync\" value=\"0\"/><PARAM id=\"fx_type\" value=\"4\"/>"
                                "<PARAM id=\"seq_len\" value=\"7\"/></VINDREL>");
      } },
    { "program change", 0, [] (juce::AudioPluginInstance& p) { p.setCurrentProgram (4); } },
    { "program change to Init", 4, [] (juce::AudioPluginInstance& p) { p.setCurrentProgram (0); } },
};
} // namespace

// A host left each value between two steps that read as the step the change brings, as a
// validator's random values do; afterwards it must read exactly that step back.
TEST_P (HostProgramState, SteppedValuesComeBackExactly)
{
    for (const auto& c : hostChanges)
    {
        SCOPED_TRACE (c.label);

        // The values the change leaves, from an instance of their own.
        auto probe = loadPlugin (GetParam());
        ASSERT_NE (probe, nullptr);
        c.apply (*probe);
        const auto probed = pluginStateXml (*probe);
        ASSERT_NE (probed, nullptr);

        auto host = loadPlugin (GetParam());
        ASSERT_NE (host, nullptr);
        // Has to precede the shifted values below, because loading a program would overwrite them.
        host->setCurrentProgram (c.startProgram);

        float expected[std::size (steppedRows)];
        for (size_t i = 0; i < std::size (steppedRows); ++i)
        {
            const auto& row = steppedRows[i];
            const auto real = (float) paramValue (*probed, row.id);
            // Normalises the real value: a seq_len of 7 in 1 to 16 gives 6 / 15 = 0.4.
            expected[i] = (real - row.start) / (row.end - row.start);

            auto* parameter = hostParameterByName (*host, row.name);
            ASSERT_NE (parameter, nullptr) << row.name;
            const auto width = 1.0f / (row.end - row.start);
            // An offset of 0.41 steps stays under half a step, so it still rounds to the same
            // value: 0.4 becomes about 0.427, which is 7.41 and reads as 7. At the top of the
            // range it goes downwards to stay within 1, so a toggle that is on gets 0.59.
            const auto between = expected[i] < 1.0f ? expected[i] + 0.41f * width : expected[i] - 0.41f * width;
            parameter->setValueNotifyingHost (between);
            // Confirms the host really holds the value between steps; had it snapped already, the
            // final check would prove nothing.
            ASSERT_EQ (parameter->getValue(), between) << row.name;
        }

        c.apply (*host);
        ASSERT_NE (pluginStateXml (*host), nullptr); // delivers what is pending

        // Compared without a tolerance on purpose, since a value that merely rounds to the right
        // step is the very case being tested.
        for (size_t i = 0; i < std::size (steppedRows); ++i)
            EXPECT_EQ (hostParameterByName (*host, steppedRows[i].name)->getValue(), expected[i]) << steppedRows[i].name;
    }
}

namespace
{
struct HostileState
{
    const char* label;
    juce::String text;
};
} // namespace

// A project file is outside input: a state that would take the parser off the stack, or
// have it expand entities, is refused, and the plug-in goes on as it was.
TEST_P (HostProgramState, HostileStatesAreRefused)
{
    plugin->setCurrentProgram (36); // values away from the defaults
    const auto before = pluginStateXml (*plugin);
    ASSERT_NE (before, nullptr);
    ASSERT_EQ (before->getStringAttribute ("presetName"), "Classic Bass");
    const auto valuesBefore = parameterValues (*plugin);

    const HostileState states[] = {
        { "100,000 elements nested under the root",
          "<VINDREL presetName=\"Deep\">" + juce::String::repeatedString ("<a>", 100000)
              + juce::String::repeatedString ("</a>", 100000) + "</VINDREL>" },
        { "a document type with an entity",
          "<?xml version=\"1.0\"?><!DOCTYPE VINDREL [<!ENTITY cutoff \"500\">]>"
          "<VINDREL presetName=\"Declared\"><PARAM id=\"f1_cutoff\" value=\"&cutoff;\"/></VINDREL>" },
        { "a processing instruction and text inside the root, where the parser never returns",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VINDREL presetName=\"Looping\"><PARAM id=\"f1_cutoff\" value=\"500.0\"/>"
          "<?x?>y</VINDREL>" },
    };

    for (const auto& c : states)
    {
        SCOPED_TRACE (c.label);
        setPluginStateText (*plugin, c.text);
        const auto after = pluginStateXml (*plugin);
        ASSERT_NE (after, nullptr) << "the plug-in still answers";
        EXPECT_TRUE (after->isEquivalentTo (before.get(), false)) << after->toString().substring (0, 300);
        // After any state, refused or not, the wrapper hands every value to its controller
        // again, which can move one in the last bits of a float.
        const auto values = parameterValues (*plugin);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR (values[i], valuesBefore[i], 1.0e-6f) << plugin->getParameters()[(int) i]->getName (50);
    }

    // The same road with a plain text is taken: the refusals above are the plug-in's own.
    setPluginStateText (*plugin, "<VINDREL presetName=\"Plain\"><PARAM id=\"f1_cutoff\" value=\"500\"/></VINDREL>");
    const auto applied = pluginStateXml (*plugin);
    ASSERT_NE (applied, nullptr);
    EXPECT_EQ (applied->getStringAttribute ("presetName"), "Plain");
    EXPECT_NEAR (paramValue (*applied, "f1_cutoff"), 500.0, 0.01);
}

// The label becomes part of the test name, so it must be unique for each build and use only
// characters GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P (Builds, HostProgramState, ::testing::Values (effectBuild, synthBuild),
                          [] (const auto& build) { return std::string (build.param.label); });
