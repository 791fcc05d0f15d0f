/*
 * Supplies the texts of the choice parameters. A choice parameter's value is an index into its
 * list, so the position of a text carries the meaning: inserting, removing or reordering entries
 * changes what existing values and default indices select. The larger lists are built once from
 * static arrays and shared by reference, while the two short ones are returned by value.
 */
#include "ChoiceLists.h"

namespace
{
// Taking the array by reference lets the compiler deduce N, so the count follows the texts and
// needs no separate constant.
template <size_t N>
juce::StringArray makeList (const char* const (&texts)[N])
{
    return juce::StringArray (texts, static_cast<int> (N));
}
} // namespace

// Each base length runs dotted, straight, triplet, so the order is not strictly by duration: 1/2T
// lasts a third of a whole note, and the 1/4. after it three eighths. The parameter layout picks
// defaults by index: 7 is 1/4, 9 is 1/8. and 13 is 1/16.
const juce::StringArray& divisionNames()
{
    static const char* const texts[] = { "8 Bars", "4 Bars", "2 Bars", "1 Bar", "1/2", "1/2T", "1/4.", "1/4",
                                         "1/4T", "1/8.", "1/8", "1/8T", "1/16.", "1/16", "1/16T", "1/32" };
    static const juce::StringArray list = makeList (texts);
    return list;
}

// The 58 entries, 0 to 57, are split into blocks by the start indices in getFilterGroups():
// Highpass begins at 7, Bandpass at 13, EQ at 45. A change here must be carried over there, and to
// the default index 21 (Moog LP 24dB) of the first filter.
const juce::StringArray& filterTypeNames()
{
    static const char* const texts[] = {
        "Bypass",
        "Lowpass 6dB", "Lowpass 12dB", "Lowpass 18dB", "Lowpass 24dB", "Lowpass 36dB", "Lowpass 48dB",
        "Highpass 6dB", "Highpass 12dB", "Highpass 18dB", "Highpass 24dB", "Highpass 36dB", "Highpass 48dB",
        "Bandpass 6dB", "Bandpass 12dB", "Bandpass 24dB", "Peak",
        "Notch 12dB", "Notch 24dB", "Allpass 12dB", "Allpass 24dB",
        "Moog LP 24dB", "Moog LP 12dB", "Moog BP", "Moog HP", "Diode LP 18dB", "Drive LP 12dB",
        "Resonator", "Resonator Duo", "Formant A", "Formant E", "Formant I", "Formant O", "Formant U", "Vocal Morph",
        "M-Shape", "W-Shape", "Octave Peaks", "Octave Notches",
        "Phaser 4", "Phaser 8", "Phaser 12", "Comb +", "Comb -", "Comb Damped",
        "EQ Peak", "EQ Low Shelf", "EQ High Shelf", "EQ Tilt",
        "FM Lowpass", "FM Bandpass", "Ring Mod", "AM Lowpass", "Resample", "Resample LP",
        "Elliptic LP", "Elliptic HP", "Saturated BP"
    };
    static const juce::StringArray list = makeList (texts);
    return list;
}

// The oscillator's default index, 2, is Saw.
const juce::StringArray& oscWaveNames()
{
    static const char* const texts[] = { "Sine", "Triangle", "Saw", "Ramp", "Square", "Pulse 25%", "Pulse 10%",
                                         "Super Saw", "Sine + Octave", "Half Sine", "Parabola", "Sync Saw",
                                         "White Noise", "Pink Noise", "Random Steps" };
    static const juce::StringArray list = makeList (texts);
    return list;
}

const juce::StringArray& routingNames()
{
    static const char* const texts[] = { "Serial 1 > 2", "Serial 2 > 1", "Parallel", "Split L / R" };
    static const juce::StringArray list = makeList (texts);
    return list;
}

const juce::StringArray& lfoShapeNames()
{
    static const char* const texts[] = { "Sine", "Triangle", "Saw Up", "Saw Down", "Square",
                                         "Sample & Hold", "Smooth Random", "Exp Decay" };
    static const juce::StringArray list = makeList (texts);
    return list;
}

// Index 0 must stay None: every modulation slot starts there, as it does in the destination list.
const juce::StringArray& modSourceNames()
{
    static const char* const texts[] = { "None", "LFO 1", "LFO 2", "Step Seq", "Env Follower",
                                         "Oscillator", "Mod Wheel", "Velocity", "Note (Key)" };
    static const juce::StringArray list = makeList (texts);
    return list;
}

// The F1 and F2 blocks hold the same seven targets in the same order, so an F2 entry is its F1
// counterpart plus 7: F1 Cutoff is 1 and F2 Cutoff is 8.
const juce::StringArray& modDestinationNames()
{
    static const char* const texts[] = {
        "None",
        "F1 Cutoff", "F1 Resonance", "F1 Drive", "F1 Mix", "F1 Level", "F1 Pan", "F1 FM",
        "F2 Cutoff", "F2 Resonance", "F2 Drive", "F2 Mix", "F2 Level", "F2 Pan", "F2 FM",
        "Both Cutoffs", "Dist Drive", "Dist Mix", "FX Mix", "FX Time",
        "LFO 1 Rate", "LFO 2 Rate", "Osc Pitch", "Output"
    };
    static const juce::StringArray list = makeList (texts);
    return list;
}

// Index 0 is the default, so distortion starts on Bypass.
const juce::StringArray& distortionTypeNames()
{
    static const char* const texts[] = { "Bypass", "Soft Clip", "Hard Clip", "Tube", "Presence", "Wave Wrap",
                                         "Wave Shape", "Bit Crush", "Square Shape", "Cubic", "Compressor", "Warble" };
    static const juce::StringArray list = makeList (texts);
    return list;
}

// Index 0, Off, is the default. Delays take 1 to 8, chorus-like effects 9 to 12 and reverbs 13 to
// 19.
const juce::StringArray& fxTypeNames()
{
    static const char* const texts[] = {
        "Off", "Stereo Delay", "Ping-Pong", "Cross Delay", "Tape Delay", "Dub Delay", "Multi-Tap",
        "Slapback", "Lo-Fi Delay", "Chorus", "Flanger", "Ensemble", "Doubler",
        "Ambience", "Small Room", "Room", "Plate", "Hall", "Large Hall", "Cathedral"
    };
    static const juce::StringArray list = makeList (texts);
    return list;
}

// createParameterLayout selects by position: 0 for an effect build, 1 for a synth.
juce::StringArray engineModeNames() { return { "Effect", "Synth" }; }

juce::StringArray distortionPositionNames() { return { "Pre Filter", "Post Filter" }; }
