/*
 * Turns real parameter values into display text with a unit word, and text back into values. Each
 * function at the end pairs one formatter with a parser bound to the matching unit. Some
 * formatters change the unit word with the size of the value, so the parser weighs the word before
 * it scales the number: 1500 Hz is written as "1.50 kHz" and reads back as 1500.
 */
#include "ValueTexts.h"

namespace
{
juce::String fixed (float v, int decimals) { return juce::String (static_cast<double> (v), decimals); }
// Zero decimals selects JUCE's default number format, not rounding to a whole number: 440.5 stays
// "440.5".
juce::String general (float v) { return juce::String (static_cast<double> (v), 0); }
juce::String nearest (float v) { return juce::String (juce::roundToInt (static_cast<double> (v))); }
} // namespace

juce::String formatDecibels (float v, int) { return fixed (v, 1) + " dB"; }

juce::String formatPercent (float v, int) { return nearest (v * 100.0f) + " %"; }

juce::String formatSignedPercent (float v, int)
{
    // Only the plus is added here; a negative number brings its own minus, and zero gets no sign.
    return juce::String (v > 0.0f ? "+" : "") + nearest (v * 100.0f) + " %";
}

juce::String formatFrequency (float v, int)
{
    if (v >= 1000.0f) return fixed (v / 1000.0f, 2) + " kHz";
    if (v < 100.0f) return fixed (v, 1) + " Hz";
    return general (v) + " Hz";
}

juce::String formatRate (float v, int) { return v < 1.0f ? fixed (v, 3) + " Hz" : fixed (v, 2) + " Hz"; }

juce::String formatDegrees (float v, int) { return nearest (v) + " deg"; }

juce::String formatSemitones (float v, int) { return fixed (v, 2) + " st"; }

juce::String formatSeconds (float v, int)
{
    // 0.25 s is shown as "250 ms".
    if (v < 1.0f) return general (v * 1000.0f) + " ms";
    return fixed (v, 2) + " s";
}

juce::String formatMilliseconds (float v, int)
{
    if (v >= 1000.0f) return fixed (v / 1000.0f, 2) + " s";
    if (v < 10.0f) return fixed (v, 1) + " ms";
    return general (v) + " ms";
}

float parseValueText (const juce::String& text, TextUnit unit)
{
    auto t = text.trim();
    // The number is the leading run of sign, digits and point; the rest is the unit word.
    int end = 0;
    // The letter e is accepted for exponents, so "1e3 Hz" gives 1000. No unit word may start with
    // one of these characters, or the number would swallow it.
    while (end < t.length() && juce::String ("+-0123456789.eE").containsChar (t[end]))
        ++end;
    // Text without a leading number yields 0.
    auto number = static_cast<float> (t.substring (0, end).getDoubleValue());
    auto word = t.substring (end).trim().toLowerCase();

    // Scale of the word relative to the base unit of its kind (Hz, s, dB, fraction, st, deg).
    struct Word { const char* text; TextUnit kind; float scale; };
    static constexpr Word words[] = {
        { "khz", TextUnit::hertz, 1000.0f }, { "hz", TextUnit::hertz, 1.0f },
        { "ms", TextUnit::seconds, 0.001f }, { "s", TextUnit::seconds, 1.0f },
        { "db", TextUnit::decibels, 1.0f },  { "%", TextUnit::percent, 0.01f },
        { "st", TextUnit::semitones, 1.0f }, { "deg", TextUnit::degrees, 1.0f },
    };

    // Both time units count as one kind, so "1.50 s" is accepted by a millisecond parameter: 1.5 *
    // 1 * 1000 = 1500.
    auto kindOf = [] (TextUnit u) { return u == TextUnit::milliseconds ? TextUnit::seconds : u; };
    auto baseScaleOf = [] (TextUnit u)
    {
        switch (u)
        {
            case TextUnit::percent:      return 0.01f;
            case TextUnit::milliseconds: return 0.001f;
            default:                     return 1.0f;
        }
    };

    // This scale also stands when the word is unknown or of another kind: "50" and "50 Hz" both
    // give 0.5 for a percent parameter.
    float scale = baseScaleOf (unit); // a plain number reads in the parameter's own unit
    for (const auto& w : words)
        if (word == w.text && w.kind == kindOf (unit))
            scale = w.scale;

    // The kind's base unit is seconds for both time parameters; one of them counts in ms.
    return number * scale * (unit == TextUnit::milliseconds ? 1000.0f : 1.0f);
}

namespace
{
// Both lambdas capture by value, so the pair stays valid after this function returns.
ValueTextPair pairOf (juce::String (*format) (float, int), TextUnit unit)
{
    return { [format] (float v, int n) { return format (v, n); },
             [unit] (const juce::String& t) { return parseValueText (t, unit); } };
}
} // namespace

ValueTextPair decibelsText() { return pairOf (formatDecibels, TextUnit::decibels); }
ValueTextPair percentText() { return pairOf (formatPercent, TextUnit::percent); }
ValueTextPair signedPercentText() { return pairOf (formatSignedPercent, TextUnit::percent); }
ValueTextPair frequencyText() { return pairOf (formatFrequency, TextUnit::hertz); }
ValueTextPair rateText() { return pairOf (formatRate, TextUnit::hertz); }
ValueTextPair degreesText() { return pairOf (formatDegrees, TextUnit::degrees); }
ValueTextPair semitonesText() { return pairOf (formatSemitones, TextUnit::semitones); }
ValueTextPair secondsText() { return pairOf (formatSeconds, TextUnit::seconds); }
ValueTextPair millisecondsText() { return pairOf (formatMilliseconds, TextUnit::milliseconds); }
