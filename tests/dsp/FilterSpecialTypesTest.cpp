// Types 27 to 57 of the filter kernel, driven through FilterState::process.
#include <DSP/DspTypes.h>
#include <DSP/FilterState.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
constexpr double sr = 44100.0;
constexpr double pi = 3.141592653589793;

struct Noise
{
    uint32_t seed = 4242;
    float next() noexcept
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float> ((seed >> 8) * (1.0 / 16777216.0)) * 2.0f - 1.0f;
    }
};

double toDb (double gain)
{
    return 20.0 * std::log10 (gain);
}

// Steady-state gain for a cosine at freq (0 is DC, sr / 2 the alternating signal):
// a least-squares fit of a cosine and a sine at freq once the transient has died
// away, exact for any window length.
double steadyGain (int type, float cutoff, float resonance, double freq, double amplitude = 1.0)
{
    FilterState state;
    state.prepare (sr);
    const double w = 2.0 * pi * freq / sr;
    const int settle = 16384, measure = 8192;
    double cc = 0.0, cs = 0.0, ss = 0.0, yc = 0.0, ys = 0.0;
    for (int n = 0; n < settle + measure; ++n)
    {
        const double c = std::cos (w * n);
        const float y = state.process (static_cast<float> (amplitude * c), type, cutoff, resonance, 1.0f);
        if (n >= settle)
        {
            const double sn = std::sin (w * n);
            cc += c * c;
            cs += c * sn;
            ss += sn * sn;
            yc += y * c;
            ys += y * sn;
        }
    }
    if (freq == 0.0 || freq == sr / 2.0)
        return std::abs (yc / cc) / amplitude;
    const double det = cc * ss - cs * cs;
    const double a = (yc * ss - ys * cs) / det;
    const double b = (ys * cc - yc * cs) / det;
    return std::hypot (a, b) / amplitude;
}

// Response of one SVF bandpass output (k * band) centred on f0 at frequency f: the
// analog prototype k s / (s^2 + k s + 1) seen through the bilinear map.
std::complex<double> bandpassResponse (double f, double f0, double k)
{
    const std::complex<double> s (0.0, std::tan (pi * f / sr) / std::tan (pi * f0 / sr));
    return k * s / (s * s + k * s + 1.0);
}

// The bell of "EQ Peak": 1 + (A^2 - 1) times a bandpass of Q 1.2 A, A^2 the gain.
double eqPeakModelDb (double r, double freqOverCutoff)
{
    const double A = std::pow (10.0, 48.0 * (r - 0.5) / 40.0);
    const double f = 1000.0 * freqOverCutoff;
    return toDb (std::abs (1.0 + (A * A - 1.0) * bandpassResponse (f, 1000.0, 1.0 / (1.2 * A))));
}

//==============================================================================
struct GainCase
{
    int type;
    float resonance;
    double freqOverCutoff; // 0 = DC; a negative value = the alternating signal
    double expectedDb;
    double toleranceDb;
};

class SpecialTypeGain : public ::testing::TestWithParam<GainCase> {};

TEST_P (SpecialTypeGain, AtTheDesignPoints)
{
    const auto c = GetParam();
    const float cutoff = 1000.0f;
    const double freq = c.freqOverCutoff < 0.0 ? sr / 2.0 : c.freqOverCutoff * cutoff;
    EXPECT_NEAR (toDb (steadyGain (c.type, cutoff, c.resonance, freq)), c.expectedDb, c.toleranceDb);
}

INSTANTIATE_TEST_SUITE_P (Eq, SpecialTypeGain, ::testing::Values (
    GainCase { EqPeak, 1.0f, 1.0, 24.0, 0.01 },
    GainCase { EqPeak, 0.0f, 1.0, -24.0, 0.01 },
    GainCase { EqPeak, 0.75f, 1.0, 12.0, 0.01 },
    GainCase { EqPeak, 1.0f, 0.0, 0.0, 0.01 },          // a bell: no gain at DC
    GainCase { EqPeak, 1.0f, 2.0, eqPeakModelDb (1.0, 2.0), 0.02 },  // its width
    GainCase { EqPeak, 0.0f, 0.5, eqPeakModelDb (0.0, 0.5), 0.02 },
    GainCase { EqLowShelf, 1.0f, 0.0, 24.0, 0.01 },
    GainCase { EqLowShelf, 0.0f, 0.0, -24.0, 0.01 },
    GainCase { EqLowShelf, 1.0f, -1.0, 0.0, 0.01 },
    GainCase { EqHighShelf, 1.0f, -1.0, 24.0, 0.01 },
    GainCase { EqHighShelf, 0.0f, -1.0, -24.0, 0.01 },
    GainCase { EqHighShelf, 1.0f, 0.0, 0.0, 0.01 },
    GainCase { EqTilt, 1.0f, 0.0, -12.0, 0.01 },
    GainCase { EqTilt, 1.0f, -1.0, 12.0, 0.01 },
    GainCase { EqTilt, 0.0f, 0.0, 12.0, 0.01 },
    GainCase { EqTilt, 0.0f, -1.0, -12.0, 0.01 }));

INSTANTIATE_TEST_SUITE_P (Passbands, SpecialTypeGain, ::testing::Values (
    GainCase { Resonator, 0.0f, 1.0, toDb (1.5), 0.01 },
    GainCase { Resonator, 0.6f, 1.0, toDb (1.5), 0.01 },
    GainCase { EllipticLp, 0.0f, 0.0, 0.0, 0.01 },
    GainCase { EllipticLp, 1.0f, 0.0, 0.0, 0.01 },
    GainCase { EllipticHp, 0.0f, -1.0, 0.0, 0.01 },
    GainCase { AmLowpass, 0.0f, 0.0, toDb (0.5), 0.05 } // the carrier averages to half
    ));

// A small signal stays clear of the clippers: 0.8 k band of 2 x is 1.6 at the centre.
TEST (SaturatedBandpass, SmallSignalGainAtTheCentreIs1Point6)
{
    EXPECT_NEAR (steadyGain (SaturatedBp, 1000.0f, 0.3f, 1000.0, 1.0e-3), 1.6, 1.0e-3);
    // A large one is held: the clipped input and integrator keep the output near 1.
    EXPECT_LT (steadyGain (SaturatedBp, 1000.0f, 1.0f, 1000.0, 100.0) * 100.0, 1.5);
}

//==============================================================================
// Several bandpasses in parallel, checked against their summed responses: a wrong
// frequency ratio, gain or table entry moves the measured gain well off the model.
struct ParallelCase
{
    int type;
    float resonance;
    double freqOverCutoff;
};

double parallelModelGain (int type, float cutoff, float r, double f)
{
    std::complex<double> sum = 0.0;
    if (type == ResonatorDuo)
    {
        const double k = 0.002 + 0.08 * (1.0 - r);
        sum = 0.9 * (bandpassResponse (f, cutoff, k) + bandpassResponse (f, 1.5 * cutoff, k));
    }
    else if (type == MShape)
    {
        const double k = 0.9 - 0.888 * r;
        sum = 0.9 * (bandpassResponse (f, cutoff / 1.6, k) + bandpassResponse (f, 1.6 * cutoff, k));
    }
    else if (type == OctavePeaks)
    {
        const double weights[4] = { 1.0, 0.8, 0.6, 0.5 };
        const double k = 0.7 - 0.688 * r;
        for (int i = 0; i < 4; ++i)
            if (cutoff * (1 << i) < 0.45 * sr)
                sum += 0.7 * weights[i] * bandpassResponse (f, cutoff * (1 << i), k);
    }
    return std::abs (sum);
}

class ParallelBandpasses : public ::testing::TestWithParam<ParallelCase> {};

TEST_P (ParallelBandpasses, MatchTheirSummedResponses)
{
    const auto c = GetParam();
    const float cutoff = 1000.0f;
    const double f = c.freqOverCutoff * cutoff;
    const double expected = parallelModelGain (c.type, cutoff, c.resonance, f);
    EXPECT_NEAR (steadyGain (c.type, cutoff, c.resonance, f), expected, 0.002 * expected);
}

INSTANTIATE_TEST_SUITE_P (Shapes, ParallelBandpasses, ::testing::Values (
    ParallelCase { ResonatorDuo, 0.0f, 1.0 }, ParallelCase { ResonatorDuo, 0.0f, 1.5 },
    ParallelCase { ResonatorDuo, 0.3f, 1.25 },
    ParallelCase { MShape, 0.0f, 1.0 / 1.6 }, ParallelCase { MShape, 0.5f, 1.6 }, ParallelCase { MShape, 0.5f, 1.0 },
    ParallelCase { OctavePeaks, 0.0f, 1.0 }, ParallelCase { OctavePeaks, 0.5f, 2.0 },
    ParallelCase { OctavePeaks, 0.5f, 4.0 }, ParallelCase { OctavePeaks, 0.5f, 8.0 },
    ParallelCase { OctavePeaks, 0.5f, 3.0 }));

//==============================================================================
struct NotchCase
{
    int type;
    float cutoff;
    double freq;
};

class SpecialTypeNotch : public ::testing::TestWithParam<NotchCase> {};

TEST_P (SpecialTypeNotch, IsAtLeast50DbDeep)
{
    const auto c = GetParam();
    for (const float r : { 0.0f, 1.0f })
        EXPECT_LT (toDb (steadyGain (c.type, c.cutoff, r, c.freq)), -50.0) << "resonance " << r;
}

// The frequency whose pre-warped g is ratio times the cutoff's: where the zeros of the
// elliptic sections land.
double warped (double cutoff, double ratio)
{
    return std::atan (ratio * std::tan (pi * cutoff / sr)) * sr / pi;
}

INSTANTIATE_TEST_SUITE_P (Zeros, SpecialTypeNotch, ::testing::Values (
    NotchCase { EllipticLp, 1000.0f, warped (1000.0, 2.3) },
    NotchCase { EllipticLp, 1000.0f, 2300.0 }, // still past 50 dB a little off the zero
    NotchCase { EllipticLp, 1000.0f, warped (1000.0, 1.3) },
    NotchCase { EllipticHp, 1000.0f, warped (1000.0, 1.0 / 2.3) },
    NotchCase { EllipticHp, 1000.0f, warped (1000.0, 1.0 / 1.3) },
    NotchCase { WShape, 1000.0f, 1000.0 / 1.6 },
    NotchCase { WShape, 1000.0f, 1600.0 },
    NotchCase { OctaveNotches, 1000.0f, 1000.0 },
    NotchCase { OctaveNotches, 1000.0f, 2000.0 },
    NotchCase { OctaveNotches, 1000.0f, 4000.0 },
    // 4 fc would lie above 0.45 sr: that notch sits at 0.45 sr instead.
    NotchCase { OctaveNotches, 8000.0f, 0.45 * sr }));

TEST (EllipticLowpass, DeepestNearTwoPointTwoNineTimesTheCutoff)
{
    // Pre-warping pulls the zero a little below 2.3 times the cutoff.
    const double zero = warped (1000.0, 2.3);
    EXPECT_GT (zero / 1000.0, 2.27);
    EXPECT_LT (zero / 1000.0, 2.30);
    // The zero is a notch, not the start of a stopband: half an octave either side
    // the response is back up by more than 20 dB.
    const double depth = toDb (steadyGain (EllipticLp, 1000.0f, 0.0f, zero));
    EXPECT_GT (toDb (steadyGain (EllipticLp, 1000.0f, 0.0f, zero * 1.41)), depth + 20.0);
    EXPECT_GT (toDb (steadyGain (EllipticLp, 1000.0f, 0.0f, zero / 1.41)), depth + 20.0);
}

//==============================================================================
// r = 0.5 is 0 dB: the EQ types hand the input back bit for bit.
TEST (EqTypes, HalfResonanceIsAnExactIdentity)
{
    for (const int type : { EqPeak, EqLowShelf, EqHighShelf, EqTilt })
        for (const float cutoff : { 10.0f, 1000.0f, 19845.0f })
        {
            FilterState state;
            state.prepare (sr);
            Noise noise;
            for (int n = 0; n < 2048; ++n)
            {
                const float x = 2.0f * noise.next();
                ASSERT_EQ (state.process (x, type, cutoff, 0.5f, 1.0f), x) << "type " << type << ", cutoff " << cutoff;
            }
        }
}

//==============================================================================
struct CombCase
{
    int type;
    float cutoff;
    int delay;
    float firstEcho;
    float secondEcho;
};

class CombImpulse : public ::testing::TestWithParam<CombCase> {};

// An impulse at resonance 1: half of it passes at once, then one echo per period.
TEST_P (CombImpulse, EchoesOncePerPeriod)
{
    const auto c = GetParam();
    FilterState state;
    state.prepare (sr);
    std::vector<float> y;
    for (int n = 0; n <= 2 * c.delay; ++n)
        y.push_back (state.process (n == 0 ? 1.0f : 0.0f, c.type, c.cutoff, 1.0f, 1.0f));

    EXPECT_FLOAT_EQ (y[0], 0.5f);
    for (int n = 1; n < c.delay; ++n)
        ASSERT_EQ (y[static_cast<size_t> (n)], 0.0f) << "sample " << n;
    EXPECT_NEAR (y[static_cast<size_t> (c.delay)], c.firstEcho, 1.0e-6f);
    EXPECT_NEAR (y[static_cast<size_t> (2 * c.delay)], c.secondEcho, 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (Combs, CombImpulse, ::testing::Values (
    CombCase { CombPlus, 100.0f, 441, 0.985f, (0.97f + 0.97f * 0.97f) / 2.0f },
    CombCase { CombMinus, 100.0f, 441, -0.985f, (0.97f + 0.97f * 0.97f) / 2.0f },
    // sr / 10 samples still fit the line, which holds sr / 8 + 12.
    CombCase { CombPlus, 10.0f, 4410, 0.985f, (0.97f + 0.97f * 0.97f) / 2.0f },
    // The damped loop: the echo goes through a one-pole smoother of coefficient 0.45.
    CombCase { CombDamped, 100.0f, 441, (0.995f * 0.45f + 0.45f) / 2.0f, 0.995f * 0.45f * (0.995f * 0.45f + 0.45f) / 2.0f }));

//==============================================================================
TEST (VocalMorph, AtTwentyHertzAndBelowIsFormantAAtOneKilohertz)
{
    for (const float morphCutoff : { 20.0f, 12.0f })
        for (const float r : { 0.0f, 0.6f, 1.0f })
        {
            FilterState morph, vowel;
            morph.prepare (sr);
            vowel.prepare (sr);
            Noise noise;
            for (int n = 0; n < 2048; ++n)
            {
                const float x = 0.5f * noise.next();
                ASSERT_EQ (morph.process (x, VocalMorph, morphCutoff, r, 1.0f), vowel.process (x, FormantA, 1000.0f, r, 1.0f))
                    << "cutoff " << morphCutoff << ", resonance " << r << ", sample " << n;
            }
        }
}

// The cutoff walks the vowels: one vowel every quarter of the three decades above 20 Hz.
TEST (VocalMorph, WalksThroughTheVowels)
{
    for (int v = 1; v <= 3; ++v)
    {
        const float cutoff = 20.0f * static_cast<float> (std::pow (1000.0, v / 4.0));
        FilterState morph, vowel;
        morph.prepare (sr);
        vowel.prepare (sr);
        Noise noise;
        float worst = 0.0f, peak = 0.0f;
        for (int n = 0; n < 4096; ++n)
        {
            const float x = 0.5f * noise.next();
            const float expected = vowel.process (x, FormantA + v, 1000.0f, 0.5f, 1.0f);
            worst = std::max (worst, std::abs (morph.process (x, VocalMorph, cutoff, 0.5f, 1.0f) - expected));
            peak = std::max (peak, std::abs (expected));
        }
        EXPECT_LT (worst, 1.0e-3f * peak) << "vowel " << v;
    }
}

// Each formant of each vowel, sounded at its own frequency, against the sum of three
// bandpasses built from the vowel set written out here: a wrong entry in either
// table, a wrong damping or a wrong output gain shows.
constexpr double vowelHz[5][3] = {
    { 800, 1150, 2900 }, { 400, 1700, 2600 }, { 270, 2140, 2950 }, { 450, 800, 2830 }, { 325, 700, 2530 }
};
constexpr double vowelGain[5][3] = {
    { 1.0, 0.5, 0.2 }, { 1.0, 0.35, 0.2 }, { 1.0, 0.25, 0.2 }, { 1.0, 0.35, 0.1 }, { 1.0, 0.25, 0.1 }
};

double vowelModelGain (int v, double scale, double r, double f)
{
    const double k = 0.25 * (1.0 - r) + 0.03;
    std::complex<double> sum = 0.0;
    for (int i = 0; i < 3; ++i)
        sum += 1.4 * vowelGain[v][i] * bandpassResponse (f, scale * vowelHz[v][i], k);
    return std::abs (sum);
}

TEST (Formants, EveryVowelMatchesTheVowelSet)
{
    for (const float r : { 0.0f, 0.5f })
        for (int v = 0; v < 5; ++v)
            for (int j = 0; j < 3; ++j)
            {
                const double f = vowelHz[v][j];
                const double expected = vowelModelGain (v, 1.0, r, f);
                EXPECT_NEAR (steadyGain (FormantA + v, 1000.0f, r, f), expected, 0.002 * expected)
                    << "vowel " << v << ", formant " << j << ", resonance " << r;
            }
}

// The cutoff scales every formant: Formant O at 2 kHz is its table an octave up.
TEST (Formants, CutoffShiftsAllFormantsTogether)
{
    for (int j = 0; j < 3; ++j)
    {
        const double f = 2.0 * vowelHz[3][j];
        const double expected = vowelModelGain (3, 2.0, 0.5, f);
        EXPECT_NEAR (steadyGain (FormantO, 2000.0f, 0.5f, f), expected, 0.002 * expected) << "formant " << j;
    }
}

//==============================================================================
TEST (OctavePeaks, AboveHalfTheTopOnlyTheFirstBandRuns)
{
    FilterState state;
    state.prepare (sr);
    Noise noise;
    for (int n = 0; n < 256; ++n)
        state.process (noise.next(), OctavePeaks, 0.3f * static_cast<float> (sr), 0.5f, 1.0f);
    EXPECT_NE (state.svf[0], 0.0f);
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ (state.svf[i], 0.0f) << "element " << i;
}

TEST (OctavePeaks, AtTheTopItIsSilentAndItsStagesStandStill)
{
    FilterState state;
    state.prepare (sr);
    for (int i = 0; i < 8; ++i)
        state.svf[i] = 0.1f * static_cast<float> (i + 1);
    Noise noise;
    for (const float cutoff : { 0.45f * static_cast<float> (sr), 30000.0f })
        for (int n = 0; n < 64; ++n)
            ASSERT_EQ (state.process (noise.next(), OctavePeaks, cutoff, 0.5f, 1.0f), 0.0f);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (state.svf[i], 0.1f * static_cast<float> (i + 1));
}

//==============================================================================
struct QuantiseCase
{
    float x;
    float resonance;
    float expected;
};

class ResampleQuantiser : public ::testing::TestWithParam<QuantiseCase> {};

// A fresh state takes its first sample at once, so one call shows the quantiser.
TEST_P (ResampleQuantiser, RoundsToTheNearestStepHalvesAwayFromZero)
{
    const auto c = GetParam();
    FilterState state;
    state.prepare (sr);
    EXPECT_EQ (state.process (c.x, Resample, 1000.0f, c.resonance, 1.0f), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Steps, ResampleQuantiser, ::testing::Values (
    // r = 1: two bits, steps of 0.5.
    QuantiseCase { 0.25f, 1.0f, 0.5f }, QuantiseCase { -0.25f, 1.0f, -0.5f },
    QuantiseCase { 0.24f, 1.0f, 0.0f }, QuantiseCase { 0.74f, 1.0f, 0.5f },
    QuantiseCase { 0.76f, 1.0f, 1.0f }, QuantiseCase { -0.9f, 1.0f, -1.0f },
    // r = 0: sixteen bits, steps of 2^-15.
    QuantiseCase { 0.3f, 0.0f, 9830.0f / 32768.0f },
    QuantiseCase { 1.5f / 32768.0f, 0.0f, 2.0f / 32768.0f },
    // r = 0.5: nine bits, steps of 2^-8.
    QuantiseCase { 0.1f, 0.5f, 26.0f / 256.0f }));

// The hold runs at twice the cutoff: at sr / 8 a new sample every fourth call.
TEST (Resample, HoldsEachSampleForHalfACutoffPeriod)
{
    FilterState state;
    state.prepare (sr);
    const float cutoff = static_cast<float> (sr) / 8.0f;
    for (int n = 0; n < 16; ++n)
    {
        const float x = 0.25f + 0.01f * static_cast<float> (n);
        const int held = n < 3 ? 0 : ((n + 1) / 4) * 4 - 1;
        const float expected = 0.25f + 0.01f * static_cast<float> (held);
        EXPECT_NEAR (state.process (x, Resample, cutoff, 0.0f, 1.0f), expected, 1.0f / 32768.0f) << "sample " << n;
    }
}

// A NaN cutoff once used to leave the hold phase NaN for good, the output frozen.
TEST (Resample, RecoversFromANonFiniteCutoff)
{
    for (const int type : { Resample, ResampleLp })
        for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        {
            FilterState state;
            state.prepare (sr);
            for (int n = 0; n < 64; ++n)
                state.process (0.5f, type, 2000.0f, 0.0f, 1.0f);
            state.process (0.5f, type, bad, 0.0f, 1.0f);
            EXPECT_TRUE (std::isfinite (state.holdPhase));

            float last = 0.0f;
            for (int n = 0; n < 2048; ++n)
                last = state.process (-0.5f, type, 2000.0f, 0.0f, 1.0f);
            EXPECT_NEAR (last, -0.5f, 1.0e-3f) << "type " << type << ", cutoff " << bad;
        }
}

// Inputs that no integer could hold, or NaN, go to the blow-up check without ever
// meeting an integer conversion (the sanitizer build traps on one).
TEST (Resample, HugeOrNaNInputsAreCaughtByTheGuard)
{
    for (const int type : { Resample, ResampleLp, VocalMorph })
        for (const float x : { 1.0e30f, -3.0e9f, std::numeric_limits<float>::quiet_NaN() })
            for (const float r : { 0.0f, 1.0f })
            {
                FilterState state;
                state.prepare (sr);
                EXPECT_EQ (state.process (x, type, 1000.0f, r, 1.0f), 0.0f) << "type " << type << ", x " << x;
                EXPECT_EQ (state.holdPhase, 1.0f);
            }

    // A NaN cutoff reaches the morph's vowel index as NaN; it lands on vowel A.
    FilterState morph, vowel;
    morph.prepare (sr);
    vowel.prepare (sr);
    EXPECT_EQ (morph.process (0.1f, VocalMorph, std::numeric_limits<float>::quiet_NaN(), 0.5f, 1.0f),
               vowel.process (0.1f, FormantA, 1000.0f, 0.5f, 1.0f));
}

//==============================================================================
TEST (RingMod, QuarterRateCarrierFromZeroPhase)
{
    FilterState state;
    state.prepare (sr);
    const float cutoff = static_cast<float> (sr) / 4.0f;
    const float carrier[4] = { 1.0f, 0.0f, -1.0f, 0.0f };
    for (int n = 0; n < 8; ++n)
        EXPECT_NEAR (state.process (0.8f, RingMod, cutoff, 0.0f, 1.0f), 0.8f * carrier[n % 4], 1.0e-6f) << "sample " << n;
}

// Resonance 1 is half ring and half dry: the output swings between 0 and the input.
TEST (RingMod, FullResonanceAddsHalfTheDrySignal)
{
    FilterState state;
    state.prepare (sr);
    const float cutoff = static_cast<float> (sr) / 4.0f;
    const float expected[4] = { 1.0f, 0.5f, 0.0f, 0.5f };
    for (int n = 0; n < 8; ++n)
        EXPECT_NEAR (state.process (0.8f, RingMod, cutoff, 1.0f, 1.0f), 0.8f * expected[n % 4], 1.0e-6f) << "sample " << n;
}

//==============================================================================
// With a silent input the cutoff stays put: the decay of a loaded stage is exactly
// the Lowpass 12dB's.
TEST (FmLowpass, SilentInputBehavesAsLowpass12)
{
    FilterState fm, plain;
    fm.prepare (sr);
    plain.prepare (sr);
    fm.svf[0] = plain.svf[0] = 0.7f;
    fm.svf[1] = plain.svf[1] = -0.3f;
    for (int n = 0; n < 256; ++n)
        ASSERT_EQ (fm.process (0.0f, FmLowpass, 1500.0f, 0.7f, 1.0f), plain.process (0.0f, Lowpass12, 1500.0f, 0.7f, 1.0f));
}

// An input of 1/3 lifts the cutoff by one octave (three octaves per unit).
TEST (FmLowpass, OffsetOfOneThirdActsAnOctaveUp)
{
    FilterState fm, plain;
    fm.prepare (sr);
    plain.prepare (sr);
    // Both start settled on the offset, which passes at any cutoff.
    fm.svf[1] = plain.svf[1] = 1.0f / 3.0f;
    Noise noise;
    float worst = 0.0f;
    for (int n = 0; n < 4096; ++n)
    {
        const float x = 1.0f / 3.0f + 1.0e-4f * noise.next();
        worst = std::max (worst, std::abs (fm.process (x, FmLowpass, 1000.0f, 0.3f, 1.0f) - plain.process (x, Lowpass12, 2000.0f, 0.3f, 1.0f)));
    }
    EXPECT_LT (worst, 1.0e-6f);
}
} // namespace
