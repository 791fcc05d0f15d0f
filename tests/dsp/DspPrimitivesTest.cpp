#include "DSP/DspPrimitives.h"

#include "dsp/SineGain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float sr = 48000.0f;

float gAt (float f) { return std::tan (dspPi * f / sr); }

struct ClipCase { float x, expected; };

TEST (SoftClip, KnownPoints)
{
    const ClipCase cases[] = {
        { 3.0f, 1.0f }, { -7.0f, -1.0f }, { 0.0f, 0.0f }, { 100.0f, 1.0f },
        { 0.5f, 0.5f * 27.25f / 29.25f }, { -0.5f, -0.5f * 27.25f / 29.25f },
        { 1.0f, 28.0f / 36.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (softClip (c.x), c.expected) << "x = " << c.x;
}

TEST (SoftClip, UnitSlopeAtZeroOddAndRisingUpToThree)
{
    EXPECT_NEAR (softClip (1.0e-4f) / 1.0e-4f, 1.0f, 1.0e-6f);
    float previous = softClip (-3.0f);
    for (float x = -2.99f; x <= 3.0f; x += 0.01f)
    {
        const float y = softClip (x);
        EXPECT_GE (y, previous - 1.0e-6f) << "x = " << x; // rounding on the flat top
        EXPECT_FLOAT_EQ (y, -softClip (-x));
        previous = y;
    }
}

TEST (Prewarp, LimitsTheFrequency)
{
    EXPECT_FLOAT_EQ (prewarp (48000.0f, 5.0f), std::tan (dspPi * 10.0f / 48000.0f));
    EXPECT_FLOAT_EQ (prewarp (44100.0f, 30000.0f), std::tan (dspPi * 0.45f));
    EXPECT_FLOAT_EQ (prewarp (48000.0f, 1000.0f), std::tan (dspPi * 1000.0f / 48000.0f));
}

TEST (SvfStep, OutputsSumBackToTheInput)
{
    // low + band (scaled) + high is the input for any damping: catches a wrong highpass term.
    float a[2] {}, b[2] {}, c[2] {};
    const float g = gAt (1500.0f), k = 0.7f;
    for (int n = 0; n < 200; ++n)
    {
        const float x = std::sin (0.05f * n) + 0.3f * std::sin (0.9f * n);
        const float sum = svfLowpass (a, x, g, k) + svfBandpass (b, x, g, k) + svfHighpass (c, x, g, k);
        EXPECT_NEAR (sum, x, 1.0e-5f);
    }
}

TEST (SvfStep, BandpassHasUnitGainAtItsCentreForAnyDamping)
{
    for (const float k : { 0.05f, 0.3f, 1.0f, 1.4142f, 2.0f })
    {
        float stage[2] {};
        const float g = gAt (1000.0f);
        const double gain = steadySineGain ([&] (float x) { return svfBandpass (stage, x, g, k); }, 1000.0);
        EXPECT_NEAR (gain, 1.0, 1.0e-3) << "k = " << k;
    }
}

TEST (SvfStep, LowpassGainAtCutoffIsOneOverDamping)
{
    for (const float k : { 0.1f, 1.4142f })
    {
        float stage[2] {};
        const float g = gAt (1000.0f);
        const double gain = steadySineGain ([&] (float x) { return svfLowpass (stage, x, g, k); }, 1000.0);
        EXPECT_NEAR (gain, 1.0 / k, 2.0e-3 / k) << "k = " << k;
    }
}

TEST (SvfStep, AllpassKeepsTheMagnitude)
{
    for (const double f : { 100.0, 1000.0, 5000.0, 15000.0 })
    {
        float stage[2] {};
        const float g = gAt (2000.0f);
        const double gain = steadySineGain ([&] (float x) { return svfAllpass (stage, x, g, 0.5f); }, f);
        EXPECT_NEAR (gain, 1.0, 2.0e-3) << f << " Hz";
    }
}

TEST (SvfStep, NotchRemovesItsCentre)
{
    float stage[2] {};
    const float g = gAt (1000.0f);
    const double gain = steadySineGain ([&] (float x) { return svfNotch (stage, x, g, 1.0f); }, 1000.0);
    EXPECT_LT (toDb (gain), -40.0);
}

TEST (Shelves, ZeroDecibelsReturnsTheInputExactly)
{
    float low[2] {}, high[2] {};
    const float g = gAt (800.0f);
    for (int n = 0; n < 100; ++n)
    {
        const float x = std::sin (0.1f * n) * 0.7f;
        EXPECT_EQ (lowShelf (low, x, g, 0.0f), x);
        EXPECT_EQ (highShelf (high, x, g, 0.0f), x);
    }
    // The stages still follow the input.
    EXPECT_NE (low[1], 0.0f);
    EXPECT_NE (high[1], 0.0f);
}

struct ShelfCase { bool low; double frequency; double expectedDb; };

TEST (Shelves, GainBelowAndAboveTheCorner)
{
    // +12 dB shelves with their corner at 1 kHz: the full gain on the shelf side,
    // unity on the other and half the gain at the corner.
    const ShelfCase cases[] = {
        { true, 20.0, 12.0 }, { true, 1000.0, 6.0 }, { true, 20000.0, 0.0 },
        { false, 20.0, 0.0 }, { false, 1000.0, 6.0 }, { false, 20000.0, 12.0 },
    };
    for (const auto& c : cases)
    {
        float stage[2] {};
        const float g = gAt (1000.0f);
        auto run = [&] (float x) { return c.low ? lowShelf (stage, x, g, 12.0f) : highShelf (stage, x, g, 12.0f); };
        // 20 Hz and 20 kHz need a window of whole periods of their own.
        const double gain = steadySineGain (run, c.frequency, 48000.0, 0.01f, 96000, 48000);
        EXPECT_NEAR (toDb (gain), c.expectedDb, 0.15) << (c.low ? "low" : "high") << " shelf at " << c.frequency;
    }
}

TEST (OnePole, LowpassIsHalfPowerAtItsFrequency)
{
    float s = 0.0f;
    const float g = gAt (1000.0f);
    EXPECT_NEAR (toDb (steadySineGain ([&] (float x) { return onePoleLowpass (s, x, g); }, 1000.0)), -3.0103, 0.01);

    float dc = 0.0f;
    float y = 0.0f;
    for (int n = 0; n < 2000; ++n)
        y = onePoleLowpass (dc, 1.0f, g);
    EXPECT_NEAR (y, 1.0f, 1.0e-5f);
}

TEST (OnePole, SmoothMovesByTheCoefficient)
{
    float s = 0.0f;
    EXPECT_FLOAT_EQ (onePoleSmooth (s, 1.0f, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ (onePoleSmooth (s, 1.0f, 0.25f), 0.4375f);
    EXPECT_FLOAT_EQ (s, 0.4375f);
}
} // namespace

// The filters' tangent replaces std::tan over every argument pi f / sr that the prewarp
// can hand it (10 Hz at the highest rate up to 0.45 sr, and the formula's top); its
// relative error against the exact tangent must stay within 1e-6 everywhere, which keeps
// every response within a thousandth of a dB. Outside that range it is std::tan itself.
TEST (PrewarpTangent, RelativeErrorWithinOneMillionthOverTheWholeRange)
{
    constexpr double bound = 1e-6;
    double worst = 0.0;
    const float low = dspPi * 10.0f / 384000.0f;
    for (int i = 0; i <= (1 << 20); ++i)
    {
        // Evenly in log frequency, so the low octaves get as many points as the high ones.
        const float x = low * std::pow (prewarpTangentTop / low, static_cast<float> (i) / static_cast<float> (1 << 20));
        const double exact = std::tan (static_cast<double> (x));
        worst = std::max (worst, std::abs (static_cast<double> (prewarpTangent (x)) / exact - 1.0));
    }
    for (float x : { 0.0f, low, dspPi * 0.45f, prewarpTangentTop })
    {
        const double exact = std::tan (static_cast<double> (x));
        if (exact != 0.0)
            worst = std::max (worst, std::abs (static_cast<double> (prewarpTangent (x)) / exact - 1.0));
    }
    EXPECT_LE (worst, bound);
    EXPECT_EQ (prewarpTangent (0.0f), 0.0f);

    for (float x : { -0.5f, 1.5f, 3.0f })
        EXPECT_EQ (prewarpTangent (x), std::tan (x));
    EXPECT_TRUE (std::isnan (prewarpTangent (std::numeric_limits<float>::quiet_NaN())));
}
