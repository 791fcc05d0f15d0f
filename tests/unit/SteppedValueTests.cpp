// Toggles, choices and the integer parameter after a wholesale change of parameters: the
// normalised value must be exactly the step of the value the change leaves, also when a
// host had put it between two steps that read as that same step.
#include <gtest/gtest.h>

#include "Processor/VindrelProcessor.h"

#include <functional>

namespace
{
// The three toggles, one choice and the integer parameter.
const char* const steppedIds[] = { "lfo1_sync", "lfo2_sync", "fx_sync", "fx_type", "seq_len" };

const juce::String steppedState = "<VINDREL><PARAM id=\"lfo1_sync\" value=\"0\"/><PARAM id=\"lfo2_sync\" value=\"1\"/>"
                                  "<PARAM id=\"fx_sync\" value=\"0\"/><PARAM id=\"fx_type\" value=\"4\"/>"
                                  "<PARAM id=\"seq_len\" value=\"7\"/>";

juce::MemoryBlock stateBlock (const juce::String& xml)
{
    juce::MemoryBlock block;
    block.append ("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian ((uint32_t) xml.getNumBytesAsUTF8());
    block.append (&length, 4);
    block.append (xml.toRawUTF8(), xml.getNumBytesAsUTF8() + 1);
    return block;
}

void setState (VindrelProcessor& p, const juce::String& xml)
{
    const auto block = stateBlock (xml);
    p.setStateInformation (block.getData(), (int) block.getSize());
}

juce::RangedAudioParameter& param (VindrelProcessor& p, const char* id)
{
    return *p.getParameterTree().getParameter (id);
}

float value (VindrelProcessor& p, const char* id)
{
    return p.getParameterTree().getRawParameterValue (id)->load();
}

// What a host might leave: 41 % of the way from the value's step towards the next one,
// or the one below at the top (a toggle that is off at 0.41, on at 0.59).
float betweenSteps (juce::RangedAudioParameter& parameter, float realValue)
{
    const auto step = parameter.convertTo0to1 (realValue);
    const auto width = 1.0f / (float) (parameter.getNumSteps() - 1);
    return step < 1.0f ? step + 0.41f * width : step - 0.41f * width;
}

struct WholesaleChange
{
    const char* label;
    std::function<void (VindrelProcessor&)> before, change; // the change must be repeatable
};

const WholesaleChange changes[] = {
    { "state restore", [] (VindrelProcessor&) {}, [] (VindrelProcessor& p) { setState (p, steppedState + "</VINDREL>"); } },
    { "program change", [] (VindrelProcessor&) {}, [] (VindrelProcessor& p) { p.setCurrentProgram (4); } },
    { "program change to Init", [] (VindrelProcessor&) {}, [] (VindrelProcessor& p) { p.setCurrentProgram (0); } },
    { "A/B switch",
      [] (VindrelProcessor& p)
      {
          setState (p, steppedState + "</VINDREL>");
          p.selectAbSlot (1);
      },
      [] (VindrelProcessor& p) { p.selectAbSlot (1 - p.getCurrentAbSlot()); } },
    { "A/B recall of a slot without those parameters",
      [] (VindrelProcessor& p)
      {
          setState (p, steppedState
                           + "<abSlot1><VINDREL abPresetName=\"B\"><PARAM id=\"f1_cutoff\" value=\"500\"/></VINDREL></abSlot1>"
                             "</VINDREL>");
      },
      [] (VindrelProcessor& p) { p.recallAbSlot (1); } },
};

void putBetweenSteps (VindrelProcessor& p, const float (&targets)[5])
{
    for (size_t i = 0; i < 5; ++i)
    {
        auto& parameter = param (p, steppedIds[i]);
        parameter.setValueNotifyingHost (betweenSteps (parameter, targets[i]));
        ASSERT_EQ (value (p, steppedIds[i]), targets[i]) << steppedIds[i] << " still reads as its step";
    }
}

void expectExactSteps (VindrelProcessor& p, const float (&targets)[5])
{
    for (size_t i = 0; i < 5; ++i)
    {
        auto& parameter = param (p, steppedIds[i]);
        EXPECT_EQ (value (p, steppedIds[i]), targets[i]) << steppedIds[i];
        EXPECT_EQ (parameter.getValue(), parameter.convertTo0to1 (targets[i])) << steppedIds[i];
    }
}
} // namespace

TEST (SteppedValues, ComeBackExactlyAfterEveryWholesaleChange)
{
    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.label);
        VindrelProcessor p;
        c.before (p);
        c.change (p);

        float targets[5];
        for (size_t i = 0; i < 5; ++i)
            targets[i] = value (p, steppedIds[i]);

        putBetweenSteps (p, targets);
        c.change (p);
        expectExactSteps (p, targets);
    }
}

// The first switch to an empty slot only stores; the values it keeps are exact steps too.
TEST (SteppedValues, FirstSwitchToAnEmptySlot)
{
    VindrelProcessor p;
    const float targets[5] = { 0.0f, 0.0f, 0.0f, 0.0f, 16.0f };
    putBetweenSteps (p, targets);
    p.selectAbSlot (1);
    expectExactSteps (p, targets);
}
