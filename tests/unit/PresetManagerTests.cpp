// User preset files: names, the folder, the file's content, loading values, deleting, listing.
#include <gtest/gtest.h>

#include "Presets/FactoryPresets.h"
#include "Presets/PresetManager.h"
#include "Presets/XmlTextGuard.h"
#include "Processor/VindrelProcessor.h"
#include "support/ParameterValues.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
// Each test gets a home folder of its own, so the preset folder starts absent and
// nothing outside the test is touched.
class PresetFiles : public ::testing::Test
{
protected:
    // The processor member is built before this runs, while HOME still has its old value. The
    // preset folder therefore has to be looked up when it is used, not kept from construction.
    void SetUp() override
    {
        if (const char* previous = std::getenv ("HOME"))
            savedHome = previous;
        // Gives an unused path without creating anything there, so the next line can make a
        // directory of it.
        home = juce::File::createTempFile ("vindrel-home");
        ASSERT_TRUE (home.createDirectory());
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        folder = presetsFolder();
        // Stops the test before its body runs if the folder does not follow HOME. The tests delete
        // the folder recursively, so it must never be the user's own.
        ASSERT_TRUE (folder.isAChildOf (home));
        ASSERT_FALSE (folder.exists());
    }

    void TearDown() override
    {
        // The preset folder lies below this one, so this removes what the test wrote. It runs
        // after a failed test as well.
        home.deleteRecursively();
        if (savedHome.isNotEmpty())
            setenv ("HOME", savedHome.toRawUTF8(), 1);
    }

    // The id must name an existing parameter, since the pointer is dereferenced unchecked.
    juce::RangedAudioParameter& param (const juce::String& id) { return *processor.getParameterTree().getParameter (id); }
    float value (const juce::String& id) { return processor.getParameterTree().getRawParameterValue (id)->load(); }
    void setValue (const juce::String& id, float v) { auto& p = param (id); p.setValueNotifyingHost (p.convertTo0to1 (v)); }

    // Lists directories as well as files, so a left-over temporary file or a stray folder shows
    // up. Sorting makes the result independent of the order in which the file system returns
    // entries.
    juce::StringArray folderContents() const
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    // Not getChildFile: that reads a leading "~" as a home folder.
    juce::File inFolder (const juce::String& fileName) const
    {
        return juce::File (folder.getFullPathName() + "/" + fileName);
    }

    // Places a file without going through the preset manager, so a test can use content and names
    // that saving would refuse. ASSERT_TRUE needs a function that returns void, and on failure it
    // leaves just this helper.
    void writeFile (const juce::String& fileName, const juce::String& text)
    {
        folder.createDirectory();
        ASSERT_TRUE (inFolder (fileName).replaceWithText (text));
    }

    juce::String savedHome;
    juce::File home, folder;
    // Must be declared before the manager reference, whose initialiser calls it.
    VindrelProcessor processor;
    PresetManager& manager = processor.getPresetManager();
};

// What is asked for, the file that should appear and the name that should be current afterwards.
struct NameCase
{
    const char* name;
    const char* fileName; // nullptr: refused
    const char* current;
};

// Forbidden characters are removed and the ends trimmed: "a/b:c" becomes "abc", and " / " leaves
// nothing and is refused. Factory names are refused after trimming, so " Warm Ladder " fails too,
// but the comparison minds case and "warm ladder" passes. The name ".." is harmless as a file name
// because the extension follows it directly.
const NameCase saveNames[] = {
    { " My Sound ", "My Sound.zantopreset", "My Sound" },
    { "a/b:c", "abc.zantopreset", "abc" },
    { "\"Quoted\" <sound>?", "Quoted sound.zantopreset", "Quoted sound" },
    { "warm ladder", "warm ladder.zantopreset", "warm ladder" },
    { "init", "init.zantopreset", "init" },
    { "~x", "~x.zantopreset", "~x" },
    { "~", "~.zantopreset", "~" },
    { "..", "...zantopreset", ".." },
    { "   ", nullptr, nullptr },
    { "", nullptr, nullptr },
    { "/?*", nullptr, nullptr },
    { " / ", nullptr, nullptr },
    { "Warm Ladder", nullptr, nullptr },
    { " Warm Ladder ", nullptr, nullptr },
    { "Init", nullptr, nullptr },
};
} // namespace

TEST_F (PresetFiles, SaveNames)
{
    for (const auto& c : saveNames)
    {
        SCOPED_TRACE (juce::String ("name '") + c.name + "'");
        // Starts each name without a folder, so the contents check sees this save alone and a
        // refused name can be shown not to create the folder.
        folder.deleteRecursively();
        manager.currentPresetName = "Before";

        const bool saved = manager.savePreset (c.name);
        if (c.fileName == nullptr)
        {
            EXPECT_FALSE (saved);
            // A refused save must leave the current name alone, or the display would show a preset
            // that does not exist.
            EXPECT_EQ (manager.currentPresetName, "Before");
            EXPECT_FALSE (folder.exists());
            continue;
        }

        EXPECT_TRUE (saved);
        // The current name is the cleaned one, not the typed one, because that is the name the
        // list shows and loading accepts.
        EXPECT_EQ (manager.currentPresetName, c.current);
        EXPECT_EQ (folderContents(), juce::StringArray (c.fileName));

        // Listed and loaded under the same name, from inside the folder.
        const auto list = manager.listPresets();
        // 42 factory presets and the one just saved. User presets follow the factory ones, so the
        // new one is last.
        ASSERT_EQ (list.size(), 43);
        EXPECT_EQ (list.getLast().name, c.current);
        EXPECT_FALSE (list.getLast().factory);
        EXPECT_TRUE (manager.loadPreset (c.current));
    }
}

TEST_F (PresetFiles, LongNamesAreCutTo128Characters)
{
    const auto longName = juce::String::repeatedString ("n", 200);
    // The limit applies to the name without the extension, so the file name itself is longer than
    // 128 characters.
    ASSERT_TRUE (manager.savePreset (longName));
    EXPECT_EQ (manager.currentPresetName, juce::String::repeatedString ("n", 128));
    EXPECT_TRUE (folder.getChildFile (manager.currentPresetName + ".zantopreset").existsAsFile());
}

// A leading "~" must not send the file to a home folder or the working directory.
TEST_F (PresetFiles, TildeNamesStayInTheFolder)
{
    // Where the file would land if "~x" were resolved against the working directory.
    const auto outside = juce::File (juce::File::getCurrentWorkingDirectory().getFullPathName() + "/~x.zantopreset");
    // Such a file may already be there for other reasons, so the test compares before and after
    // and does not demand that it is absent.
    const bool existedBefore = outside.exists();

    setValue ("f1_cutoff", 500.0f);
    ASSERT_TRUE (manager.savePreset ("~x"));
    EXPECT_TRUE (inFolder ("~x.zantopreset").existsAsFile());
    EXPECT_EQ (outside.exists(), existedBefore);
    EXPECT_FALSE (home.getChildFile ("x.zantopreset").exists());

    EXPECT_EQ (presetFile ("~x").getParentDirectory(), folder);
    // The slash must not open a subfolder either: the file's parent is still the preset folder.
    EXPECT_EQ (presetFile ("~/x").getParentDirectory(), folder);

    // Puts the cutoff back to its default, so the 500 read below can only have come from the file.
    manager.resetToDefaults();
    ASSERT_TRUE (manager.loadPreset ("~x"));
    EXPECT_NEAR (value ("f1_cutoff"), 500.0f, 0.01f);

    // Saving, loading and deleting must all arrive at the same file for a tilde name.
    ASSERT_TRUE (manager.deletePreset ("~x"));
    EXPECT_TRUE (folderContents().isEmpty());
}

TEST_F (PresetFiles, SaveWritesTheStateTreeWithCrLfLines)
{
    setValue ("f1_cutoff", 500.0f);
    setValue ("mode", 1.0f);
    ASSERT_TRUE (manager.savePreset ("Round"));

    juce::MemoryBlock bytes;
    // Reads the raw bytes, so the line ends are checked as they are on disk.
    ASSERT_TRUE (folder.getChildFile ("Round.zantopreset").loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("\r\n  <PARAM id="));
    // With the CR LF pairs taken out, any line feed or carriage return that remains stood alone.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "a bare LF";
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\r'), -1) << "a bare CR";

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VINDREL");
    // This processor has had no state restored, so its root carries no settings attributes that
    // saving would have to drop.
    EXPECT_EQ (xml->getNumAttributes(), 0);
    EXPECT_EQ (xml->getNumChildElements(), 93);
    for (const auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_TRUE (child->hasAttribute ("id"));
        EXPECT_TRUE (child->hasAttribute ("value"));
    }
    EXPECT_NEAR (xml->getChildByAttribute ("id", "f1_cutoff")->getDoubleAttribute ("value"), 500.0, 0.01);
    // Compared exactly, as a whole-number choice passes through the text form without rounding.
    EXPECT_EQ (xml->getChildByAttribute ("id", "mode")->getDoubleAttribute ("value"), 1.0);
}

// After a restored state the live root carries the settings attributes; a preset keeps
// only the others ("abSlot" among them).
TEST_F (PresetFiles, SaveDropsTheSettingsAttributes)
{
    // A state that names no parameter: every one is appended, at its default.
    const juce::String text = "<VINDREL uiScale=\"120\" updateCheck=\"0\" presetName=\"P\" abSlot=\"0\"/>";
    juce::MemoryBlock state ("VC2!", 4);
    const auto length = (uint32_t) text.getNumBytesAsUTF8();
    state.append (&length, 4);
    // The extra byte copies the string's own terminator as the block's closing byte, which the
    // length field does not count.
    state.append (text.toRawUTF8(), (size_t) length + 1);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    // Without this the checks below would prove nothing: attributes that never reached the live
    // tree would be missing from the file anyway.
    ASSERT_TRUE (processor.getParameterTree().state.hasProperty ("uiScale"));

    ASSERT_TRUE (manager.savePreset ("Attrs"));
    const auto xml = juce::XmlDocument::parse (folder.getChildFile ("Attrs.zantopreset"));
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("uiScale"));
    EXPECT_FALSE (xml->hasAttribute ("updateCheck"));
    EXPECT_FALSE (xml->hasAttribute ("presetName"));
    EXPECT_EQ (xml->getStringAttribute ("abSlot"), "0");
    EXPECT_EQ (xml->getNumChildElements(), 93);
    for (const auto* child : xml->getChildIterator())
        EXPECT_TRUE (child->hasAttribute ("value")) << child->getStringAttribute ("id");
    // The live tree is left as it was.
    EXPECT_TRUE (processor.getParameterTree().state.hasProperty ("uiScale"));
}

TEST_F (PresetFiles, SaveListLoadRoundTrip)
{
    setValue ("f1_cutoff", 500.0f);
    setValue ("fx_type", 5.0f);
    setValue ("seq_len", 3.0f);
    // Saved out of order and in mixed case, so the sorted list below is not simply the order of
    // creation.
    ASSERT_TRUE (manager.savePreset ("b"));
    ASSERT_TRUE (manager.savePreset ("A"));
    ASSERT_TRUE (manager.savePreset ("c"));
    ASSERT_TRUE (manager.savePreset ("init"));
    // Saving refuses a factory name, so this file has to be written by hand. Its empty root would
    // load as defaults.
    writeFile ("Warm Ladder.zantopreset", "<VINDREL/>");
    writeFile ("notes.txt", "not a preset");
    // A directory with the preset extension must not be listed, and neither must a file with
    // another extension.
    folder.getChildFile ("Folder.zantopreset").createDirectory();

    const auto list = manager.listPresets();
    // The five user entries are the four saved presets and the hand-written "Warm Ladder".
    ASSERT_EQ (list.size(), 42 + 5);
    for (int i = 0; i < 42; ++i)
    {
        EXPECT_EQ (list[i].name, factoryPresets()[(size_t) i].name);
        EXPECT_TRUE (list[i].factory);
        EXPECT_EQ (list[i].category, factoryPresets()[(size_t) i].category);
    }
    // Sorted without regard to case: with a case-sensitive order "Warm Ladder" would come before
    // "b".
    const char* users[] = { "A", "b", "c", "init", "Warm Ladder" };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (list[42 + i].name, users[i]);
        EXPECT_FALSE (list[42 + i].factory);
        EXPECT_TRUE (list[42 + i].category.isEmpty());
    }

    // The user preset "init" holds 500, so the 1200 below shows that "Init" was told apart from it
    // by case.
    ASSERT_TRUE (manager.loadPreset ("Init"));
    EXPECT_NEAR (value ("f1_cutoff"), 1200.0f, 0.01f);

    // Only the name the list shows finds the file: a padded one is another name.
    EXPECT_FALSE (manager.loadPreset (" b "));
    // A failed load leaves the name of the last successful one.
    EXPECT_EQ (manager.currentPresetName, "Init");
    ASSERT_TRUE (manager.loadPreset ("b"));
    EXPECT_EQ (manager.currentPresetName, "b");
    EXPECT_NEAR (value ("f1_cutoff"), 500.0f, 0.01f);
    EXPECT_EQ (value ("fx_type"), 5.0f);
    EXPECT_EQ (value ("seq_len"), 3.0f);

    // A hand-placed file of a factory name is listed, but the name loads the factory preset.
    ASSERT_TRUE (manager.loadPreset ("Warm Ladder"));
    // The user file has no parameters and would give the default 1200, so 900 proves that the
    // factory preset was loaded.
    EXPECT_NEAR (value ("f1_cutoff"), 900.0f, 0.01f);

    // Saving under an existing user name replaces its file.
    setValue ("f1_cutoff", 2000.0f);
    ASSERT_TRUE (manager.savePreset ("A"));
    // Clears the live 2000 first, so that the value read back must come from the replaced file.
    manager.resetToDefaults();
    ASSERT_TRUE (manager.loadPreset ("A"));
    EXPECT_NEAR (value ("f1_cutoff"), 2000.0f, 0.1f);
}

// Names beyond ASCII list, load and delete as they are; a name that is not UTF-8 at all names
// no preset the page could ask for, so it is not listed, and its file is left alone.
TEST_F (PresetFiles, NamesBeyondAsciiAndNamesThatAreNotUtf8)
{
    const juce::String names[] = { juce::CharPointer_UTF8 ("Caf\xc3\xa9"),
                                   juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e pad"),
                                   juce::CharPointer_UTF8 ("\xc3\x9cn\xc3\xaf") };
    setValue ("f1_cutoff", 640.0f);
    for (const auto& name : names)
        ASSERT_TRUE (manager.savePreset (name)) << name;
    EXPECT_TRUE (inFolder (names[0] + ".zantopreset").existsAsFile());

    const auto latin1 = folder.getFullPathName().toStdString() + "/caf\xe9 latin1.zantopreset";
    if (auto* f = std::fopen (latin1.c_str(), "w"))
    {
        std::fputs ("<VINDREL><PARAM id=\"f1_cutoff\" value=\"100\"/></VINDREL>", f);
        std::fclose (f);
    }
    ASSERT_EQ (::access (latin1.c_str(), F_OK), 0);

    juce::StringArray users;
    for (const auto& entry : manager.listPresets())
        if (! entry.factory)
            users.add (entry.name);
    EXPECT_EQ (users.joinIntoString ("|"), names[0] + "|" + names[2] + "|" + names[1]);

    manager.resetToDefaults();
    ASSERT_TRUE (manager.loadPreset (names[1]));
    EXPECT_EQ (manager.currentPresetName, names[1]);
    EXPECT_NEAR (value ("f1_cutoff"), 640.0f, 0.01f);
    ASSERT_TRUE (manager.deletePreset (names[1]));
    EXPECT_FALSE (inFolder (names[1] + ".zantopreset").exists());
    EXPECT_EQ (::access (latin1.c_str(), F_OK), 0);
}

TEST_F (PresetFiles, FailedSaveKeepsTheOldFile)
{
    setValue ("f1_cutoff", 500.0f);
    ASSERT_TRUE (manager.savePreset ("Keep"));
    const auto file = folder.getChildFile ("Keep.zantopreset");
    const auto before = file.loadFileAsString();
    // Makes sure that the 100-byte limit set below really cuts the write short.
    ASSERT_GT (before.length(), 200);

    // Name and value now differ from the saved preset, so a failed save that still changed the
    // name or the file would be noticed.
    manager.currentPresetName = "Other";
    setValue ("f1_cutoff", 800.0f);

    // A file-size limit fails the write part-way, also for root.
    rlimit saved {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises this signal, which ends the process by default. Ignored, it lets
    // the write return an error that the code under test can handle.
    const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowers just the soft limit, since an unprivileged process could not raise the hard limit
    // again afterwards.
    small.rlim_cur = 100;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);
    const bool saved2 = manager.savePreset ("Keep");
    // The limit holds for the whole process, so it is lifted before any check runs; test output
    // written to a file would be cut off as well.
    setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, oldHandler);

    EXPECT_FALSE (saved2);
    // The old content must survive in full, so a new version may replace the file only once it has
    // been written completely.
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (manager.currentPresetName, "Other");
    EXPECT_EQ (folderContents(), juce::StringArray ("Keep.zantopreset")) << "no temporary file left";
}

TEST_F (PresetFiles, SaveFailsWhenTheFolderCannotBeMade)
{
    ASSERT_TRUE (appDataFolder().getParentDirectory().createDirectory());
    // A plain file takes the path where the directory belongs, so creating the directory fails
    // whatever rights the user running the test has.
    ASSERT_TRUE (appDataFolder().replaceWithText ("a file where the folder belongs"));
    manager.currentPresetName = "Other";
    EXPECT_FALSE (manager.savePreset ("Nowhere"));
    EXPECT_EQ (manager.currentPresetName, "Other");
}

namespace
{
// Describes the folder and current name before a deletion, and the result, name and file expected
// after it.
struct DeleteCase
{
    const char* label;
    const char* existing;  // file placed in the folder first, or nullptr
    const char* current;   // current name before
    const char* name;      // name to delete
    bool result;
    const char* currentAfter;
    // Looked at just for the rows that place a file first.
    bool fileRemains;
};

// Deleting takes the name exactly as listed. It does not trim, so " Mine " finds nothing, and it
// does not clean, so "Bass #2" is found although saving would never produce it. A factory name is
// refused even when a file of that name exists. The current name falls back to "Init" if the
// deleted preset was the current one, and stays as it was when nothing was deleted.
const DeleteCase deleteCases[] = {
    { "a user file", "Mine.zantopreset", "Other", "Mine", true, "Other", false },
    { "the current preset", "Mine.zantopreset", "Mine", "Mine", true, "Init", false },
    { "no such file", nullptr, "Ghost", "Ghost", false, "Ghost", false },
    { "no such file, another current", nullptr, "Other", "Ghost", false, "Other", false },
    { "not the listed name", "Mine.zantopreset", "Mine", " Mine ", false, "Mine", true },
    { "a name that saving would clean", "Bass #2.zantopreset", "Bass #2", "Bass #2", true, "Init", false },
    { "a factory name", "Warm Ladder.zantopreset", "Warm Ladder", "Warm Ladder", false, "Warm Ladder", true },
    { "a case variant of a factory name", "warm ladder.zantopreset", "warm ladder", "warm ladder", true, "Init", false },
    { "a tilde name", "~x.zantopreset", "~x", "~x", true, "Init", false },
};
} // namespace

TEST_F (PresetFiles, Delete)
{
    for (const auto& c : deleteCases)
    {
        SCOPED_TRACE (c.label);
        folder.deleteRecursively();
        if (c.existing != nullptr)
            writeFile (c.existing, "<VINDREL/>");
        manager.currentPresetName = c.current;
        // No default and no preset value used here, so a deletion that also reset or loaded
        // something would be seen.
        setValue ("f1_cutoff", 444.0f);

        EXPECT_EQ (manager.deletePreset (c.name), c.result);
        EXPECT_EQ (manager.currentPresetName, c.currentAfter);
        if (c.existing != nullptr)
        {
            EXPECT_EQ (inFolder (c.existing).exists(), c.fileRemains);
        }
        EXPECT_NEAR (value ("f1_cutoff"), 444.0f, 0.01f) << "values are not touched";
    }
}

TEST_F (PresetFiles, DeleteRefusesWhatCannotBeDeleted)
{
    // A folder with content in the file's place cannot be deleted.
    ASSERT_TRUE (folder.getChildFile ("Stuck.zantopreset").getChildFile ("inner").create());
    manager.currentPresetName = "Stuck";
    EXPECT_FALSE (manager.deletePreset ("Stuck"));
    // The current name moves to "Init" after a successful deletion, so a failed one must not
    // change it.
    EXPECT_EQ (manager.currentPresetName, "Stuck");
    EXPECT_FALSE (manager.loadPreset ("Stuck")) << "a folder is not a preset";
}

namespace
{
// One parameter with the text of its value in the file, and the value expected after loading.
struct LoadCase
{
    const char* label;
    const char* id;
    const char* valueAttribute; // nullptr: no "value" attribute at all
    // In the parameter's own units, after clamping to the range and snapping to a legal step.
    float expected;
};

// The files name only the one parameter, so everything else ends at its default.
const LoadCase loadCases[] = {
    { "within range", "f1_cutoff", "1500", 1500.0f },
    { "exponent form", "f1_cutoff", "1.5e3", 1500.0f },
    { "beyond the end", "f1_cutoff", "50000", 20000.0f },
    { "below the start", "f1_cutoff", "-5", 20.0f },
    { "choice rounds up", "f1_type", "2.6", 3.0f },
    { "choice rounds down", "routing", "2.4", 2.0f },
    { "choice beyond its list", "routing", "9", 3.0f },
    { "int snaps", "seq_len", "3.6", 4.0f },
    { "bool snaps", "lfo1_sync", "0.7", 1.0f },
    { "interval snaps", "f1_drive", "7.004", 7.0f },
    { "leading number", "f1_reso", "0.5abc", 0.5f },
    { "not a number reads 0", "env_gain", "abc", 0.0f },
    { "absent reads 0", "env_gain", nullptr, 0.0f },
    { "nan counts as absent", "f1_cutoff", "nan", 20.0f },
    { "NaN counts as absent", "env_gain", "NaN", 0.0f },
    { "inf counts as absent", "f1_cutoff", "inf", 20.0f },
    { "-inf counts as absent", "fx_time", "-inf", 1.0f },
    { "beyond float counts as absent", "f1_cutoff", "1e39", 20.0f },
};
} // namespace

TEST_F (PresetFiles, LoadValues)
{
    for (const auto& c : loadCases)
    {
        SCOPED_TRACE (c.label);
        // Leaves out the whole attribute for nullptr, which is a different case from text that is
        // not a number.
        const juce::String valueText = c.valueAttribute == nullptr ? juce::String()
                                                                   : " value=\"" + juce::String (c.valueAttribute) + "\"";
        writeFile ("Case.zantopreset", "<?xml version=\"1.0\"?>\n<VINDREL>\n  <PARAM id=\"" + juce::String (c.id)
                                           + "\"" + valueText + "/>\n</VINDREL>\n");
        // Starts the parameter somewhere other than the expected result, so a load that did
        // nothing would fail. With f1_cutoff this is 0.37 * 20000 = 7400.
        setValue (c.id, 0.37f * param (c.id).getNormalisableRange().end);
        // Not named in the file, so it shows that a load resets the parameters before it applies
        // the file's values.
        setValue ("f2_cutoff", 555.0f);

        ASSERT_TRUE (manager.loadPreset ("Case"));
        const float v = value (c.id);
        EXPECT_TRUE (std::isfinite (v));
        // A relative tolerance: 0.015 at 1500, and none at all where 0 is expected.
        EXPECT_NEAR (v, c.expected, std::abs (c.expected) * 1.0e-5f) << c.id;
        EXPECT_NEAR (value ("f2_cutoff"), 3000.0f, 0.01f) << "unnamed parameters end at their default";
    }
}

TEST_F (PresetFiles, LoadSkipsWhatIsNoParameter)
{
    // The root differs in case and has attributes. Inside are an unknown id, an element without an
    // id, another tag with a nested parameter, and the same id twice.
    writeFile ("Mixed.zantopreset",
               "<vindrel abSlot=\"1\" uiScale=\"150\">"
               "<PARAM id=\"nonsense\" value=\"5\"/>"
               "<PARAM value=\"7\"/>"
               "<OTHER id=\"f1_reso\" value=\"0.9\"><PARAM id=\"f1_drive\" value=\"9\"/></OTHER>"
               "<PARAM id=\"mix\" value=\"0.2\"/>"
               "<PARAM id=\"mix\" value=\"0.4\"/>"
               "</vindrel>");
    ASSERT_TRUE (manager.loadPreset ("Mixed"));
    EXPECT_EQ (manager.currentPresetName, "Mixed");
    EXPECT_FLOAT_EQ (value ("f1_reso"), 0.9f) << "any tag counts";
    EXPECT_EQ (value ("f1_drive"), 0.0f) << "grandchildren are ignored";
    EXPECT_FLOAT_EQ (value ("mix"), 0.4f) << "the later value wins";
    // Loading takes values from the child elements but does not copy the root's attributes into
    // the live tree, so a preset cannot change the interface scale.
    EXPECT_FALSE (processor.getParameterTree().state.hasProperty ("uiScale"));
}

TEST_F (PresetFiles, RefusedFilesChangeNothing)
{
    // Two files hold a complete cutoff element of 100, so applying values before the root tag and
    // the whole document have been checked would be visible.
    const std::pair<const char*, const char*> files[] = {
        { "NotXml", "this is not xml" },
        { "Empty", "" },
        { "WrongRoot", "<OTHER><PARAM id=\"f1_cutoff\" value=\"100\"/></OTHER>" },
        { "Broken", "<VINDREL><PARAM id=\"f1_cutoff\" value=\"100\"/>" },
    };
    for (const auto& [name, text] : files)
        writeFile (juce::String (name) + ".zantopreset", text);
    folder.getChildFile ("Dir.zantopreset").createDirectory();

    // Differs from both the 100 in the files and the default 1200, which exposes a partial load as
    // well as a reset done before the file was found to be unusable.
    setValue ("f1_cutoff", 444.0f);
    manager.currentPresetName = "Before";
    // Nothing is prepared again between the names, so each refusal has to leave the value and the
    // name ready for the next.
    for (const auto* name : { "NotXml", "Empty", "WrongRoot", "Broken", "Dir", "Missing", "" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (manager.loadPreset (name));
        EXPECT_NEAR (value ("f1_cutoff"), 444.0f, 0.01f);
        EXPECT_EQ (manager.currentPresetName, "Before");
    }
}

namespace
{
juce::String nested (const juce::String& tag, int levels)
{
    return juce::String::repeatedString ("<" + tag + ">", levels) + juce::String::repeatedString ("</" + tag + ">", levels);
}

// A file of exactly this many bytes that is a well-formed preset setting the cutoff to 100.
juce::String presetOfSize (size_t bytes)
{
    const juce::String head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VINDREL>\r\n"
                              "  <PARAM id=\"f1_cutoff\" value=\"100\"/>\r\n";
    const juce::String tail = "</VINDREL>\r\n";
    return head + juce::String::repeatedString (" ", (int) (bytes - (size_t) (head.length() + tail.length()))) + tail;
}

const juce::String entityBomb = [] {
    juce::String dtd = "<!ENTITY e0 \"boom\">";
    for (int i = 1; i < 10; ++i)
        dtd << "<!ENTITY e" << i << " \"" << juce::String::repeatedString ("&e" + juce::String (i - 1) + ";", 10) << "\">";
    return "<?xml version=\"1.0\"?><!DOCTYPE VINDREL [" + dtd + "]><VINDREL><PARAM id=\"f1_cutoff\" value=\"100\"/>"
           "<PARAM id=\"f1_reso\" value=\"&e9;\"/></VINDREL>";
}();

struct HostileFile
{
    const char* label;
    const char* name; // the preset's name; its file is the name with the extension
    std::function<bool (const juce::File&)> make;
};

bool writeText (const juce::File& file, const juce::String& text) { return file.replaceWithText (text, false, false, nullptr); }

const HostileFile hostileFiles[] = {
    { "100,000 nested elements", "Deep",
      [] (const juce::File& f) { return writeText (f, "<VINDREL>" + nested ("a", 100000) + "</VINDREL>"); } },
    { "100,000 nested under a PARAM", "DeepParam",
      [] (const juce::File& f)
      { return writeText (f, "<VINDREL><PARAM id=\"f1_cutoff\" value=\"100\">" + nested ("a", 100000) + "</PARAM></VINDREL>"); } },
    { "one level past the bound", "JustTooDeep",
      [] (const juce::File& f)
      { return writeText (f, "<VINDREL><PARAM id=\"f1_cutoff\" value=\"100\"/>" + nested ("a", maxXmlNestingDepth) + "</VINDREL>"); } },
    { "nesting in an unknown entity, which the parser reads as markup", "EntityMarkup",
      [] (const juce::File& f)
      { return writeText (f, "<VINDREL><PARAM id=\"f1_cutoff\" value=\"100\"/>&" + nested ("a", 100000) + ";</VINDREL>"); } },
    { "a FIFO", "fifo", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; } },
    { "a link to /dev/zero", "zero",
      [] (const juce::File& f) { return juce::File ("/dev/zero").createSymbolicLink (f, false); } },
    { "a link to a folder", "folderLink",
      [] (const juce::File& f) { return f.getParentDirectory().createSymbolicLink (f, false); } },
    { "one byte over the size bound", "Large",
      [] (const juce::File& f) { return writeText (f, presetOfSize (maxPresetFileSize + 1)); } },
    { "a document type with a SYSTEM entity", "System",
      [] (const juce::File& f)
      {
          return writeText (f, "<?xml version=\"1.0\"?><!DOCTYPE VINDREL SYSTEM \"/dev/zero\"><VINDREL>"
                               "<PARAM id=\"f1_cutoff\" value=\"&foo;\"/></VINDREL>");
      } },
    { "an entity bomb in an internal DTD", "Bomb", [] (const juce::File& f) { return writeText (f, entityBomb); } },
    { "a processing instruction and text inside the root, where the parser never returns", "Instruction",
      [] (const juce::File& f)
      {
          return writeText (f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VINDREL><PARAM id=\"f1_cutoff\" value=\"500.0\"/>"
                               "<?x?>y</VINDREL>");
      } },
};
} // namespace

// Preset files come from other users: whatever sits in the folder is refused, quickly and
// with nothing changed, unless it is a plain, small, shallow XML file.
TEST_F (PresetFiles, HostileFilesAreRefused)
{
    folder.createDirectory();
    setValue ("f1_cutoff", 444.0f);
    setValue ("f1_reso", 0.3f);
    manager.currentPresetName = "Before";
    const auto before = parameterValues (processor);

    for (const auto& c : hostileFiles)
    {
        SCOPED_TRACE (c.label);
        const auto file = inFolder (juce::String (c.name) + presetFileExtension);
        ASSERT_TRUE (c.make (file));
        ASSERT_TRUE (folderContents().contains (file.getFileName())) << "listed, so loading it reaches the file";

        EXPECT_FALSE (manager.loadPreset (c.name));
        EXPECT_EQ (parameterValues (processor), before);
        EXPECT_EQ (manager.currentPresetName, "Before");
    }
}

// The other side of the bounds: what the plug-in writes, and what a person may reasonably
// write by hand, loads.
TEST_F (PresetFiles, PlainFilesWithinTheBoundsLoad)
{
    setValue ("f1_cutoff", 100.0f);
    ASSERT_TRUE (manager.savePreset ("Saved"));

    const std::pair<const char*, std::function<bool (const juce::File&)>> files[] = {
        { "Linked", [this] (const juce::File& f) { return inFolder ("Saved.zantopreset").createSymbolicLink (f, false); } },
        { "AtTheBound", [] (const juce::File& f) { return writeText (f, presetOfSize (maxPresetFileSize)); } },
        { "Syntax", [] (const juce::File& f)
          {
              return writeText (f, juce::String (juce::CharPointer_UTF8 ("\xef\xbb\xbf"))
                                   + "<?xml version='1.0'?>\r\n<!-- <VINDREL> <!DOCTYPE x> -->\n<?editor <a><b>?>\n"
                                   "<VINDREL note=\"a &lt;b&gt; &amp; 'c' /> <d>\" other='\"&#60;&#x3e;'>\n"
                                   "  <!-- <PARAM id=\"f1_cutoff\" value=\"5000\"/> -->\n"
                                   "  <PARAM id = \"f1_cutoff\"\n    value=\"100\" />\n"
                                   "\t<PARAM id=\"osc_tune\" value=\"-12\" note=\"<![CDATA[ <a><b> &#169; &unknown;\"/>\n"
                                   "  <PARAM id=\"f2_cutoff\" value=\"3000\"></PARAM>\n"
                                   + nested ("x", maxXmlNestingDepth - 1) + "\n</VINDREL>\n");
          } },
    };

    for (const auto& [name, make] : files)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (make (inFolder (juce::String (name) + presetFileExtension)));
        setValue ("f1_cutoff", 444.0f);
        EXPECT_TRUE (manager.loadPreset (name));
        EXPECT_NEAR (value ("f1_cutoff"), 100.0f, 0.01f);
        EXPECT_EQ (manager.currentPresetName, name);
    }
}

// Each factory preset, saved as a user file, loads back; the values pass through text, and
// a file's values are snapped to their ranges' steps, which the factory table's are not.
TEST_F (PresetFiles, EveryFactoryPresetSavedLoadsBack)
{
    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        ASSERT_TRUE (manager.loadPreset (preset.name));
        const auto values = parameterValues (processor);
        const auto userName = "User " + preset.name;
        ASSERT_TRUE (manager.savePreset (userName));

        manager.resetToDefaults();
        ASSERT_TRUE (manager.loadPreset (userName));
        EXPECT_EQ (manager.currentPresetName, userName);
        const auto loaded = parameterValues (processor);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR (loaded[i], values[i], 1.0e-4f) << processor.getParameters()[(int) i]->getName (50);
    }
}
