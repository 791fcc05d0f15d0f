// Real-time factor of the whole plug-in: seconds of audio processed per second of one
// core, at 48 kHz, stereo, blocks of 512. Writes the figures to the engine results file.
#include "Processor/VindrelProcessor.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <functional>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void set (VindrelProcessor& p, const char* id, const juce::String& text)
{
    auto* param = p.getParameterTree().getParameter (id);
    param->setValueNotifyingHost (param->getValueForText (text));
}

void heavyPatch (VindrelProcessor& p)
{
    set (p, "mode", "Synth");
    set (p, "osc_level", "80 %");
    set (p, "f1_type", "Phaser 12");
    set (p, "f1_reso", "80 %");
    set (p, "f1_fm", "+50 %");
    set (p, "f2_type", "Vocal Morph");
    set (p, "f2_reso", "80 %");
    set (p, "f2_fm", "+30 %");
    set (p, "routing", "Parallel");
    set (p, "dist_type", "Tube");
    set (p, "fx_type", "Cathedral");
    const char* sources[] = { "LFO 1", "LFO 2", "Step Seq", "Env Follower", "Oscillator", "Mod Wheel", "Velocity", "Note (Key)" };
    const char* dests[] = { "F1 Cutoff", "F2 Cutoff", "F1 Resonance", "Dist Drive", "FX Mix", "F2 Pan", "Output", "Osc Pitch" };
    for (int m = 0; m < 8; ++m)
    {
        set (p, ("mod" + juce::String (m + 1) + "_src").toRawUTF8(), sources[m]);
        set (p, ("mod" + juce::String (m + 1) + "_dst").toRawUTF8(), dests[m]);
        set (p, ("mod" + juce::String (m + 1) + "_amt").toRawUTF8(), "+10 %");
    }
}

double realTimeFactor (const std::function<void (VindrelProcessor&)>& patch, bool playNote)
{
    VindrelProcessor p;
    patch (p);
    p.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random rng (1);

    const int blocks = (int) (20.0 * sampleRate / blockSize); // 20 s of audio
    double seconds = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, (rng.nextFloat() * 2.0f - 1.0f) * 0.25f);
        midi.clear();
        if (playNote && b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
        const auto start = std::chrono::steady_clock::now();
        p.processBlock (buffer, midi);
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
    return blocks * blockSize / sampleRate / seconds;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const char* outPath = argc > 1 ? argv[1] : VINDREL_ENGINE_RESULTS;

    // A second argument runs one patch only ("default" or "heavy"), for profiling.
    const juce::String only = argc > 2 ? argv[2] : "";
    const double defaultPatch = only != "heavy" ? realTimeFactor ([] (VindrelProcessor&) {}, false) : 0.0;
    const double heavy = only != "default" ? realTimeFactor (heavyPatch, true) : 0.0;

    char text[512];
    std::snprintf (text, sizeof (text),
                   "Real-time factor (seconds of audio per second of one core), 48 kHz, stereo, blocks of 512\n"
                   "default patch: %.1fx (target 150x)\n"
                   "heavy patch:   %.1fx (target 40x): both filters on the costliest types with FM and resonance,\n"
                   "               distortion on, reverb Cathedral, 8 slots active, a note playing\n",
                   defaultPatch, heavy);
    std::fputs (text, stdout);
    if (auto* f = std::fopen (outPath, "w"))
    {
        std::fputs (text, f);
        std::fclose (f);
    }
    return 0;
}
