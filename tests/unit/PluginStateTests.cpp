// The plug-in state block and the A/B compare slots.
#include <gtest/gtest.h>

#include "Presets/XmlTextGuard.h"
#include "Processor/VindrelProcessor.h"

#include <cstring>
#include <memory>

namespace
{
// Lays out magic, a four-byte little-endian length, the text and, unless told otherwise, a closing
// zero byte. The length is whatever the caller claims and is never checked against the text, so a
// test can build a block whose header contradicts its content.
juce::MemoryBlock rawBlock (const char magic[4], int32_t length, const juce::String& text, bool zero = true)
{
    juce::MemoryBlock block;
    block.append (magic, 4);
    const auto le = juce::ByteOrder::swapIfBigEndian ((uint32_t) length);
    block.append (&le, 4);
    block.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (zero)
        block.append ("", 1);
    return block;
}

// A state block as the framework writes one, around any XML text.
juce::MemoryBlock stateBlock (const juce::String& xml)
{
    // The length counts the UTF-8 bytes of the text without the zero byte: "<VINDREL/>" gives a
    // length of 10 in a block of 4 + 4 + 10 + 1 = 19 bytes.
    return rawBlock ("VC2!", (int32_t) xml.getNumBytesAsUTF8(), xml);
}

void setState (VindrelProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

juce::MemoryBlock getState (VindrelProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Reads the settings and slots the way a save would write them, so tests can inspect what the
// processor has no getter for here. The 9 is the 8-byte header plus the closing zero byte. The
// result is null if the text doesn't parse.
std::unique_ptr<juce::XmlElement> stateXml (VindrelProcessor& p)
{
    const auto block = getState (p);
    return juce::parseXML (juce::String::fromUTF8 ((const char*) block.getData() + 8, (int) block.getSize() - 9));
}

// The value is in the parameter's real unit, not 0 to 1. The id must exist, because the pointer
// looked up for it is dereferenced unchecked.
float value (VindrelProcessor& p, const juce::String& id)
{
    return p.getParameterTree().getRawParameterValue (id)->load();
}

// Takes the real unit and converts it, since the notifying setter expects 0 to 1. Like value(), it
// needs an id that exists.
void setValue (VindrelProcessor& p, const juce::String& id, float v)
{
    auto* param = p.getParameterTree().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (v));
}

// Returns a reference to the live string, so it must not be kept once the processor is destroyed
// or replaced.
const juce::String& name (VindrelProcessor& p) { return p.getPresetManager().currentPresetName; }

// Each element sits inside the one before: nested (2) is "<a><a></a></a>". The depth of the result
// therefore equals the argument.
juce::String nested (int levels)
{
    return juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
}
} // namespace

// Pins the saved format byte for byte at its edges: header, length, terminator, attribute order
// and element count. A change that fails here also changes what hosts store in their projects.
TEST (PluginState, BytesOfAFreshProcessor)
{
    VindrelProcessor p;
    const auto block = getState (p);
    // Must stop the test on failure: the sizes below subtract 9 from an unsigned number, which
    // would wrap around for a shorter block.
    ASSERT_GT (block.getSize(), 9u);

    const auto* bytes = static_cast<const char*> (block.getData());
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    uint32_t length = 0;
    std::memcpy (&length, bytes + 4, 4);
    EXPECT_EQ (juce::ByteOrder::swapIfBigEndian (length), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 (bytes + 8, (int) length);
    // A zero byte inside the text would end the string early and make it shorter than the length
    // field says.
    EXPECT_EQ ((size_t) text.getNumBytesAsUTF8(), (size_t) length);
    EXPECT_EQ (text.indexOfAnyOf ("\r\n"), -1);
    // Compares the start of the text literally, so the order of the root's attributes and the
    // single space after the XML declaration are part of the expectation.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VINDREL uiScale=\"100\" "
                                  "updateCheck=\"1\" presetName=\"Init\" abSlot=\"0\"><PARAM id=\""))
        << text.substring (0, 160);

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // One PARAM element for each parameter. The same 93 recurs in later tests, also as a child
    // index, so adding or removing a parameter means changing all of them.
    EXPECT_EQ (xml->getNumChildElements(), 93) << "no slot element while only the current slot is stored";
    EXPECT_EQ (xml->getChildByName ("abSlot0"), nullptr);
    EXPECT_EQ (xml->getChildByName ("abSlot1"), nullptr);
    // The stored value is in Hz, not the normalised 0 to 1 value that a host sees.
    EXPECT_NEAR (xml->getChildByAttribute ("id", "f1_cutoff")->getDoubleAttribute ("value"), 1200.0, 0.001);
}

TEST (PluginState, OnlyTheStoredInactiveSlotIsWritten)
{
    VindrelProcessor p;
    p.storeAbSlot (0); // the current slot never appears as an element
    EXPECT_EQ (stateXml (p)->getNumChildElements(), 93);

    p.selectAbSlot (1); // A stored on leaving
    auto xml = stateXml (p);
    EXPECT_EQ (xml->getStringAttribute ("abSlot"), "1");
    ASSERT_NE (xml->getChildByName ("abSlot0"), nullptr);
    EXPECT_EQ (xml->getChildByName ("abSlot1"), nullptr);
    // The abSlot0 element is only a wrapper; its single child is a complete parameter tree with
    // the slot's preset name as an attribute.
    EXPECT_EQ (xml->getChildByName ("abSlot0")->getNumChildElements(), 1);
    const auto* slotTree = xml->getChildByName ("abSlot0")->getFirstChildElement();
    EXPECT_EQ (slotTree->getTagName(), "VINDREL");
    EXPECT_EQ (slotTree->getStringAttribute ("abPresetName"), "Init");
    EXPECT_EQ (slotTree->getNumChildElements(), 93);
    // Child indices start at 0, so index 93 is the element right after the 93 parameters. The
    // pointers are compared, which proves it is the same element.
    EXPECT_EQ (xml->getChildElement (93), xml->getChildByName ("abSlot0")) << "after the parameters";

    // Leaving B stores it in turn. A is current again, so its element disappears from the state
    // and B's takes its place.
    p.selectAbSlot (0);
    xml = stateXml (p);
    EXPECT_EQ (xml->getStringAttribute ("abSlot"), "0");
    EXPECT_EQ (xml->getChildByName ("abSlot0"), nullptr);
    EXPECT_NE (xml->getChildByName ("abSlot1"), nullptr);
}

// A restored root keeps its attributes in their places; missing ones are appended.
TEST (PluginState, AttributesAreUpdatedInPlace)
{
    VindrelProcessor p;
    // The three attributes stand in another order than a fresh processor writes, and one of them
    // is unknown to it, so a rewritten root would show up in the order checked below.
    setState (p, stateBlock ("<VINDREL abSlot=\"0\" extra=\"kept\" uiScale=\"120\"/>"));
    p.getPresetManager().currentPresetName = "A & <B>";
    const auto xml = stateXml (p);
    // Three restored attributes plus the two that were missing, updateCheck and presetName, which
    // follow at the end.
    ASSERT_EQ (xml->getNumAttributes(), 5);
    const char* order[] = { "abSlot", "extra", "uiScale", "updateCheck", "presetName" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (xml->getAttributeName (i), order[i]);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "A & <B>");
    EXPECT_EQ (xml->getIntAttribute ("uiScale"), 120);
}

namespace
{
// The label goes into the failure trace; the block is handed over exactly as built.
struct RejectCase
{
    const char* label;
    juce::MemoryBlock block;
};
} // namespace

// A rejected block changes nothing: not the parameters, settings, name or slots.
TEST (PluginState, RejectedBlocksChangeNothing)
{
    // Moves the settings, the name, both slots and the cutoff away from their defaults first, with
    // B current. A block that was applied even in part, or that reset something before being
    // refused, then leaves a visible difference.
    VindrelProcessor p;
    setState (p, stateBlock ("<VINDREL uiScale=\"150\" updateCheck=\"0\" presetName=\"Kept\"/>"));
    setValue (p, "f1_cutoff", 500.0f);
    p.selectAbSlot (1);
    setValue (p, "f1_cutoff", 700.0f);
    // The saved bytes cover the parameters, settings, preset name, current slot and stored slot A,
    // so one comparison checks them together.
    const auto before = getState (p);

    // Valid text whose values, 60 and 100, differ from the present 150 and 700. Cases that use it
    // must be refused for their header alone, since accepting it would change the state.
    const juce::String good = "<VINDREL uiScale=\"60\"><PARAM id=\"f1_cutoff\" value=\"100\"/></VINDREL>";
    auto shortBlock = stateBlock (good);
    // Cuts the block down to its header, leaving no text at all.
    shortBlock.setSize (8);
    // In the slot case, the root, abSlot1 and the inner VINDREL add three levels to the
    // maxXmlNestingDepth - 2 nested ones, which makes one level more than the bound. The length of
    // the plain text may be taken in characters because it is pure ASCII.
    const RejectCase cases[] = {
        { "empty", {} },
        { "eight bytes", shortBlock },
        { "wrong magic", rawBlock ("VC3!", (int32_t) good.length(), good) },
        { "zero length", rawBlock ("VC2!", 0, good) },
        { "negative length", rawBlock ("VC2!", -1, good) },
        { "not XML", stateBlock ("this is not xml") },
        { "broken XML", stateBlock ("<VINDREL uiScale=\"60\"><PARAM") },
        { "another root", stateBlock ("<OTHER uiScale=\"60\"><PARAM id=\"f1_cutoff\" value=\"100\"/></OTHER>") },
        { "a longer root", stateBlock ("<VINDRELX uiScale=\"60\"/>") },
        // A host's project file is outside input: the parser's recursion and its entities.
        { "100,000 nested elements", stateBlock ("<VINDREL uiScale=\"60\">" + nested (100000) + "</VINDREL>") },
        { "nesting past the bound in a slot",
          stateBlock ("<VINDREL uiScale=\"60\"><abSlot1><VINDREL>" + nested (maxXmlNestingDepth - 2) + "</VINDREL></abSlot1></VINDREL>") },
        { "a document type with an entity",
          stateBlock ("<?xml version=\"1.0\"?><!DOCTYPE VINDREL [<!ENTITY v \"100\">]>"
                      "<VINDREL uiScale=\"60\"><PARAM id=\"f1_cutoff\" value=\"&v;\"/></VINDREL>") },
        { "a document type naming a file",
          stateBlock ("<!DOCTYPE VINDREL SYSTEM \"/dev/zero\"><VINDREL uiScale=\"60\"><PARAM id=\"f1_cutoff\" value=\"&v;\"/></VINDREL>") },
        { "a processing instruction and text inside the root, where the parser never returns",
          stateBlock ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><VINDREL uiScale=\"60\"><PARAM id=\"f1_cutoff\" value=\"500.0\"/>"
                      "<?x?>y</VINDREL>") },
    };

    // The cases share one processor, so a block that slipped through would also make the following
    // cases fail; the first label reported is the one to look at.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        setState (p, c.block);
        EXPECT_EQ (getState (p), before);
        // An accepted state makes slot A current, so still being on B shows that no restore took
        // place.
        EXPECT_EQ (p.getCurrentAbSlot(), 1);
    }
    // A host may also pass no data at all; this must be refused like the empty block.
    p.setStateInformation (nullptr, 0);
    EXPECT_EQ (getState (p), before);
}

TEST (PluginState, LengthFieldBoundsTheText)
{
    // The root is in lower case here and still loads, so its name is matched without regard to
    // case.
    const juce::String xml = "<vindrel uiScale=\"80\"><PARAM id=\"f1_cutoff\" value=\"500\"/></vindrel>";

    // Longer than the data: the text ends with the data.
    VindrelProcessor a;
    // Claims 100000 bytes and leaves out the zero byte, so only the size of the block can tell the
    // reader where to stop.
    setState (a, rawBlock ("VC2!", 100000, xml, false));
    EXPECT_NEAR (value (a, "f1_cutoff"), 500.0f, 0.01f);
    EXPECT_EQ (stateXml (a)->getIntAttribute ("uiScale"), 80);

    // A wrapper's own bytes after the zero byte are ignored.
    VindrelProcessor b;
    auto block = stateBlock (xml);
    // The 26 bytes are the appended text without its terminator. Its "<X/>" would be a second root
    // element if it were read as part of the XML.
    block.append ("trailing wrapper data <X/>", 26);
    setState (b, block);
    EXPECT_NEAR (value (b, "f1_cutoff"), 500.0f, 0.01f);
    EXPECT_EQ (stateXml (b)->getIntAttribute ("uiScale"), 80);
}

namespace
{
// The attributes as written into the root, and the settings expected to be saved afterwards.
struct AttributeCase
{
    const char* attributes;
    int uiScale;
    bool updateCheck;
};

// uiScale is read as a whole number and held within 50 to 200: 150.7 becomes 150, 500 becomes 200,
// and text that is no number ends at 50. For updateCheck, a non-zero number, "true" and "yes" mean
// on; the other texts here mean off.
const AttributeCase attributeCases[] = {
    { "uiScale=\"30\" updateCheck=\"0\"", 50, false },
    { "uiScale=\"500\" updateCheck=\"1\"", 200, true },
    { "uiScale=\"abc\" updateCheck=\"yes\"", 50, true },
    { "uiScale=\"120\" updateCheck=\"true\"", 120, true },
    { "uiScale=\"150.7\" updateCheck=\"2\"", 150, true },
    { "uiScale=\"nan\" updateCheck=\"no\"", 50, false },
    { "uiScale=\"-inf\" updateCheck=\"false\"", 50, false },
    { "uiScale=\"200\" updateCheck=\"abc\"", 200, false },
};
} // namespace

TEST (PluginState, SettingsAttributesAreClamped)
{
    for (const auto& c : attributeCases)
    {
        SCOPED_TRACE (c.attributes);
        // A new processor for each case, because a setting left over from the previous one could
        // hide an attribute that was not read.
        VindrelProcessor p;
        setState (p, stateBlock (juce::String ("<VINDREL ") + c.attributes + "/>"));
        const auto xml = stateXml (p);
        EXPECT_EQ (xml->getIntAttribute ("uiScale"), c.uiScale);
        // Whatever spelling was read, the state is written back with "1" or "0".
        EXPECT_EQ (xml->getStringAttribute ("updateCheck"), c.updateCheck ? "1" : "0");
    }
}

// Settings and the preset name differ from parameters here: a block without them leaves the
// present ones, whereas a parameter without an element returns to its default.
TEST (PluginState, AbsentSettingsAreLeftAsTheyWere)
{
    VindrelProcessor p;
    setState (p, stateBlock ("<VINDREL uiScale=\"130\" updateCheck=\"0\" presetName=\"Kept\"/>"));
    setState (p, stateBlock ("<VINDREL/>"));
    const auto xml = stateXml (p);
    EXPECT_EQ (xml->getIntAttribute ("uiScale"), 130);
    EXPECT_EQ (xml->getStringAttribute ("updateCheck"), "0");
    EXPECT_EQ (name (p), "Kept");
}

namespace
{
// One saved abSlot attribute and which of the two slot elements must end up in B.
struct SavedSlotCase
{
    const char* attribute; // the "abSlot" attribute, or nullptr
    bool readAsB;          // written with B current
};

// The attribute is read as a whole number and clamped to 0 or 1: "7" counts as B, "-3" and "abc"
// as A, and so does a missing attribute.
const SavedSlotCase savedSlotCases[] = {
    { nullptr, false }, { "0", false }, { "1", true }, { "7", true }, { "-3", false }, { "abc", false },
};
} // namespace

// Two slot elements in the block: the one for the slot that was current is ignored.
TEST (PluginState, SavedSlotDecidesWhichElementBecomesB)
{
    for (const auto& c : savedSlotCases)
    {
        SCOPED_TRACE (c.attribute == nullptr ? "absent" : c.attribute);
        // For a null pointer the attribute is left out altogether, which is not the same input as
        // an empty one.
        const juce::String slotAttr = c.attribute == nullptr ? juce::String() : " abSlot=\"" + juce::String (c.attribute) + "\"";
        VindrelProcessor p;
        setState (p, stateBlock ("<VINDREL presetName=\"Live\"" + slotAttr + ">"
                                 "<PARAM id=\"f1_cutoff\" value=\"900\"/>"
                                 "<abSlot0><VINDREL abPresetName=\"Zero\"><PARAM id=\"f1_cutoff\" value=\"500\"/></VINDREL></abSlot0>"
                                 "<abSlot1><VINDREL abPresetName=\"One\"><PARAM id=\"f1_cutoff\" value=\"700\"/></VINDREL></abSlot1>"
                                 "</VINDREL>"));
        // Whichever slot was current when saving, the live settings come back as A, and the other
        // slot's element becomes B.
        EXPECT_EQ (p.getCurrentAbSlot(), 0);
        EXPECT_NEAR (value (p, "f1_cutoff"), 900.0f, 0.01f);
        EXPECT_EQ (name (p), "Live");
        // With the two slot elements left in, the tree would have 95 children, and they would be
        // written again with the next save.
        EXPECT_EQ (p.getParameterTree().state.getNumChildren(), 93) << "slot elements stay out of the live tree";

        p.selectAbSlot (1);
        // Saved with B current, the live 900 was B's, so abSlot0 with 500 is the other slot.
        // Otherwise abSlot1 with 700 is.
        EXPECT_NEAR (value (p, "f1_cutoff"), c.readAsB ? 500.0f : 700.0f, 0.01f);
        EXPECT_EQ (name (p), c.readAsB ? "Zero" : "One");

        p.selectAbSlot (0);
        EXPECT_NEAR (value (p, "f1_cutoff"), 900.0f, 0.01f);
        EXPECT_EQ (name (p), "Live");
    }
}

namespace
{
// The first seven act on the processor; those beginning with "expect" only check it.
enum class Op { set, name, select, store, recall, roundTrip, loadPreset, expectValue, expectName, expectSlot, expectBStored };

// The operation decides what the fields mean: text is a parameter id, a preset name or unused, and
// number is a parameter value, a slot index (0 for A, 1 for B) or a yes/no flag.
struct Step
{
    Op op;
    const char* text = "";
    float number = 0.0f;
};

struct Scenario
{
    const char* label;
    std::vector<Step> steps;
};

// Every scenario starts on a new processor with A current, the name "Init", f1_cutoff at 1200 and
// fx_type at 0; several expectations rely on these defaults. In the swap scenario, A holds 500 and
// the current B 800; after the round trip 800 is live in A and 500 waits in B.
const Scenario scenarios[] = {
    { "the first switch copies the present settings",
      { { Op::set, "f1_cutoff", 500 }, { Op::select, "", 1 }, { Op::expectSlot, "", 1 },
        { Op::expectValue, "f1_cutoff", 500 }, { Op::set, "f1_cutoff", 800 }, { Op::select, "", 0 },
        { Op::expectValue, "f1_cutoff", 500 }, { Op::select, "", 1 }, { Op::expectValue, "f1_cutoff", 800 } } },
    { "selecting the current slot again recalls nothing",
      { { Op::select, "", 1 }, { Op::set, "f1_cutoff", 800 }, { Op::select, "", 1 },
        { Op::expectValue, "f1_cutoff", 800 }, { Op::select, "", 0 }, { Op::expectValue, "f1_cutoff", 1200 } } },
    { "slot indices are clamped",
      { { Op::select, "", 5 }, { Op::expectSlot, "", 1 }, { Op::set, "fx_type", 4 }, { Op::select, "", -2 },
        { Op::expectSlot, "", 0 }, { Op::expectValue, "fx_type", 0 } } },
    { "preset names travel with the slots",
      { { Op::name, "Alpha" }, { Op::select, "", 1 }, { Op::name, "Beta" }, { Op::select, "", 0 },
        { Op::expectName, "Alpha" }, { Op::select, "", 1 }, { Op::expectName, "Beta" } } },
    { "an empty slot name keeps the current name",
      { { Op::name, "Alpha" }, { Op::select, "", 1 }, { Op::name, "" }, { Op::select, "", 0 },
        { Op::expectName, "Alpha" }, { Op::name, "Gamma" }, { Op::select, "", 1 }, { Op::expectName, "Gamma" } } },
    { "preset loads change only the live tree",
      { { Op::select, "", 1 }, { Op::loadPreset, "Warm Ladder" }, { Op::select, "", 0 },
        { Op::expectValue, "f1_cutoff", 1200 }, { Op::expectName, "Init" }, { Op::select, "", 1 },
        { Op::expectValue, "f1_cutoff", 900 }, { Op::expectName, "Warm Ladder" } } },
    { "recalling an empty slot stores it",
      { { Op::set, "f1_cutoff", 600 }, { Op::recall, "", 1 }, { Op::expectValue, "f1_cutoff", 600 },
        { Op::expectBStored, "", 1 }, { Op::set, "f1_cutoff", 300 }, { Op::recall, "", 1 },
        { Op::expectValue, "f1_cutoff", 600 } } },
    { "a state saved with B current comes back with the letters swapped",
      { { Op::set, "f1_cutoff", 500 }, { Op::name, "First" }, { Op::select, "", 1 }, { Op::set, "f1_cutoff", 800 },
        { Op::name, "Second" }, { Op::roundTrip }, { Op::expectSlot, "", 0 }, { Op::expectValue, "f1_cutoff", 800 },
        { Op::expectName, "Second" }, { Op::select, "", 1 }, { Op::expectValue, "f1_cutoff", 500 },
        { Op::expectName, "First" }, { Op::select, "", 0 }, { Op::expectValue, "f1_cutoff", 800 },
        { Op::expectName, "Second" } } },
    { "a state saved with A current keeps B",
      { { Op::select, "", 1 }, { Op::set, "f1_cutoff", 800 }, { Op::name, "Bee" }, { Op::select, "", 0 },
        { Op::roundTrip }, { Op::expectSlot, "", 0 }, { Op::expectValue, "f1_cutoff", 1200 },
        { Op::expectName, "Init" }, { Op::expectBStored, "", 1 }, { Op::select, "", 1 },
        { Op::expectValue, "f1_cutoff", 800 }, { Op::expectName, "Bee" } } },
    { "a state with only the current slot stored leaves B empty",
      { { Op::set, "f1_cutoff", 500 }, { Op::store, "", 0 }, { Op::roundTrip }, { Op::expectBStored, "", 0 },
        { Op::select, "", 1 }, { Op::expectValue, "f1_cutoff", 500 } } },
    { "two round trips with B current swap twice",
      { { Op::set, "f1_cutoff", 500 }, { Op::select, "", 1 }, { Op::set, "f1_cutoff", 800 }, { Op::roundTrip },
        { Op::select, "", 1 }, { Op::roundTrip }, { Op::expectValue, "f1_cutoff", 500 }, { Op::select, "", 1 },
        { Op::expectValue, "f1_cutoff", 800 } } },
};
} // namespace

TEST (AbSlots, Scenarios)
{
    for (const auto& scenario : scenarios)
    {
        SCOPED_TRACE (scenario.label);
        // Held by pointer because a round trip replaces the processor in the middle of a scenario.
        auto p = std::make_unique<VindrelProcessor>();
        int stepIndex = 0;
        for (const auto& s : scenario.steps)
        {
            // Steps are numbered from 0 in the failure trace.
            SCOPED_TRACE ("step " + std::to_string (stepIndex++));
            switch (s.op)
            {
                case Op::set: setValue (*p, s.text, s.number); break;
                case Op::name: p->getPresetManager().currentPresetName = s.text; break;
                case Op::select: p->selectAbSlot ((int) s.number); break;
                case Op::store: p->storeAbSlot ((int) s.number); break;
                case Op::recall: p->recallAbSlot ((int) s.number); break;
                // A preset that can't be loaded ends the whole test, including the scenarios still
                // to come, since later steps would check the wrong values.
                case Op::loadPreset: ASSERT_TRUE (p->getPresetManager().loadPreset (s.text)); break;
                case Op::roundTrip:
                {
                    // The bytes must be taken before the assignment below, which destroys the
                    // processor they come from.
                    const auto block = getState (*p);
                    p = std::make_unique<VindrelProcessor>();
                    setState (*p, block);
                    break;
                }
                // The tolerance grows with the expected value, to allow for the conversion to 0 to
                // 1 and back: 0.012 at 1200. For an expected 0 it is 0, so the match must be
                // exact.
                case Op::expectValue: EXPECT_NEAR (value (*p, s.text), s.number, s.number * 1.0e-5f); break;
                case Op::expectName: EXPECT_EQ (name (*p), s.text); break;
                case Op::expectSlot: EXPECT_EQ (p->getCurrentAbSlot(), (int) s.number); break;
                case Op::expectBStored:
                {
                    const auto xml = stateXml (*p);
                    // The current slot is never written as an element, so B counts as stored while
                    // it is current; otherwise its element has to be present.
                    const bool stored = p->getCurrentAbSlot() == 1 || xml->getChildByName ("abSlot1") != nullptr;
                    EXPECT_EQ (stored, s.number > 0.5f);
                    break;
                }
            }
        }
    }
}

// Slot B as a crafted state brings it in, recalled over the live values.
TEST (AbSlots, RecallAppliesOnlyTheSlotsElements)
{
    VindrelProcessor p;
    // Loading succeeds although the slot holds an unknown id, missing values and numbers out of
    // range; these are dealt with only when the slot is recalled.
    setState (p, stateBlock ("<VINDREL>"
                             "<abSlot1><VINDREL abPresetName=\"\" uiScale=\"190\">"
                             "<PARAM id=\"nonsense\" value=\"3\"/>"
                             "<PARAM id=\"env_gain\"/>"
                             "<PARAM id=\"f1_cutoff\"/>"
                             "<PARAM id=\"f2_cutoff\" value=\"nan\"/>"
                             "<PARAM id=\"fx_time\" value=\"inf\"/>"
                             "<PARAM id=\"f1_reso\" value=\"7\"/>"
                             "<PARAM id=\"routing\" value=\"1.6\"/>"
                             "</VINDREL></abSlot1></VINDREL>"));
    // Set after the load and absent from the slot, so it shows whether the recall touches
    // parameters that the slot doesn't mention.
    setValue (p, "seq_len", 5.0f);
    p.getPresetManager().currentPresetName = "Live";

    p.selectAbSlot (1);
    // A recall doesn't fall back on defaults as a restored state does: env_gain without a value
    // becomes 0 here, but 12 in the restore test below.
    EXPECT_EQ (value (p, "env_gain"), 0.0f) << "no value reads 0";
    EXPECT_EQ (value (p, "f1_cutoff"), 20.0f) << "0 Hz is clamped into the range";
    // Not the default of 3000: an absent value reads 0, which the range then lifts to its lower
    // end.
    EXPECT_EQ (value (p, "f2_cutoff"), 20.0f) << "nan counts as absent";
    EXPECT_EQ (value (p, "fx_time"), 1.0f) << "inf counts as absent";
    EXPECT_EQ (value (p, "f1_reso"), 1.0f);
    // A choice takes whole steps, so 1.6 goes to the nearest one, 2.
    EXPECT_EQ (value (p, "routing"), 2.0f);
    EXPECT_EQ (value (p, "seq_len"), 5.0f) << "what the slot lacks keeps its value";
    EXPECT_EQ (name (p), "Live") << "an empty slot name keeps the current name";
    EXPECT_EQ (stateXml (p)->getIntAttribute ("uiScale"), 100) << "slot attributes are not applied";
}

TEST (PluginState, MissingAndNonFiniteValuesTakeTheirDefaults)
{
    VindrelProcessor p;
    // Moves the parameters off their defaults first; otherwise a restore that skipped them would
    // pass unnoticed.
    setValue (p, "f1_cutoff", 500.0f);
    setValue (p, "f2_cutoff", 500.0f);
    setValue (p, "env_gain", 30.0f);
    setValue (p, "mix", 0.3f);
    setState (p, stateBlock ("<VINDREL>"
                             "<PARAM id=\"f2_cutoff\" value=\"nan\"/>"
                             "<PARAM id=\"env_gain\" value=\"-inf\"/>"
                             "<PARAM id=\"mix\"/>"
                             "<PARAM id=\"f1_reso\" value=\"0.7\"/>"
                             "</VINDREL>"));
    EXPECT_NEAR (value (p, "f1_cutoff"), 1200.0f, 0.01f) << "no element";
    EXPECT_NEAR (value (p, "f2_cutoff"), 3000.0f, 0.01f);
    EXPECT_EQ (value (p, "env_gain"), 12.0f);
    EXPECT_EQ (value (p, "mix"), 1.0f) << "no value";
    EXPECT_FLOAT_EQ (value (p, "f1_reso"), 0.7f);

    // What the host sees, and what the next state holds, is finite.
    for (auto* param : p.getParameters())
        EXPECT_TRUE (std::isfinite (param->getValue())) << param->getName (50);
    const auto xml = stateXml (p);
    // The block held only four elements, yet the next save is complete again.
    EXPECT_EQ (xml->getNumChildElements(), 93) << "missing elements are appended";
    EXPECT_NEAR (xml->getChildByAttribute ("id", "f2_cutoff")->getDoubleAttribute ("value"), 3000.0, 0.01);
    for (const auto* child : xml->getChildIterator())
        EXPECT_TRUE (child->hasAttribute ("value")) << child->getStringAttribute ("id");
}

TEST (PluginState, RestoreMakesAStoredSlotA)
{
    VindrelProcessor p;
    // The block says B was current but carries neither parameters nor slot elements, so A gets the
    // defaults and B stays empty.
    setState (p, stateBlock ("<VINDREL presetName=\"Restored\" abSlot=\"1\"/>"));
    EXPECT_EQ (p.getCurrentAbSlot(), 0);
    EXPECT_EQ (name (p), "Restored");
    p.selectAbSlot (1); // B is empty: the present settings are copied
    setValue (p, "f1_cutoff", 300.0f);
    p.selectAbSlot (0);
    // The 300 was set in B only; going back must bring A's own value, which the restore had filled
    // in from the default.
    EXPECT_NEAR (value (p, "f1_cutoff"), 1200.0f, 0.01f) << "slot A holds a value for every parameter";
    EXPECT_FLOAT_EQ (value (p, "f1_reso"), 0.3f);
    EXPECT_EQ (name (p), "Restored") << "slot A carries the restored name";
}

// What the plug-in writes passes the check before the parser, whatever the names hold:
// escapes, markup characters, text beyond ASCII, control characters.
TEST (PluginState, WrittenStatesLoadWhateverTheNames)
{
    // The characters beyond ASCII are spelt out as UTF-8 bytes, and the string is told so, which
    // keeps the name independent of the source file's encoding.
    const auto presetName = juce::String (juce::CharPointer_UTF8 ("A & <B> \"q\" 'a' \xc3\xa9 \xe6\x97\xa5 \x01\t]]> -->"));

    VindrelProcessor a;
    setValue (a, "f1_cutoff", 500.0f);
    a.getPresetManager().currentPresetName = presetName;
    a.selectAbSlot (1); // slot A stored under the name, nested in the state
    setValue (a, "f1_cutoff", 700.0f);
    const auto saved = getState (a);

    VindrelProcessor b;
    setState (b, saved);
    EXPECT_EQ (name (b), name (a));
    EXPECT_NEAR (value (b, "f1_cutoff"), 700.0f, 0.01f);
    const auto xml = stateXml (b);
    ASSERT_NE (xml->getChildByName ("abSlot1"), nullptr);
    // Stored as A but found under abSlot1: the state was saved with B current, so loading it
    // swapped the letters.
    EXPECT_EQ (xml->getChildByName ("abSlot1")->getFirstChildElement()->getStringAttribute ("abPresetName"), presetName);

    // Restored again, the state comes back the same.
    VindrelProcessor c;
    // Compared with the second save rather than the first, which was made with B current and so
    // names its slots the other way round.
    setState (c, getState (b));
    EXPECT_EQ (getState (c), getState (b));
}
