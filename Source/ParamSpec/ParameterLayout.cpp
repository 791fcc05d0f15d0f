/*
 * Declares every parameter of the plug-in, with its ID, name, range, default and text conversion.
 * Small helpers wrap the JUCE parameter classes, and createParameterLayout adds the parameters in
 * a fixed order, which is also the order in which the processor lists them and the page's table
 * describes them. Host sessions and the unit rules in unitForParameterID refer to parameters by
 * ID, so an ID should be treated as permanent once in use.
 */
#include "ParameterLayout.h"

#include "../Params/ParamIDs.h"
#include "ChoiceLists.h"

using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

// The default is given in the units of the range, not as a 0 to 1 proportion. The 1 beside the ID,
// here and in the other helpers, is JUCE's version hint for the parameter. The text pair supplies
// both directions, so that typed text can be turned back into a value.
void addFloatParam (Layout& layout, const juce::String& id, const juce::String& name,
                    juce::NormalisableRange<float> range, float defaultValue, const ValueTextPair& text)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, range, defaultValue,
        juce::AudioParameterFloatAttributes {}
            .withStringFromValueFunction (text.toText)
            .withValueFromStringFunction (text.fromText)));
}

// defaultIndex counts from 0 and must lie within choices.
void addChoiceParam (Layout& layout, const juce::String& id, const juce::String& name,
                     const juce::StringArray& choices, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, defaultIndex));
}

// Every switch added through this helper starts off.
void addBoolParam (Layout& layout, const juce::String& id, const juce::String& name)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, false));
}

namespace
{
// A step of 0 leaves the range continuous; 0.01 snaps values to hundredths.
juce::NormalisableRange<float> linear (float start, float end, float step = 0.0f)
{
    return { start, end, step };
}

// Skews the range so that the middle of the control's travel gives centre, which must lie strictly
// between start and end. For 20 to 20000 with centre 640 the skew is ln 0.5 / ln (620 / 19980),
// about 0.2, and a proportion of 0.5 maps back to 640.
juce::NormalisableRange<float> centred (float start, float end, float centre)
{
    juce::NormalisableRange<float> range { start, end, 0.0f, 1.0f };
    range.setSkewForCentre (centre);
    return range;
}
} // namespace

// isSynth changes just two defaults, the mode and the oscillator level. IDs, ranges and order are
// the same in both builds.
Layout createParameterLayout (bool isSynth)
{
    Layout layout;

    addChoiceParam (layout, "mode", "Mode", engineModeNames(), isSynth ? 1 : 0);
    addChoiceParam (layout, "routing", "Routing", routingNames(), 0);
    addFloatParam (layout, "inGain", "Input", linear (-24.0f, 24.0f, 0.01f), 0.0f, decibelsText());
    addFloatParam (layout, "outGain", "Output", linear (-24.0f, 24.0f, 0.01f), 0.0f, decibelsText());
    addFloatParam (layout, "mix", "Master Mix", linear (0.0f, 1.0f), 1.0f, percentText());

    // The index in the IDs counts from 0 and the displayed name from 1. The two filters share
    // their ranges and differ only in default type and cutoff: the first starts as type 21, Moog
    // LP 24dB, at 1200 Hz, the second on Bypass at 3000 Hz.
    for (int n = 0; n < 2; ++n)
    {
        const auto prefix = "Filter " + juce::String (n + 1) + " ";
        addChoiceParam (layout, filterParamID (n, "type"), prefix + "Type", filterTypeNames(), n == 0 ? 21 : 0);
        addFloatParam (layout, filterParamID (n, "cutoff"), prefix + "Cutoff", centred (20.0f, 20000.0f, 640.0f),
                       n == 0 ? 1200.0f : 3000.0f, frequencyText());
        addFloatParam (layout, filterParamID (n, "reso"), prefix + "Resonance", linear (0.0f, 1.0f), 0.3f, percentText());
        addFloatParam (layout, filterParamID (n, "drive"), prefix + "Drive", linear (0.0f, 36.0f, 0.01f), 0.0f, decibelsText());
        addFloatParam (layout, filterParamID (n, "mix"), prefix + "Mix", linear (0.0f, 1.0f), 1.0f, percentText());
        // The range is lopsided, so 0 dB sits at 36 / 48 = 0.75 of the travel, not in the middle.
        addFloatParam (layout, filterParamID (n, "level"), prefix + "Level", linear (-36.0f, 12.0f, 0.01f), 0.0f, decibelsText());
        addFloatParam (layout, filterParamID (n, "pan"), prefix + "Pan", linear (-1.0f, 1.0f), 0.0f, signedPercentText());
        addFloatParam (layout, filterParamID (n, "fm"), prefix + "FM", linear (-1.0f, 1.0f), 0.0f, signedPercentText());
    }

    addChoiceParam (layout, "osc_type", "Osc Type", oscWaveNames(), 2);
    // Four octaves either way, in steps of 0.01 semitone, which is one cent.
    addFloatParam (layout, "osc_tune", "Osc Tune", linear (-48.0f, 48.0f, 0.01f), 0.0f, semitonesText());
    // An effect build starts with the oscillator silent; a synth needs it audible from the start.
    addFloatParam (layout, "osc_level", "Osc Level", linear (0.0f, 1.0f), isSynth ? 0.8f : 0.0f, percentText());
    // The oscillator times are in seconds, while the envelope follower's below are in
    // milliseconds. Keep the ranges, the text functions and unitForParameterID in step.
    addFloatParam (layout, "osc_attack", "Osc Attack", centred (0.001f, 5.0f, 0.2f), 0.005f, secondsText());
    addFloatParam (layout, "osc_release", "Osc Release", centred (0.005f, 10.0f, 0.5f), 0.3f, secondsText());

    for (int n = 0; n < 2; ++n)
    {
        const auto prefix = "LFO " + juce::String (n + 1) + " ";
        addChoiceParam (layout, lfoParamID (n, "shape"), prefix + "Shape", lfoShapeNames(), 0);
        // The centre of 2 Hz gives the slow rates half of the travel, although they are a small
        // part of 0.01 to 40 Hz.
        addFloatParam (layout, lfoParamID (n, "rate"), prefix + "Rate", centred (0.01f, 40.0f, 2.0f),
                       n == 0 ? 1.0f : 0.25f, rateText());
        addBoolParam (layout, lfoParamID (n, "sync"), prefix + "Sync");
        addChoiceParam (layout, lfoParamID (n, "div"), prefix + "Division", divisionNames(), 7);
        addFloatParam (layout, lfoParamID (n, "phase"), prefix + "Stereo Phase", linear (0.0f, 180.0f, 0.1f), 0.0f, degreesText());
    }

    // The IDs run from seq_step0 to seq_step15 while the names read Step 1 to Step 16. The
    // "seq_step" prefix is what gives them their unit in unitForParameterID.
    for (int k = 0; k < 16; ++k)
        addFloatParam (layout, "seq_step" + juce::String (k), "Step " + juce::String (k + 1),
                       linear (-1.0f, 1.0f), 0.0f, signedPercentText());

    // An integer parameter, added directly because none of the helpers makes one. The length runs
    // from 1 to 16 and starts at 16, so it can't be zero or exceed the sixteen steps above.
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "seq_len", 1 }, "Seq Length", 1, 16, 16));
    addChoiceParam (layout, "seq_div", "Seq Division", divisionNames(), 13);
    addFloatParam (layout, "seq_glide", "Seq Glide", linear (0.0f, 1.0f), 0.0f, percentText());

    addFloatParam (layout, "env_attack", "Env Attack", centred (0.1f, 200.0f, 10.0f), 5.0f, millisecondsText());
    addFloatParam (layout, "env_release", "Env Release", centred (5.0f, 2000.0f, 200.0f), 150.0f, millisecondsText());
    addFloatParam (layout, "env_gain", "Env Sensitivity", linear (0.0f, 36.0f, 0.01f), 12.0f, decibelsText());

    // Each of the eight slots starts with source and destination None and amount 0, so a new
    // instance has no modulation assigned.
    for (int m = 0; m < 8; ++m)
    {
        const auto prefix = "Mod " + juce::String (m + 1) + " ";
        addChoiceParam (layout, modParamID (m, "src"), prefix + "Source", modSourceNames(), 0);
        addChoiceParam (layout, modParamID (m, "dst"), prefix + "Destination", modDestinationNames(), 0);
        addFloatParam (layout, modParamID (m, "amt"), prefix + "Amount", linear (-1.0f, 1.0f), 0.0f, signedPercentText());
    }

    addChoiceParam (layout, "dist_type", "Dist Type", distortionTypeNames(), 0);
    addChoiceParam (layout, "dist_pos", "Dist Position", distortionPositionNames(), 0);
    // The drive starts at 6 dB, but the type defaults to Bypass.
    addFloatParam (layout, "dist_drive", "Dist Drive", linear (0.0f, 36.0f, 0.01f), 6.0f, decibelsText());
    addFloatParam (layout, "dist_mix", "Dist Mix", linear (0.0f, 1.0f), 1.0f, percentText());

    addChoiceParam (layout, "fx_type", "FX Type", fxTypeNames(), 0);
    // The free time and the division agree at 120 BPM: a quarter note lasts 500 ms, so the dotted
    // eighth at index 9 lasts 0.75 * 500 = 375 ms.
    addFloatParam (layout, "fx_time", "FX Time", centred (1.0f, 2000.0f, 300.0f), 375.0f, millisecondsText());
    addBoolParam (layout, "fx_sync", "FX Sync");
    addChoiceParam (layout, "fx_div", "FX Division", divisionNames(), 9);
    addFloatParam (layout, "fx_fb", "FX Feedback", linear (0.0f, 1.0f), 0.4f, percentText());
    addFloatParam (layout, "fx_tone", "FX Tone", linear (0.0f, 1.0f), 0.6f, percentText());
    addFloatParam (layout, "fx_mix", "FX Mix", linear (0.0f, 1.0f), 0.25f, percentText());

    return layout;
}
