#include "VindrelProcessor.h"

#include "../ParamSpec/SteppedValues.h"
#include "../Presets/XmlTextGuard.h"

namespace
{
const juce::Identifier uiScaleAttribute { "uiScale" };
const juce::Identifier updateCheckAttribute { "updateCheck" };
const juce::Identifier presetNameAttribute { "presetName" };
const juce::Identifier abSlotAttribute { "abSlot" };

juce::String slotElementName (int slot)
{
    return "abSlot" + juce::String (slot);
}

// The text of a state block, read as getXmlFromBinary reads it: after the magic and the
// length field, bounded by both the length and the data. Empty for a block it would refuse.
juce::String stateText (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"

    if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (length <= 0)
        return {};

    return juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, length));
}

bool isEmptySlot (const juce::ValueTree& slot)
{
    return ! slot.isValid() || slot.getNumChildren() == 0;
}
} // namespace

void VindrelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    state.setProperty (uiScaleAttribute, uiScalePercent.load(), nullptr);
    state.setProperty (updateCheckAttribute, updateCheckEnabled.load(), nullptr);
    state.setProperty (presetNameAttribute, presetManager.currentPresetName, nullptr);
    state.setProperty (abSlotAttribute, currentAbSlot, nullptr);

    // The current slot is the live tree itself; only the other one travels as a copy.
    for (int k = 0; k < 2; ++k)
    {
        if (k == currentAbSlot || isEmptySlot (abSlots[k]))
            continue;

        juce::ValueTree holder (slotElementName (k));
        holder.appendChild (abSlots[k].createCopy(), nullptr);
        state.appendChild (holder, nullptr);
    }

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VindrelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A host's project file is outside input too: the text is checked before the parser
    // sees it, and a refused one is ignored like any block that can't be read.
    const auto text = stateText (data, sizeInBytes);
    if (! isXmlTextSafeToParse (text))
        return;

    const auto xml = juce::parseXML (text);

    // Compared without hasTagName, which asserts on a tag that differs only in case.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    auto readTree = juce::ValueTree::fromXml (*xml);
    dropNonFiniteValues (readTree);

    auto incoming = readTree.createCopy();
    for (int i = incoming.getNumChildren(); --i >= 0;)
        if (incoming.getChild (i).getType().toString().startsWith ("abSlot"))
            incoming.removeChild (i, nullptr);

    apvts.replaceState (incoming);

    // The framework appends an element for each parameter the state lacked, but leaves
    // out its "value" when the parameter already stood at that value; a slot or preset
    // copied from the tree would then read 0 for it.
    for (auto child : apvts.state)
        if (! child.hasProperty ("value"))
            if (auto* raw = apvts.getRawParameterValue (child.getProperty ("id").toString()))
                child.setProperty ("value", raw->load(), nullptr);

    // The tree writes only the values that change.
    snapSteppedValues (*this);

    if (readTree.hasProperty (uiScaleAttribute))
        uiScalePercent = juce::jlimit (50, 200, static_cast<int> (readTree[uiScaleAttribute]));

    if (readTree.hasProperty (updateCheckAttribute))
        updateCheckEnabled = static_cast<bool> (readTree[updateCheckAttribute]);

    if (readTree.hasProperty (presetNameAttribute))
        presetManager.currentPresetName = readTree[presetNameAttribute].toString();

    const int savedSlot = readTree.hasProperty (abSlotAttribute)
                              ? juce::jlimit (0, 1, static_cast<int> (readTree[abSlotAttribute]))
                              : 0;

    for (int k = 0; k < 2; ++k)
    {
        abSlots[k] = {};
        const auto holder = readTree.getChildWithName (slotElementName (k));
        if (holder.isValid() && holder.getNumChildren() > 0)
            abSlots[k] = holder.getChild (0).createCopy();
    }

    // Whatever was active when saved comes back as slot A.
    if (savedSlot == 1)
        std::swap (abSlots[0], abSlots[1]);

    currentAbSlot = 0;
    storeAbSlot (0);
}
