#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Value-to-text functions of the float parameters, one per unit, and the matching
// text-to-value functions, which read back every text the formatter writes.
using ValueToText = std::function<juce::String (float, int)>;
using TextToValue = std::function<float (const juce::String&)>;

juce::String formatDecibels (float v, int maxLength = 0);
juce::String formatPercent (float v, int maxLength = 0);
juce::String formatSignedPercent (float v, int maxLength = 0);
juce::String formatFrequency (float v, int maxLength = 0);
juce::String formatRate (float v, int maxLength = 0);
juce::String formatDegrees (float v, int maxLength = 0);
juce::String formatSemitones (float v, int maxLength = 0);
juce::String formatSeconds (float v, int maxLength = 0);
juce::String formatMilliseconds (float v, int maxLength = 0);

// The unit a text is read in when it carries no unit word.
enum class TextUnit { decibels, percent, hertz, degrees, semitones, seconds, milliseconds };

// A number, optionally followed by a unit word (Hz, kHz, ms, s, dB, %, st, deg),
// converted to the given unit. A unit word of another kind is ignored.
float parseValueText (const juce::String& text, TextUnit unit);

// The formatter and parser pair of each unit.
struct ValueTextPair
{
    ValueToText toText;
    TextToValue fromText;
};

ValueTextPair decibelsText();
ValueTextPair percentText();
ValueTextPair signedPercentText();
ValueTextPair frequencyText();
ValueTextPair rateText();
ValueTextPair degreesText();
ValueTextPair semitonesText();
ValueTextPair secondsText();
ValueTextPair millisecondsText();
