// The page's native calls as the web view makes them: by name, with the argument lists the
// page sends, and with missing or wrongly typed ones.
#include <gtest/gtest.h>

#include "Editor/NativeFunctions.h"
#include "NativeFunctionSupport.h"
#include "TempHome.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
// The first test calls each of these; a newly registered function has to be added here to be
// covered, and a name that is not registered fails in NativeCalls::call.
const char* const allFunctions[] = { "getFrame", "reportView", "getSettings", "setUIScale", "abSetSlot",
                                     "setUpdateCheck", "loadPreset", "savePreset", "deletePreset",
                                     "openAccountPage" };

juce::StringArray presetNames (const juce::var& state)
{
    // Keeps the order of the state's list, which a later test uses to read the last name. The
    // state must hold a presets array, since the pointer is followed unchecked.
    juce::StringArray names;
    for (const auto& entry : *state["presets"].getArray())
        names.add (entry["name"].toString());
    return names;
}

// Sets an environment variable for the length of a scope and puts the earlier state back at its
// end. The variable belongs to the whole process, so code called in that scope sees it.
struct ScopedEnv
{
    ScopedEnv (const char* nameIn, const juce::String& value) : name (nameIn)
    {
        // Copied before setenv, which may invalidate the pointer from getenv. The flag tells a
        // variable that was set but empty from one that was not set, so the destructor knows
        // whether to restore or remove it.
        if (const char* old = std::getenv (name))
            saved = old, had = true;
        setenv (name, value.toRawUTF8(), 1);
    }
    ~ScopedEnv()
    {
        if (had)
            setenv (name, saved.toRawUTF8(), 1);
        else
            unsetenv (name);
    }
    const char* name;
    juce::String saved;
    bool had = false;
};

// A stand-in for the desktop's opener, first on PATH, that writes down what it was asked to open.
struct FakeOpener
{
    FakeOpener()
    {
        EXPECT_TRUE (bin.createDirectory());
        auto script = bin.getChildFile ("xdg-open");
        // The script appends its arguments to the log, one a line. It needs plain "\n" line ends
        // and no byte order mark, because a CR at the end or a mark at the front would spoil the
        // "#!/bin/sh" line.
        EXPECT_TRUE (script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log.getFullPathName() + "'\n", false, false, "\n"));
        EXPECT_TRUE (script.setExecutePermission (true));
    }
    ~FakeOpener() { bin.deleteRecursively(); }

    juce::String waitForLog() const
    {
        // The opener may run as a process of its own and write after the call has returned, so
        // this polls up to 100 times at 50 ms, 5 seconds in all. The shell creates the log before
        // printf fills it, hence one more pause before reading. If no log appears, the result is
        // empty.
        for (int i = 0; i < 100 && ! log.existsAsFile(); ++i)
            juce::Thread::sleep (50);
        juce::Thread::sleep (50);
        return log.loadFileAsString();
    }

    // createTempFile picks an unused name without creating anything, so the constructor makes the
    // folder. The order of these members matters: log and path are built from bin.
    juce::File bin = juce::File::createTempFile ("vindrel-bin");
    juce::File log = bin.getChildFile ("opened.txt");
    ScopedEnv path { "PATH", bin.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", {}) };
};
} // namespace

TEST (NativeFunctions, EveryFunctionAnswersADefinedValueWhateverItIsGiven)
{
    TempHome home;
    FakeOpener opener;
    VindrelProcessor processor;
    NativeCalls native (processor);

    // The juce::var in the list below shares ownership of the object by reference count, so
    // nothing deletes it here.
    auto* object = new juce::DynamicObject();
    object->setProperty ("a", 1);
    const juce::Array<juce::var> argumentLists[] = {
        {},
        { juce::var() },
        { juce::var (object) },
        { juce::var (juce::Array<juce::var> { 1, 2 }) },
        { 1e300 }, // JSON carries no NaN or infinity, but it does carry numbers no int holds
        { -2.5 },
        { true, "extra", 3 },
    };

    // Ten names times seven lists make 70 calls on one processor, so a call also meets whatever
    // state the earlier ones left.
    for (const char* name : allFunctions)
        for (const auto& args : argumentLists)
            native.call (name, args); // the helper fails on a missing, repeated or undefined answer
}

TEST (NativeFunctions, SetUIScaleClampsStoresAndResizes)
{
    VindrelProcessor processor;
    NativeCalls native (processor);

    // The flag "given" marks whether an argument is passed at all. Rows run in order on the same
    // processor: the last, without an argument, keeps the 150 set by the row before it. Sizes
    // scale from 1360 by 960: 99.9 is cut to 99, giving 1346 by 950. Text without a number and NaN
    // end at the lower limit, 50.
    struct Case { juce::var argument; bool given; int percent, width, height; };
    const Case cases[] = {
        { 20, true, 50, 680, 480 },      { 250, true, 200, 2720, 1920 }, { 75, true, 75, 1020, 720 },
        { 120, true, 120, 1632, 1152 },  { "abc", true, 50, 680, 480 },  { "150", true, 150, 2040, 1440 },
        { 1e300, true, 200, 2720, 1920 }, { -1e300, true, 50, 680, 480 },
        { std::numeric_limits<double>::quiet_NaN(), true, 50, 680, 480 }, { 99.9, true, 99, 1346, 950 },
        { "150", true, 150, 2040, 1440 },
        { {}, false, 150, 2040, 1440 },
    };
    for (const auto& c : cases)
    {
        const auto answer = c.given ? native.call ("setUIScale", { c.argument }) : native.call ("setUIScale");
        EXPECT_TRUE (answer.isInt());
        EXPECT_EQ (static_cast<int> (answer), c.percent) << c.argument.toString();
        EXPECT_EQ (processor.getUiScalePercent(), c.percent);
        EXPECT_EQ (native.editor.getWidth(), c.width);
        EXPECT_EQ (native.editor.getHeight(), c.height);
    }
}

TEST (NativeFunctions, AbSetSlotSwitchesAndAlwaysAnswersSlotAndPresets)
{
    TempHome home;
    VindrelProcessor processor;
    NativeCalls native (processor);
    auto* cutoff = processor.getParameterTree().getParameter ("f1_cutoff");

    struct Case { juce::Array<juce::var> args; int slot; };
    // Numbers are held to slots 0 and 1: 2 and 1e300 give 1, -1 gives 0. Infinity gives 0 although
    // the row before it left slot 1, so it is not treated as a very large number.
    const Case cases[] = { { { 0 }, 0 }, { { 2 }, 1 }, { { 1 }, 1 }, { { -1 }, 0 }, { {}, 0 }, { { "1" }, 1 },
                           { { 1e300 }, 1 }, { { std::numeric_limits<double>::infinity() }, 0 } };
    for (const auto& c : cases)
    {
        const auto answer = native.call ("abSetSlot", c.args);
        EXPECT_EQ (keysOf (answer), (juce::StringArray { "slot", "presets" }));
        EXPECT_EQ (static_cast<int> (answer["slot"]), c.slot);
        EXPECT_EQ (processor.getCurrentAbSlot(), c.slot);
        EXPECT_EQ (keysOf (answer["presets"]), (juce::StringArray { "current", "presets", "folder" }));
    }

    // A switch keeps each slot's own values.
    native.call ("abSetSlot", { 1 });
    cutoff->setValueNotifyingHost (0.25f);
    native.call ("abSetSlot", { 0 });
    // Read back after the switch, so the last check asks that the second round trip leaves slot 0
    // unchanged, whatever value it holds.
    const float inA = cutoff->getValue();
    native.call ("abSetSlot", { 1 });
    EXPECT_FLOAT_EQ (cutoff->getValue(), 0.25f);
    native.call ("abSetSlot", { 0 });
    EXPECT_FLOAT_EQ (cutoff->getValue(), inA);
}

TEST (NativeFunctions, SetUpdateCheckStoresTheTruthOfItsArgument)
{
    VindrelProcessor processor;
    NativeCalls native (processor);
    struct Case { juce::Array<juce::var> args; bool stored; };
    // Text is judged by its content: "0" counts as false, "yes" and "true" as true.
    const Case cases[] = { { { "0" }, false }, { { "yes" }, true }, { { false }, false }, { {}, false },
                           { { 1 }, true },    { { "true" }, true }, { { 0.0 }, false } };
    for (const auto& c : cases)
    {
        const auto answer = native.call ("setUpdateCheck", c.args);
        EXPECT_TRUE (answer.isBool());
        EXPECT_EQ (static_cast<bool> (answer), c.stored);
        EXPECT_EQ (processor.isUpdateCheckEnabled(), c.stored);
    }
}

TEST (NativeFunctions, ReportViewWritesOnlyToAFullPath)
{
    VindrelProcessor processor;
    NativeCalls native (processor);
    const auto folder = juce::File::createTempFile ("vindrel-report");
    folder.createDirectory();
    const auto target = folder.getChildFile ("view.json");

    {
        unsetenv ("VINDREL_VIEW_REPORT");
        EXPECT_TRUE (static_cast<bool> (native.call ("reportView", { "{}" })));
    }
    {
        // Relative to wherever the host runs, and the home shorthand: neither is written.
        const juce::File cwd = juce::File::getCurrentWorkingDirectory();
        // Makes the temporary folder the working directory, so that a relative "view.json" would
        // land on target and be noticed. The old directory is put back before the folder is
        // deleted.
        folder.setAsCurrentWorkingDirectory();
        for (const char* relative : { "view.json", "~/view.json" })
        {
            ScopedEnv env ("VINDREL_VIEW_REPORT", relative);
            EXPECT_TRUE (static_cast<bool> (native.call ("reportView", { "{}" })));
        }
        cwd.setAsCurrentWorkingDirectory();
        EXPECT_FALSE (target.exists());
    }
    {
        ScopedEnv env ("VINDREL_VIEW_REPORT", target.getFullPathName());
        EXPECT_TRUE (static_cast<bool> (native.call ("reportView")));
        EXPECT_FALSE (target.exists()) << "no argument, nothing to write";

        EXPECT_TRUE (static_cast<bool> (native.call ("reportView", { "{\"Mode\":0}" })));
        EXPECT_EQ (target.loadFileAsString(), "{\"Mode\":0}");
        EXPECT_TRUE (static_cast<bool> (native.call ("reportView", { "{\n\"Mode\":1\n}" })));
        EXPECT_EQ (target.loadFileAsString(), "{\r\n\"Mode\":1\r\n}") << "replaced whole, CR LF line ends";
    }
    folder.deleteRecursively();
}

TEST (NativeFunctions, GetFrameKeysAndSizes)
{
    VindrelProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    NativeCalls native (processor);
    const auto frame = native.call ("getFrame");
    EXPECT_EQ (keysOf (frame), (juce::StringArray { "input", "output", "step", "lfo1", "lfo2", "spectrum",
                                                    "curve1", "curve2" }));
    EXPECT_TRUE (frame["step"].isInt());
    EXPECT_DOUBLE_EQ (static_cast<double> (frame["input"]), -100.0);
    for (const char* key : { "spectrum", "curve1", "curve2" })
    {
        // Fatal because the array pointer is followed next; anything that is not an array, object
        // or the like has no 240 entries and stops here.
        ASSERT_EQ (frame[key].size(), 240) << key;
        for (const auto& v : *frame[key].getArray())
            ASSERT_TRUE (v.isDouble() && std::isfinite (static_cast<double> (v))) << key;
    }
}

TEST (NativeFunctions, FloatsToVarFloorsNonFiniteValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    // -130 passes unchanged, so -120 replaces what is not finite and is no lower limit; plus
    // infinity becomes -120 too.
    const std::vector<float> in { 1.5f, std::numeric_limits<float>::quiet_NaN(), inf, -inf, -130.0f, 0.0f };
    const auto out = floatsToVar (in);
    const double expected[] = { 1.5, -120.0, -120.0, -120.0, -130.0, 0.0 };
    ASSERT_EQ (out.size(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_TRUE (out[i].isDouble());
        EXPECT_EQ (static_cast<double> (out[i]), expected[i]) << i;
    }
    EXPECT_EQ (floatsToVar ({}).size(), 0);
}

TEST (NativeFunctions, OpenAccountPageOpensTheBuildsAddress)
{
    FakeOpener opener;
    VindrelProcessor processor;
    NativeCalls native (processor);
    // The argument is ignored: the log must hold the build's own address and nothing else. The
    // trim takes off the newline that the script adds.
    EXPECT_TRUE (static_cast<bool> (native.call ("openAccountPage", { "https://elsewhere.invalid" })));
    EXPECT_EQ (opener.waitForLog().trim(), accountPageAddress());
}

TEST (PresetFunctions, LoadSaveDeleteAnswerThePresetsState)
{
    TempHome home;
    VindrelProcessor processor;
    NativeCalls native (processor);

    auto state = native.call ("loadPreset", { "Acid Squelch" });
    EXPECT_EQ (keysOf (state), (juce::StringArray { "current", "presets", "folder" }));
    EXPECT_EQ (state["current"].toString(), "Acid Squelch");
    ASSERT_GE (state["presets"].size(), 42);
    EXPECT_EQ (keysOf (state["presets"][0]), (juce::StringArray { "name", "factory", "category" }));
    EXPECT_EQ (state["presets"][0]["name"].toString(), "Init");
    EXPECT_TRUE (static_cast<bool> (state["presets"][0]["factory"]));
    EXPECT_EQ (state["presets"][0]["category"].toString(), "Basics");
    EXPECT_EQ (state["folder"].toString(), presetsFolder().getFullPathName()) << "named before it exists";
    EXPECT_FALSE (presetsFolder().exists());

    // The leading space is dropped from the name before it is stored.
    state = native.call ("savePreset", { " My Sound" });
    EXPECT_EQ (state["current"].toString(), "My Sound");
    const auto last = state["presets"][state["presets"].size() - 1];
    EXPECT_EQ (last["name"].toString(), "My Sound");
    EXPECT_FALSE (static_cast<bool> (last["factory"]));
    EXPECT_EQ (last["category"].toString(), "");

    // The whole state as text, so one comparison covers the current preset, the list and the
    // folder. The refused save and the two calls without a name must leave all of it alone.
    const auto before = juce::JSON::toString (state);
    EXPECT_EQ (juce::JSON::toString (native.call ("savePreset", { "Init" })), before) << "a factory name is refused";
    EXPECT_EQ (juce::JSON::toString (native.call ("loadPreset")), before);
    EXPECT_EQ (juce::JSON::toString (native.call ("deletePreset")), before);

    state = native.call ("deletePreset", { "My Sound" });
    EXPECT_EQ (state["current"].toString(), "Init");
    EXPECT_FALSE (presetNames (state).contains ("My Sound"));

    // A number is used as its text.
    native.call ("savePreset", { 5 });
    EXPECT_TRUE (presetNames (native.call ("loadPreset", { 5 })).contains ("5"));
    EXPECT_EQ (native.call ("loadPreset", { 5 })["current"].toString(), "5");
}

TEST (PresetFunctions, LoadAndDeleteActOnlyOnTheFileTheListShows)
{
    TempHome home;
    VindrelProcessor processor;
    NativeCalls native (processor);
    auto* cutoff = processor.getParameterTree().getParameter ("f1_cutoff");

    // The two cutoffs identify the files: 0.2 is saved in "Bass 2" and 0.7 in "Bass 3", which is
    // then renamed to "Bass #2".
    cutoff->setValueNotifyingHost (0.2f);
    native.call ("savePreset", { "Bass 2" });
    cutoff->setValueNotifyingHost (0.7f);
    native.call ("savePreset", { "Bass 3" });
    // Copied in by hand under a name that saving would never write.
    ASSERT_TRUE (presetsFolder().getChildFile ("Bass 3.zantopreset").moveFileTo (presetsFolder().getChildFile ("Bass #2.zantopreset")));

    // Were the name cleaned of its "#" before the lookup, this would open "Bass 2" and read 0.2.
    auto state = native.call ("loadPreset", { "Bass #2" });
    EXPECT_EQ (state["current"].toString(), "Bass #2");
    EXPECT_NEAR (cutoff->getValue(), 0.7f, 1e-6f);
    state = native.call ("loadPreset", { "Bass 2" });
    EXPECT_EQ (state["current"].toString(), "Bass 2");
    EXPECT_NEAR (cutoff->getValue(), 0.2f, 1e-6f);

    // Names that are not in the list change nothing.
    for (const char* other : { "Bass  2", "bass 2", "Bass 3", "Bass #2 ", "../Bass 2" })
    {
        // The state to compare with is taken anew in each pass. The names tried differ from listed
        // ones by a space, by case or by a path, and "Bass 3" was renamed away.
        const auto unchanged = juce::JSON::toString (native.call ("loadPreset", { juce::String() }));
        EXPECT_EQ (juce::JSON::toString (native.call ("loadPreset", { other })), unchanged) << other;
        EXPECT_EQ (juce::JSON::toString (native.call ("deletePreset", { other })), unchanged) << other;
    }

    state = native.call ("deletePreset", { "Bass #2" });
    EXPECT_TRUE (presetsFolder().getChildFile ("Bass 2.zantopreset").existsAsFile());
    EXPECT_EQ (presetNames (state).joinIntoString ("|").fromLastOccurrenceOf ("|", false, false), "Bass 2");
    state = native.call ("deletePreset", { "Bass 2" });
    EXPECT_FALSE (presetsFolder().getChildFile ("Bass 2.zantopreset").exists());
    EXPECT_EQ (state["presets"].size(), 42);
}
