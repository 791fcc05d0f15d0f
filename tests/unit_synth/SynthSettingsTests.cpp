// The synth build tells the page that it is the synth build, and nothing else differs.
#include <gtest/gtest.h>

#include "Editor/SettingsRecord.h"
#include "Processor/VindrelProcessor.h"
#include "unit/TempHome.h"

TEST (SynthBuild, SettingsRecordCarriesTheSynthMark)
{
    TempHome home;
    VindrelProcessor processor;
    const auto record = buildSettingsRecord (processor);
    ASSERT_TRUE (record["synth"].isBool());
    EXPECT_TRUE (static_cast<bool> (record["synth"]));
    EXPECT_EQ (record.getDynamicObject()->getProperties().getName (0).toString(), "synth");
    EXPECT_EQ (record["version"].toString(), "0.1.8");
    EXPECT_EQ (record["params"].size(), 93);
    EXPECT_DOUBLE_EQ (static_cast<double> (record["params"][0]["def"]), 1.0) << "Synth mode by default";
}
