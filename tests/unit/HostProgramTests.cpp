// The factory presets as the host's program list.
#include <gtest/gtest.h>

#include "Presets/FactoryPresets.h"
#include "Processor/VindrelProcessor.h"

namespace
{
float value (VindrelProcessor& p, const juce::String& id)
{
    return p.getParameterTree().getRawParameterValue (id)->load();
}
} // namespace

TEST (HostPrograms, NamesFollowTheTable)
{
    VindrelProcessor p;
    ASSERT_EQ (p.getNumPrograms(), 42);
    // Program numbers are indexes into the factory table, so the host sees the presets in table
    // order.
    for (int i = 0; i < 42; ++i)
        EXPECT_EQ (p.getProgramName (i), factoryPresets()[(size_t) i].name);
    EXPECT_EQ (p.getProgramName (0), "Init");
    EXPECT_EQ (p.getProgramName (36), "Classic Bass");
    EXPECT_EQ (p.getProgramName (41), "Ring Bell");
    for (int outside : { -1, 42, 1000, std::numeric_limits<int>::min() })
        EXPECT_TRUE (p.getProgramName (outside).isEmpty()) << outside;
}

// The program number is looked up from the preset name, by exact match. A name outside the table
// gives 0, the same number as Init, so "warm ladder" gives 0 and not 1; "Ring Bells" and "Ring
// Bell" must stay apart at 13 and 41.
TEST (HostPrograms, CurrentProgramFollowsThePresetName)
{
    const std::pair<const char*, int> cases[] = {
        { "Init", 0 }, { "init", 0 }, { "Warm Ladder", 1 }, { "warm ladder", 0 }, { "Ring Bell", 41 },
        { "Ring Bells", 13 }, { "My Own", 0 }, { "", 0 },
    };
    VindrelProcessor p;
    for (const auto& [name, program] : cases)
    {
        p.getPresetManager().currentPresetName = name;
        EXPECT_EQ (p.getCurrentProgram(), program) << name;
    }
}

TEST (HostPrograms, SelectingAProgramLoadsItsPreset)
{
    VindrelProcessor p;
    p.setCurrentProgram (36);
    EXPECT_EQ (p.getPresetManager().currentPresetName, "Classic Bass");
    EXPECT_EQ (p.getCurrentProgram(), 36);
    EXPECT_EQ (value (p, "mode"), 1.0f);
    EXPECT_FLOAT_EQ (value (p, "osc_level"), 0.8f);
    EXPECT_EQ (p.getCurrentAbSlot(), 0);

    // Out of range: nothing changes.
    for (int outside : { -1, 42 })
    {
        p.setCurrentProgram (outside);
        EXPECT_EQ (p.getPresetManager().currentPresetName, "Classic Bass");
        EXPECT_EQ (value (p, "mode"), 1.0f);
    }

    p.setCurrentProgram (0);
    EXPECT_EQ (p.getPresetManager().currentPresetName, "Init");
    for (auto* param : p.getParameters())
        EXPECT_EQ (param->getValue(), param->getDefaultValue()) << param->getName (50);

    // Renaming is ignored, as the names come from the factory table.
    p.changeProgramName (1, "Renamed");
    EXPECT_EQ (p.getProgramName (1), "Warm Ladder");
}

TEST (HostPrograms, RestoredFactoryNameGivesItsProgram)
{
    VindrelProcessor p;
    const juce::String xml = "<VINDREL presetName=\"Dub Space\"/>";
    juce::MemoryBlock block;
    // Builds by hand the layout that JUCE's copyXmlToBinary writes: a four-byte tag, a
    // little-endian length, then the text with its closing zero. The length leaves the zero out,
    // so it is 33 here in a block of 42 bytes. No parameter is stored, so program 17 can come from
    // the name alone.
    block.append ("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian ((uint32_t) xml.getNumBytesAsUTF8());
    block.append (&length, 4);
    block.append (xml.toRawUTF8(), xml.getNumBytesAsUTF8() + 1);
    p.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (p.getCurrentProgram(), 17);
}
