// Value texts of the float parameters, and reading typed texts back in their units.
#include <gtest/gtest.h>

#include "ParamSpec/ParameterLayout.h"
#include "ParamSpec/ValueTexts.h"
#include "Processor/VindrelProcessor.h"

// Checks the value texts from both sides: table rows pin what each formatter prints, typed texts
// are read through a real processor's parameters, and a sweep confirms that a printed text
// survives being read back. Rows near a rounding edge fix details that are easy to change by
// accident. For example, 99.96 prints "100.0 Hz" and 999.9999 prints "1000 Hz", so the number of
// decimals and the unit follow the value before rounding.
TEST (ValueTexts, FormatterTable)
{
    using Fn = juce::String (*) (float, int);
    struct Case { Fn fn; float value; const char* text; };
    const Case cases[] = {
        { formatDecibels, 0.0f, "0.0 dB" }, { formatDecibels, -24.0f, "-24.0 dB" },
        { formatDecibels, 6.0f, "6.0 dB" }, { formatDecibels, -0.04f, "-0.0 dB" },
        { formatPercent, 1.0f, "100 %" }, { formatPercent, 0.3f, "30 %" }, { formatPercent, 0.125f, "12 %" },
        { formatSignedPercent, 0.5f, "+50 %" }, { formatSignedPercent, -0.5f, "-50 %" },
        { formatSignedPercent, 0.0f, "0 %" }, { formatSignedPercent, 0.004f, "+0 %" },
        { formatSignedPercent, -0.004f, "0 %" },
        { formatFrequency, 20.0f, "20.0 Hz" }, { formatFrequency, 99.96f, "100.0 Hz" },
        { formatFrequency, 640.0f, "640 Hz" }, { formatFrequency, 523.25f, "523.25 Hz" },
        { formatFrequency, 999.9999f, "1000 Hz" }, { formatFrequency, 1200.0f, "1.20 kHz" },
        { formatFrequency, 20000.0f, "20.00 kHz" },
        { formatRate, 0.01f, "0.010 Hz" }, { formatRate, 0.25f, "0.250 Hz" }, { formatRate, 1.0f, "1.00 Hz" },
        { formatRate, 40.0f, "40.00 Hz" },
        { formatDegrees, 90.0f, "90 deg" }, { formatDegrees, 44.5f, "44 deg" },
        { formatSemitones, -12.0f, "-12.00 st" }, { formatSemitones, 0.0f, "0.00 st" },
        { formatSeconds, 0.005f, "5 ms" }, { formatSeconds, 0.0125f, "12.5 ms" }, { formatSeconds, 0.3f, "300 ms" },
        { formatSeconds, 1.0f, "1.00 s" }, { formatSeconds, 10.0f, "10.00 s" },
        { formatMilliseconds, 0.1f, "0.1 ms" }, { formatMilliseconds, 9.96f, "10.0 ms" },
        { formatMilliseconds, 150.0f, "150 ms" }, { formatMilliseconds, 375.0f, "375 ms" },
        { formatMilliseconds, 1000.0f, "1.00 s" }, { formatMilliseconds, 2000.0f, "2.00 s" },
    };
    // The second argument is 0 in each call, and the whole text is still expected, so a formatter
    // must not cut its result to that length.
    for (const auto& c : cases)
        EXPECT_EQ (c.fn (c.value, 0), c.text) << c.value;
}

TEST (ValueTexts, TypedTextsReadInTheirUnit)
{
    // The value is in the parameter's own unit, which a bare number also takes: "1.00 s" gives
    // 1000 for fx_time but "2" gives 2 for osc_attack, and "30" gives 0.3 for mix.
    struct Case { const char* id; const char* text; float value; };
    const Case cases[] = {
        { "f1_cutoff", "1.20 kHz", 1200.0f }, { "f1_cutoff", "640 Hz", 640.0f }, { "f1_cutoff", "880", 880.0f },
        { "f1_cutoff", "2khz", 2000.0f },
        { "mix", "30 %", 0.3f }, { "mix", "30", 0.3f }, { "mix", "100 %", 1.0f },
        { "f1_pan", "+50 %", 0.5f }, { "f1_pan", "-25", -0.25f },
        { "osc_attack", "300 ms", 0.3f }, { "osc_attack", "1.50 s", 1.5f }, { "osc_attack", "2", 2.0f },
        { "fx_time", "1.00 s", 1000.0f }, { "fx_time", "375 ms", 375.0f }, { "fx_time", "120", 120.0f },
        { "inGain", "-6.0 dB", -6.0f }, { "inGain", "3", 3.0f },
        { "osc_tune", "-12.00 st", -12.0f }, { "lfo1_phase", "90 deg", 90.0f },
        { "lfo1_rate", "0.250 Hz", 0.25f },
    };
    VindrelProcessor processor;
    for (const auto& c : cases)
    {
        auto* p = processor.getParameterTree().getParameter (c.id);
        // An unknown id yields null, so this has to end the test before the next line dereferences
        // it.
        ASSERT_NE (p, nullptr) << c.id;
        // getValueForText returns the normalised 0 to 1 position, which must go back through the
        // range to compare with the table.
        const float value = p->convertFrom0to1 (p->getValueForText (c.text));
        // The tolerance grows with the value, about 1.2 at 1200 Hz, while the fixed part keeps
        // small values from needing an exact match.
        EXPECT_NEAR (value, c.value, std::abs (c.value) * 1e-3f + 1e-4f) << c.id << " <- " << c.text;
    }
}

TEST (ValueTexts, EveryFloatTextReadsBackToItself)
{
    // Text -> value -> text is stable across each float parameter's range.
    VindrelProcessor processor;
    for (auto* base : processor.getParameters())
    {
        // Choice and switch parameters have no numeric text to round-trip.
        if (dynamic_cast<juce::AudioParameterFloat*> (base) == nullptr) continue;
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (base);
        for (float norm : { 0.0f, 0.1f, 0.37f, 0.5f, 0.81f, 1.0f })
        {
            const auto text = p->getText (norm, 100);
            // Texts are compared, not values, because printing rounds: the value read back may
            // differ from norm but must print the same.
            const auto back = p->getText (p->getValueForText (text), 100);
            EXPECT_EQ (back, text) << p->getParameterID();
        }
    }
}
