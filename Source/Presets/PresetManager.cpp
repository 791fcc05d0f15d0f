#include "PresetManager.h"

#include "FactoryPresets.h"
#include "RegularFileRead.h"
#include "XmlTextGuard.h"
#include "../ParamSpec/SteppedValues.h"

#include <cmath>

namespace
{
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

// The settings attributes of the plug-in state; a preset file carries none of them.
const char* const settingsAttributes[] = { "uiScale", "updateCheck", "presetName" };

float readValue (const juce::ValueTree& element)
{
    return static_cast<float> (static_cast<double> (element.getProperty (valueProperty, 0.0)));
}

juce::File fileInFolder (const juce::File& folder, const juce::String& fileName)
{
    // Joined by hand rather than with getChildFile: that reads a leading "~" as a home
    // folder and would place the file somewhere else entirely.
    const juce::File file (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);

    if (file.getParentDirectory() != folder || file.getFileName() != fileName)
        return {};

    return file;
}

// Writes a temporary file beside the target, checks that all of it reached the disk and
// only then renames it over the target, so a failed save leaves the old file whole.
// XmlElement::writeTo (File) misses a short write (a full disk) and still replaces the
// target with the cut file; its temporary file also goes through getChildFile.
bool writeReplacing (const juce::XmlElement& xml, const juce::File& target)
{
    juce::MemoryOutputStream text;
    xml.writeTo (text, juce::XmlElement::TextFormat());

    const auto temp = fileInFolder (target.getParentDirectory(),
                                    ".save-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())
                                        + ".tmp");
    if (temp == juce::File())
        return false;

    bool ok = false;
    {
        juce::FileOutputStream out (temp);
        if (out.openedOk() && out.setPosition (0) && out.truncate().wasOk())
        {
            ok = out.write (text.getData(), text.getDataSize());
            out.flush();
            ok = ok && out.getStatus().wasOk();
        }
    }

    ok = ok && temp.getSize() == static_cast<juce::int64> (text.getDataSize()) && temp.replaceFileIn (target);

    if (! ok)
        temp.deleteFile();

    return ok;
}

// Strict UTF-8: well-formed sequences of their shortest form, no surrogates, nothing past
// U+10FFFF.
bool isValidUtf8 (const char* text)
{
    for (auto* p = reinterpret_cast<const unsigned char*> (text); *p != 0;)
    {
        const unsigned lead = *p++;
        if (lead < 0x80)
            continue;

        int extra;
        unsigned codePoint, smallest;
        if ((lead & 0xe0) == 0xc0)      { extra = 1; codePoint = lead & 0x1f; smallest = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { extra = 2; codePoint = lead & 0x0f; smallest = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { extra = 3; codePoint = lead & 0x07; smallest = 0x10000; }
        else                            return false;

        for (; extra > 0; --extra, ++p)
        {
            if ((*p & 0xc0) != 0x80) // also stops at the terminating zero
                return false;
            codePoint = (codePoint << 6) | (*p & 0x3f);
        }
        if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
    }
    return true;
}

// A file name that is not valid UTF-8 keeps its raw bytes, which text operations then misread
// (the name loses its last characters, not its extension), and it cannot cross to the page as
// JSON text: such files are left out of the list, and so cannot be loaded or deleted by name.
juce::Array<juce::File> userPresetFiles()
{
    auto files = presetsFolder().findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetFileExtension);
    files.removeIf ([] (const juce::File& file)
    {
        return ! isValidUtf8 (file.getFileName().toRawUTF8());
    });
    return files;
}

// The user preset file that the list shows under exactly this name. Rebuilding a file name
// from the text instead would turn "Bass #2" into "Bass 2": another preset altogether.
juce::File listedUserPresetFile (const juce::String& name)
{
    for (const auto& file : userPresetFiles())
        if (file.getFileNameWithoutExtension() == name)
            return file;

    return {};
}
} // namespace

juce::File appDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Ostwerk")
        .getChildFile ("Vindrel");
}

juce::File presetsFolder()
{
    return appDataFolder().getChildFile ("Presets");
}

juce::String sanitisePresetName (const juce::String& name)
{
    return juce::File::createLegalFileName (name.trim()).trim();
}

juce::File presetFile (const juce::String& name)
{
    return fileInFolder (presetsFolder(), sanitisePresetName (name) + presetFileExtension);
}

void dropNonFiniteValues (juce::ValueTree& tree)
{
    if (const auto* value = tree.getPropertyPointer (valueProperty))
        if (! std::isfinite (static_cast<float> (static_cast<double> (*value))))
            tree.removeProperty (valueProperty, nullptr);

    for (auto child : tree)
        dropNonFiniteValues (child);
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state)
    : apvts (state)
{
}

void PresetManager::resetToDefaults()
{
    for (auto* parameter : apvts.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());
}

bool PresetManager::loadPreset (const juce::String& name)
{
    if (const auto* preset = findFactoryPreset (name))
    {
        resetToDefaults();

        // The table's values are exact: normalised through the range alone, not snapped.
        for (const auto& [id, value] : preset->values)
            if (auto* parameter = apvts.getParameter (id))
                parameter->setValueNotifyingHost (parameter->getNormalisableRange().convertTo0to1 (value));

        snapSteppedValues (apvts.processor);
        currentPresetName = name;
        return true;
    }

    const auto file = listedUserPresetFile (name);
    if (file == juce::File())
        return false;

    // Preset files are shared between users: nothing reaches the parser that could make
    // it read without end, read other files, or recurse off the stack.
    const auto bytes = readRegularFile (file, maxPresetFileSize);
    if (! bytes.has_value())
        return false;

    // Decoded as the framework decodes a stream, so the check and the parser read the same text.
    const auto text = juce::String::createStringFromData (bytes->getData(), static_cast<int> (bytes->getSize()));
    if (! isXmlTextSafeToParse (text))
        return false;

    const auto xml = juce::parseXML (text);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return false;

    auto tree = juce::ValueTree::fromXml (*xml);
    dropNonFiniteValues (tree);

    resetToDefaults();

    for (const auto& child : tree)
        if (auto* parameter = apvts.getParameter (child.getProperty (idProperty).toString()))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (readValue (child)));

    snapSteppedValues (apvts.processor);
    currentPresetName = name;
    return true;
}

bool PresetManager::savePreset (const juce::String& name)
{
    const auto cleanName = sanitisePresetName (name);
    if (cleanName.isEmpty() || findFactoryPreset (cleanName) != nullptr)
        return false;

    const auto file = presetFile (cleanName);
    if (file == juce::File())
        return false;

    auto copy = apvts.copyState();
    for (const auto* attribute : settingsAttributes)
        copy.removeProperty (attribute, nullptr);

    const auto xml = copy.createXml();
    if (xml == nullptr)
        return false;

    presetsFolder().createDirectory();

    if (! writeReplacing (*xml, file))
        return false;

    currentPresetName = cleanName;
    return true;
}

bool PresetManager::deletePreset (const juce::String& name)
{
    if (findFactoryPreset (name) != nullptr)
        return false;

    const auto file = listedUserPresetFile (name);
    if (file == juce::File() || ! file.deleteFile())
        return false;

    if (name == currentPresetName)
        currentPresetName = "Init";

    return true;
}

juce::Array<PresetListEntry> PresetManager::listPresets() const
{
    juce::Array<PresetListEntry> list;

    for (const auto& preset : factoryPresets())
        list.add ({ preset.name, true, preset.category });

    juce::StringArray userNames;
    for (const auto& file : userPresetFiles())
        userNames.add (file.getFileNameWithoutExtension());

    userNames.sort (true);

    for (const auto& userName : userNames)
        list.add ({ userName, false, {} });

    return list;
}
