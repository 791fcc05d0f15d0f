// Writes the files that the page's development view reads in a plain browser, and that the
// browser tests answer the page from: the settings record as the real processor builds it,
// and one snapshot per factory preset (its values, spectrum and filter curves). With
// "state FILE" it writes a plug-in state of known values instead, for end-to-end tests.
#include "Editor/NativeFunctions.h"
#include "Editor/SettingsRecord.h"
#include "Presets/FactoryPresets.h"
#include "Processor/VindrelProcessor.h"

#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

bool writeJson (const juce::File& file, const juce::var& value)
{
    return file.replaceWithText (juce::JSON::toString (value, false) + "\n", false, false, "\n");
}

// Noise in, a held note for the synth presets: something for the display to show.
void play (VindrelProcessor& processor, int blocks)
{
    juce::Random random (1234);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 45, 0.8f), 0);
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.25f);
        processor.processBlock (buffer, midi);
        midi.clear();
    }
}

juce::var snapshot (VindrelProcessor& processor, const FactoryPreset& preset)
{
    processor.getPresetManager().loadPreset (preset.name);
    processor.reset();
    play (processor, 40);

    auto* values = new juce::DynamicObject();
    for (const auto* parameter : processor.getParameters())
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            values->setProperty (ranged->getParameterID(), static_cast<double> (ranged->convertFrom0to1 (ranged->getValue())));

    auto* shot = new juce::DynamicObject();
    shot->setProperty ("preset", preset.name);
    shot->setProperty ("values", juce::var (values));
    shot->setProperty ("step", processor.getCurrentStep());
    shot->setProperty ("spectrum", floatsToVar (processor.getSpectrum()));
    shot->setProperty ("curve1", floatsToVar (processor.getFilterResponse (0)));
    shot->setProperty ("curve2", floatsToVar (processor.getFilterResponse (1)));
    return juce::var (shot);
}

int writeDevelopmentView (const juce::File& folder)
{
    VindrelProcessor processor;
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // The record the page receives, and the plain preset list the development view reads.
    auto settings = buildSettingsRecord (processor);
    const juce::var presetList = settings["presets"]["presets"];
    settings.getDynamicObject()->setProperty ("presets", presetList);
    if (! writeJson (folder.getChildFile ("params.json"), settings))
        return 1;

    for (const auto& preset : factoryPresets())
        if (! writeJson (folder.getChildFile ("_shot-" + preset.name + ".json"), snapshot (processor, preset)))
            return 1;

    std::cout << "wrote params.json and " << factoryPresets().size() << " snapshots to " << folder.getFullPathName() << "\n";
    return 0;
}

// A state whose values differ from the defaults wherever that is possible, and the
// normalised value of every parameter by its host-visible name.
int writeKnownState (const juce::File& file)
{
    VindrelProcessor processor;
    int index = 0;
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (0.15f + 0.7f * static_cast<float> ((index++ * 37) % 100) / 100.0f);

    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // What an instance that restores this state holds.
    VindrelProcessor restored;
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    auto* normalised = new juce::DynamicObject();
    for (const auto* parameter : restored.getParameters())
        normalised->setProperty (parameter->getName (64), static_cast<double> (parameter->getValue()));

    auto* out = new juce::DynamicObject();
    out->setProperty ("stateBase64", state.toBase64Encoding());
    out->setProperty ("normalised", juce::var (normalised));
    return writeJson (file, juce::var (out)) ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    if (argc == 3 && juce::String (argv[1]) == "state")
        return writeKnownState (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    if (argc == 2)
        return writeDevelopmentView (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    std::cerr << "usage: vindrel_dev_data WEBUI_FOLDER | vindrel_dev_data state FILE\n";
    return 2;
}
