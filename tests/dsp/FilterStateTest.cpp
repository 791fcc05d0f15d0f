/*
 * Drives FilterState::process one sample at a time and compares the result with closed-form
 * responses, exact references or bounds. Gain figures come from responseDb, which feeds a sine
 * through a freshly prepared state and turns the steady gain into decibels, while run collects
 * whole output sequences for bitwise comparison. Other tests reach into the public fields: dirty
 * loads the running state with non-zero values and isCleared confirms that a reset or prepare has
 * put them back. Since process carries state from call to call, tests that compare two states must
 * prepare both and feed them in step. The expected decibel values assume the 48 kHz rate set here,
 * because the bilinear frequency warp depends on it.
 */
#include "DSP/FilterState.h"
#include "DSP/DspPrimitives.h"
#include "DSP/DspTypes.h"

#include "dsp/SineGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr double sr = 48000.0;

// The state is new on each call, so no measurement inherits ringing from the one before. Drive is
// fixed at 1, which leaves the input clipper out, and the small default amplitude lets types that
// saturate internally be compared with linear figures. Strongly resonant cases pass an even
// smaller amplitude.
double responseDb (int type, double frequency, float cutoff = 1000.0f, float resonance = 0.0f,
                   float amplitude = 0.01f)
{
    FilterState state;
    state.prepare (sr);
    return toDb (steadySineGain ([&] (float x) { return state.process (x, type, cutoff, resonance, 1.0f); },
                                 frequency, sr, amplitude));
}

// Deterministic noise in -1..1.
std::vector<float> noise (int length, uint32_t seed = 99u)
{
    // The generator relies on 32-bit unsigned wrap-around. Its upper 24 bits fit a float exactly,
    // so 0 maps to -1 and 16777215 to just under 1. The seed is taken by value, so equal arguments
    // give the same sequence on each call.
    std::vector<float> v (static_cast<size_t> (length));
    for (auto& x : v)
    {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float> (seed >> 8) / 8388608.0f - 1.0f;
    }
    return v;
}

// Both sides of a comparison can use this with the same input vector: each call starts from its
// own prepared state, so any difference comes from the settings alone.
std::vector<float> run (int type, float cutoff, float resonance, float drive, const std::vector<float>& in,
                        double rate = sr)
{
    FilterState state;
    state.prepare (rate);
    std::vector<float> out;
    for (const float x : in)
        out.push_back (state.process (x, type, cutoff, resonance, drive));
    return out;
}

// An == comparison would reject a NaN that came back unchanged and would accept -0 for +0.
// Comparing the bytes gets both right.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// Accepts zero of either sign, but neither NaN nor a subnormal remainder.
bool isZero (float v)
{
    return std::fpclassify (v) == FP_ZERO;
}

// The cleared hold phase is 1, not 0, which makes a fresh resampler take its first input at once.
// The sample rate and the phaser ratios are settings rather than running state, so they are not
// looked at here.
bool isCleared (const FilterState& s)
{
    for (const float v : s.svf)     if (! isZero (v)) return false;
    for (const float v : s.allpass) if (! isZero (v)) return false;
    for (const float v : s.ladder)  if (! isZero (v)) return false;
    for (const float v : s.comb.buffer) if (! isZero (v)) return false;
    return s.comb.writeIndex == 0 && isZero (s.combDamp) && isZero (s.phaserFeedback)
        && isZero (s.carrierPhase) && sameBits (s.holdPhase, 1.0f) && isZero (s.heldSample);
}

// Touches each field that isCleared inspects; a running value added to one belongs in the other
// too, or a reset that misses it goes unnoticed.
void dirty (FilterState& s)
{
    for (auto& v : s.svf)     v = 0.25f;
    for (auto& v : s.allpass) v = -0.125f;
    for (auto& v : s.ladder)  v = 0.5f;
    // 37 is not a multiple of any power-of-two line length above 1, so a write index that wraps at
    // the length ends off zero even in the 8-sample line of an unprepared state, where 37 mod 8 is
    // 5.
    for (int n = 0; n < 37; ++n) s.comb.write (0.3f);
    s.combDamp = 0.2f;
    s.phaserFeedback = 0.1f;
    s.carrierPhase = 0.6f;
    // It must also differ from 1, or isCleared could not tell it from a reset. At a 1 kHz cutoff
    // the phase moves on by 2 * 1000 / 48000, so 0.99 becomes about 1.03 and passes the threshold.
    s.holdPhase = 0.99f; // due, so the resample types take the next input
    s.heldSample = 0.9f;
}

//==============================================================================
struct ResponseCase
{
    int type;
    double frequency;
    double expectedDb;
    double toleranceDb;
};

class FilterResponse : public ::testing::TestWithParam<ResponseCase> {};

// Cutoff 1 kHz, resonance 0, no drive, 48 kHz.
TEST_P (FilterResponse, MatchesTheDesign)
{
    const auto c = GetParam();
    EXPECT_NEAR (responseDb (c.type, c.frequency), c.expectedDb, c.toleranceDb);
}

// The figures include the bilinear warp. Lowpass12 at 4 kHz sees tan(15 deg) / tan(3.75 deg) =
// 4.09 times the cutoff instead of 4, and 40 log10(4.09) gives -24.5 dB where the analog slope
// would give -24.1. At 10 kHz the ratio is 11.7, hence -42.7 rather than -40. Another sample rate
// would need new numbers.
INSTANTIATE_TEST_SUITE_P (Shapes, FilterResponse, ::testing::Values (
    ResponseCase { Lowpass12, 250.0, 0.0, 0.1 },   ResponseCase { Lowpass12, 1000.0, -3.0, 0.05 },
    ResponseCase { Lowpass12, 4000.0, -24.5, 0.2 }, ResponseCase { Lowpass12, 10000.0, -42.7, 0.2 },
    ResponseCase { Lowpass24, 250.0, 0.0, 0.1 },   ResponseCase { Lowpass24, 1000.0, -3.0, 0.05 },
    ResponseCase { Lowpass24, 4000.0, -49.0, 0.3 }, ResponseCase { Lowpass24, 10000.0, -85.0, 0.6 },
    ResponseCase { Highpass24, 250.0, -48.0, 0.5 }, ResponseCase { Highpass24, 1000.0, -3.0, 0.05 },
    ResponseCase { Highpass24, 4000.0, 0.0, 0.1 }, ResponseCase { Highpass24, 10000.0, 0.0, 0.1 },
    ResponseCase { Bandpass12, 250.0, -9.1, 0.1 }, ResponseCase { Bandpass12, 1000.0, 0.0, 0.05 },
    ResponseCase { Bandpass12, 4000.0, -9.2, 0.1 }, ResponseCase { Bandpass12, 10000.0, -18.4, 0.1 },
    ResponseCase { Allpass12, 250.0, 0.0, 0.2 },   ResponseCase { Allpass12, 1000.0, 0.0, 0.2 },
    ResponseCase { Allpass12, 4000.0, 0.0, 0.2 },  ResponseCase { Allpass12, 10000.0, 0.0, 0.2 },
    ResponseCase { Allpass24, 250.0, 0.0, 0.2 },   ResponseCase { Allpass24, 4000.0, 0.0, 0.2 },
    ResponseCase { MoogLp24, 1000.0, -12.0, 1.0 },
    // The ladder taps: four poles at -3 dB each at the cutoff.
    ResponseCase { MoogLp12, 1000.0, -6.02, 0.1 }, ResponseCase { MoogBp, 1000.0, 0.0, 0.1 },
    ResponseCase { MoogHp, 1000.0, -12.04, 0.1 },  ResponseCase { MoogHp, 250.0, -49.3, 0.5 },
    // Bandpass 6 dB: twice a one-pole high- and lowpass, unity at the cutoff.
    ResponseCase { Bandpass6, 1000.0, 0.0, 0.05 }, ResponseCase { Bandpass24, 1000.0, 0.0, 0.05 },
    ResponseCase { Bandpass24, 250.0, -18.1, 0.2 },
    // Peak: 1 + 0.5 at its centre.
    ResponseCase { Peak, 1000.0, 3.52, 0.05 },
    // Diode: 1.2 * 0.9 times three poles; Drive LP: 1.5 * 0.9 over k = 1.605.
    ResponseCase { DiodeLp18, 1000.0, -8.36, 0.1 }, ResponseCase { DriveLp12, 1000.0, -1.50, 0.1 },
    ResponseCase { DriveLp12, 250.0, 2.44, 0.1 }));

//==============================================================================
// The cascades are Butterworth sections: half power at the cutoff, flat in the
// passband, and the order's full slope a decade into the stopband.
struct SlopeCase { int type; bool lowpass; double slopeDbPerDecade; };

class ButterworthFamily : public ::testing::TestWithParam<SlopeCase> {};

TEST_P (ButterworthFamily, HalfPowerAtCutoffAndItsOrder)
{
    const auto c = GetParam();
    // The pre-warped coefficient puts the half-power point on the cutoff whatever the order, so
    // one figure, 10 log10(0.5), serves the whole family.
    EXPECT_NEAR (responseDb (c.type, 1000.0), -3.01, 0.05);
    // The first-order lowpass sets this tolerance: two octaves below its corner it has already
    // lost 10 log10(1 + 0.25^2) = 0.26 dB. The steeper cascades are much flatter there.
    EXPECT_NEAR (responseDb (c.type, c.lowpass ? 250.0 : 10000.0), 0.0, 0.3);
    // 100 Hz against a 10 Hz lowpass corner, 250 Hz against a 2500 Hz highpass corner.
    const double stop = c.lowpass ? responseDb (c.type, 100.0, 10.0f) : responseDb (c.type, 250.0, 2500.0f);
    // The low corners keep the warp small enough for a plain decade to count. With a 1 kHz corner,
    // Lowpass12 would read -42.7 dB at 10 kHz, outside the 0.8 dB allowed for its 40 dB slope. The
    // tolerance grows with the order because each section adds its own small deviation.
    EXPECT_NEAR (stop, -c.slopeDbPerDecade, 0.02 * c.slopeDbPerDecade);
}

INSTANTIATE_TEST_SUITE_P (Cascades, ButterworthFamily, ::testing::Values (
    SlopeCase { Lowpass6, true, 20.0 },   SlopeCase { Lowpass12, true, 40.0 },  SlopeCase { Lowpass18, true, 60.0 },
    SlopeCase { Lowpass24, true, 80.0 },  SlopeCase { Lowpass36, true, 120.0 }, SlopeCase { Lowpass48, true, 160.0 },
    SlopeCase { Highpass6, false, 20.0 }, SlopeCase { Highpass12, false, 40.0 }, SlopeCase { Highpass18, false, 60.0 },
    SlopeCase { Highpass24, false, 80.0 }, SlopeCase { Highpass36, false, 120.0 }, SlopeCase { Highpass48, false, 160.0 }));

TEST (FilterKernel, NotchesAreDeepAtTheirCentre)
{
    EXPECT_LT (responseDb (Notch12, 1000.0), -40.0);
    // Two notch sections in series double the depth in decibels, so the bound is twice that of
    // Notch12.
    EXPECT_LT (responseDb (Notch24, 1000.0), -80.0);
    // With damping 2 the gain is (w^2 - 1) / (w^2 + 1). The warped ratio w is 11.7 at 10 kHz,
    // which gives 136 / 138, or -0.13 dB.
    EXPECT_NEAR (responseDb (Notch12, 10000.0), -0.13, 0.05);
}

//==============================================================================
// Resonance: the last section's damping falls to 0.012, so its peak is 1 / 0.012.
struct PeakCase { int type; double expectedDb; };

TEST (FilterKernel, FullResonancePeaksAtTheCutoff)
{
    // At the cutoff a second-order low- or highpass section has gain 1 / k, so a cascade gives the
    // reciprocal of the product of its dampings. Only one damping falls with resonance; the others
    // keep their Butterworth values. Lowpass24 thus reaches 1 / (1.8478 * 0.012) = 45, or 33.1 dB,
    // and the 18 dB types take sqrt(0.5) from their one-pole stage. Bandpass12 stays at 0 dB
    // because its output is scaled by k, and Peak adds 4.5 times that band to the input.
    const PeakCase cases[] = {
        { Lowpass12, toDb (1.0 / 0.012) },
        { Highpass12, toDb (1.0 / 0.012) },
        { Lowpass24, toDb (1.0 / (1.8478 * 0.012)) },
        { Highpass24, toDb (1.0 / (1.8478 * 0.012)) },
        { Lowpass18, toDb (std::sqrt (0.5) / 0.012) },
        { Lowpass36, toDb (1.0 / (1.9319 * 1.4142 * 0.012)) },
        { Highpass36, toDb (1.0 / (1.9319 * 1.4142 * 0.012)) },
        { Lowpass48, toDb (1.0 / (1.9616 * 1.6629 * 1.1111 * 0.012)) },
        { Highpass48, toDb (1.0 / (1.9616 * 1.6629 * 1.1111 * 0.012)) },
        { Highpass18, toDb (std::sqrt (0.5) / 0.012) },
        { Bandpass12, 0.0 },
        { Peak, toDb (5.5) },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (responseDb (c.type, 1000.0, 1000.0f, 1.0f, 0.001f), c.expectedDb, 0.1) << "type " << c.type;
}

TEST (FilterKernel, NotchNarrowsWithResonance)
{
    // k falls from 2 to 0.07: half an octave off centre the notch is wide at r = 0, gone at r = 1.
    EXPECT_LT (responseDb (Notch12, 707.0, 1000.0f, 0.0f), -3.0);
    // At 707 Hz the gain is about 0.33 (-9.5 dB) for damping 2 and about 0.995 (-0.04 dB) for
    // damping 0.07, so both bounds leave room.
    EXPECT_GT (responseDb (Notch12, 707.0, 1000.0f, 1.0f), -0.1);
}

//==============================================================================
TEST (FilterKernel, BypassReturnsTheInputBitForBit)
{
    FilterState state;
    state.prepare (sr);
    // The list covers what the other types would change or answer with a reset: a negative zero, a
    // subnormal, values beyond the 10000 output bound, infinity and NaN. The cutoffs, resonance
    // and drive below lie outside their normal use as well, and Bypass must ignore them all.
    const float inputs[] = { 0.0f, -0.0f, 0.5f, -3.0e7f, 1.0e-40f, std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN() };
    for (const float x : inputs)
        for (const float cutoff : { -100.0f, 5.0f, 1.0e9f })
        {
            EXPECT_TRUE (sameBits (state.process (x, Bypass, cutoff, 7.0f, 200.0f), x)) << x;
        }
}

TEST (FilterKernel, DriveClipsOnlyAbove1point001)
{
    for (const int type : { Lowpass6, Lowpass12, MoogLp24, Notch24 })
    {
        // Both states run through the three comparisons in step, so each later one also depends on
        // the earlier calls having left equal stages behind.
        FilterState driven, plain;
        driven.prepare (sr);
        plain.prepare (sr);
        // At the threshold the drive is skipped altogether, not just the clipper: the input is not
        // even multiplied by 1.001.
        EXPECT_EQ (driven.process (2.0f, type, 1000.0f, 0.3f, 1.001f), plain.process (2.0f, type, 1000.0f, 0.3f, 1.0f));
        EXPECT_EQ (driven.process (2.0f, type, 1000.0f, 0.3f, 1.002f),
                   plain.process (softClip (2.0f * 1.002f), type, 1000.0f, 0.3f, 1.0f));
        EXPECT_EQ (driven.process (0.1f, type, 1000.0f, 0.3f, 40.0f),
                   plain.process (softClip (0.1f * 40.0f), type, 1000.0f, 0.3f, 1.0f));
    }
}

struct EquivalentCase { int type; float cutoffA, resonanceA, cutoffB, resonanceB; double rate; };

TEST (FilterKernel, OutOfRangeSettingsAreLimited)
{
    // Each row pairs a setting outside the limits with the limit itself: the cutoff is held within
    // 10 Hz and 0.45 times the rate, the resonance within 0 and 1. The rate is part of the row
    // because the upper cutoff limit follows it; 19845 Hz is 0.45 * 44100.
    const EquivalentCase cases[] = {
        { Lowpass12, 5.0f, 0.5f, 10.0f, 0.5f, 48000.0 },
        { Highpass48, -1.0f, 0.5f, 10.0f, 0.5f, 48000.0 },
        { Lowpass24, 30000.0f, 0.5f, 19845.0f, 0.5f, 44100.0 },
        { MoogLp24, 30000.0f, 0.5f, 19845.0f, 0.5f, 44100.0 },
        { Bandpass24, 1000.0f, 1.5f, 1000.0f, 1.0f, 48000.0 },
        { Lowpass24, 1000.0f, -0.2f, 1000.0f, 0.0f, 48000.0 },
        { DiodeLp18, 1000.0f, 1.5f, 1000.0f, 1.0f, 48000.0 },
        { DriveLp12, 1000.0f, -0.2f, 1000.0f, 0.0f, 48000.0 },
    };
    const auto in = noise (512);
    for (const auto& c : cases)
        EXPECT_EQ (run (c.type, c.cutoffA, c.resonanceA, 1.0f, in, c.rate),
                   run (c.type, c.cutoffB, c.resonanceB, 1.0f, in, c.rate)) << "type " << c.type;
}

TEST (FilterKernel, FreshAndResetStatesHoldPhaseOne)
{
    FilterState state;
    EXPECT_EQ (state.sampleRate, 44100.0f);
    EXPECT_EQ (state.comb.buffer.size(), 8u);
    EXPECT_TRUE (isCleared (state));
    // This state has never been prepared, so reset also has to work on the 8-sample line.
    dirty (state);
    state.reset();
    EXPECT_TRUE (isCleared (state));
}

TEST (FilterKernel, PrepareSizesTheCombAndFillsThePhaserRatios)
{
    // The line needs room for sr / 8 + 12 samples, rounded up to a power of two: 5524.5 and 6012
    // both lead to 8192, while 12012 at 96 kHz leads to 16384.
    const struct { double rate; size_t combLength; } cases[] = { { 44100.0, 8192 }, { 48000.0, 8192 }, { 96000.0, 16384 } };
    for (const auto& c : cases)
    {
        FilterState state;
        // Dirtied before prepare, so that the cleared state below is the work of prepare and not
        // just what the constructor left.
        dirty (state);
        state.prepare (c.rate);
        EXPECT_EQ (state.sampleRate, static_cast<float> (c.rate));
        EXPECT_EQ (state.comb.buffer.size(), c.combLength);
        EXPECT_TRUE (isCleared (state));
    }

    FilterState state;
    state.prepare (48000.0);
    // The rows serve 4, 8 and 12 stages. Stage i of N has the ratio 1.18^(i - (N - 1) / 2), which
    // spreads the stages evenly around 1 on a log scale: 0.78 to 1.28 for four stages. Opposite
    // ends therefore multiply to 1, as the check on the second row uses.
    EXPECT_NEAR (state.phaserSpread[0][0], std::pow (1.18, -1.5), 1.0e-6);
    EXPECT_NEAR (state.phaserSpread[0][3], std::pow (1.18, 1.5), 1.0e-6);
    EXPECT_NEAR (state.phaserSpread[1][0] * state.phaserSpread[1][7], 1.0, 1.0e-6);
    EXPECT_NEAR (state.phaserSpread[2][11], std::pow (1.18, 5.5), 1.0e-5);
}

// Every type but Bypass answers a NaN with 0 and a wholly cleared state.
class FilterBlowUp : public ::testing::TestWithParam<int> {};

TEST_P (FilterBlowUp, NanInputResetsEverything)
{
    FilterState state;
    state.prepare (sr);
    // Without this a type that returned 0 but skipped the reset would still pass on its fresh
    // state.
    dirty (state);
    EXPECT_EQ (state.process (std::numeric_limits<float>::quiet_NaN(), GetParam(), 1000.0f, 0.5f, 1.0f), 0.0f);
    EXPECT_TRUE (isCleared (state));
}

// The range starts at 1 because type 0, Bypass, hands a NaN straight back. Its end is exclusive
// and follows the type count, so added types are covered without a change here.
INSTANTIATE_TEST_SUITE_P (AllTypes, FilterBlowUp, ::testing::Range (1, static_cast<int> (numFilterTypes)));

TEST (FilterKernel, OutputAboveTenThousandResets)
{
    // An unknown type passes the driven input, so the bound itself can be probed.
    FilterState state;
    state.prepare (sr);
    // Exactly 10000 of either sign still passes; only a magnitude above it triggers the reset.
    EXPECT_EQ (state.process (10000.0f, 99, 1000.0f, 0.0f, 1.0f), 10000.0f);
    EXPECT_EQ (state.process (-10000.0f, 99, 1000.0f, 0.0f, 1.0f), -10000.0f);
    dirty (state);
    EXPECT_EQ (state.process (10001.0f, 99, 1000.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_TRUE (isCleared (state));
    dirty (state);
    EXPECT_EQ (state.process (std::numeric_limits<float>::infinity(), Lowpass12, 1000.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_TRUE (isCleared (state));
    // The next call starts from silence.
    FilterState fresh;
    fresh.prepare (sr);
    EXPECT_EQ (state.process (0.3f, Lowpass12, 1000.0f, 0.0f, 1.0f), fresh.process (0.3f, Lowpass12, 1000.0f, 0.0f, 1.0f));
}

TEST (FilterKernel, SwitchingTypeKeepsTheStages)
{
    FilterState state;
    state.prepare (sr);
    for (const float x : noise (300))
        state.process (x, Lowpass24, 800.0f, 0.4f, 1.0f);

    FilterState copy;
    copy.prepare (sr);
    // Only the SVF stages are carried over. If the switched filter drew on any other leftover
    // state, its output would differ from this copy.
    std::memcpy (copy.svf, state.svf, sizeof (state.svf));
    // Guards the test itself: with empty stages, kept and cleared state could not be told apart.
    ASSERT_NE (copy.svf[0], 0.0f);

    FilterState fresh;
    fresh.prepare (sr);
    const float switched = state.process (0.2f, Bandpass24, 800.0f, 0.4f, 1.0f);
    EXPECT_EQ (switched, copy.process (0.2f, Bandpass24, 800.0f, 0.4f, 1.0f));
    // The fresh filter shows what the output would be if a type change cleared the stages.
    EXPECT_NE (switched, fresh.process (0.2f, Bandpass24, 800.0f, 0.4f, 1.0f));
}

TEST (FilterKernel, OnePoleTypesShareTheirElements)
{
    // Lowpass 6 dB and Highpass 6 dB run on the same element, so together they sum to the input.
    FilterState state;
    state.prepare (sr);
    for (const float x : noise (200))
    {
        // The copy is taken before the step because each call advances the element. Running both
        // types on one state would move it twice per input, and the two outputs would no longer
        // belong to the same sample.
        FilterState twin = state;
        const float low = state.process (x, Lowpass6, 700.0f, 0.0f, 1.0f);
        const float high = twin.process (x, Highpass6, 700.0f, 0.0f, 1.0f);
        EXPECT_NEAR (low + high, x, 1.0e-6f);
        // Exact equality holds because both types update the element in the same way and differ
        // only in the output they take from it.
        EXPECT_EQ (state.allpass[0], twin.allpass[0]);
    }
}

TEST (FilterKernel, DriveLowpassSaturatesItsFirstIntegrator)
{
    // A loud input at the cutoff keeps the first integrator within +-2.
    FilterState state;
    state.prepare (sr);
    for (int n = 0; n < 4000; ++n)
    {
        // 0.13 radians per sample is about 993 Hz at 48 kHz, close to the cutoff. Drive stays at
        // 1, so the amplitude of 20 reaches the filter without the input clipper, and the bound
        // rests on the saturation inside it.
        state.process (20.0f * std::sin (0.13f * n), DriveLp12, 1000.0f, 1.0f, 1.0f);
        ASSERT_LE (std::abs (state.svf[0]), 2.0f);
    }
}

TEST (FilterKernel, LoudLadderStaysBounded)
{
    // The clipper inside the feedback loop keeps full resonance from running away.
    for (const int type : { MoogLp24, MoogLp12, MoogBp, MoogHp, DiodeLp18 })
    {
        FilterState state;
        state.prepare (sr);
        float peak = 0.0f;
        for (const float x : noise (20000))
            peak = std::max (peak, std::abs (state.process (x, type, 2000.0f, 1.0f, 100.0f)));
        // A ladder that stayed silent would satisfy the upper bound too, so some output is
        // required.
        EXPECT_GT (peak, 0.0f) << "type " << type;
        EXPECT_LT (peak, 100.0f) << "type " << type;
    }
}
} // namespace

namespace
{
TEST (FilterKernel, CutoffAndRateChangesTakeEffectAtTheNextSample)
{
    // Reference: the 12 dB lowpass built straight from the SVF step with its own tangent.
    FilterState state;
    state.prepare (48000.0);
    float reference[2] {};
    // The repeated values test a cutoff that stays the same between samples as well as one that
    // jumps, and the last two lie outside the limits. 30000 is cut to 21600 at 48 kHz but passes
    // untouched at 96 kHz, where the limit is 43200.
    const float cutoffs[] = { 500.0f, 500.0f, 2000.0f, 700.0f, 700.0f, 30000.0f, 2.0f };
    const auto in = noise (140);
    for (size_t n = 0; n < in.size(); ++n)
    {
        if (n == 70)
            state.sampleRate = 96000.0f; // as prepare would, without clearing the reference
        // Read after the change above, so the reference moves to the new rate on the same sample
        // as the filter.
        const float rate = state.sampleRate;
        const float fc = std::min (std::max (cutoffs[n % 7], 10.0f), 0.45f * rate);
        const float expected = svfLowpass (reference, in[n], std::tan (dspPi * fc / rate), 1.4142f);
        // The comparison is exact, so the tangent has to be formed in the same way and precision
        // as in the kernel, and the damping is the kernel's 1.4142, not a more precise square root
        // of two.
        ASSERT_EQ (state.process (in[n], Lowpass12, cutoffs[n % 7], 0.0f, 1.0f), expected) << n;
    }
}
} // namespace

namespace
{
// The bilinear SVF with prewarped g is the analog section at W = tan(pi f / sr) / g,
// so a 12 dB type's response is known in closed form for its damping.
struct SectionCase { int type; float resonance; double frequency; };

// w is the frequency relative to the cutoff, so s = j at the cutoff and the denominator shrinks to
// jk. That makes Bandpass12 exactly 1 there and Peak 1 + 4r + 0.5. A type without a formula yields
// gain 0, which none of the cases expects.
std::complex<double> analogSection (int type, double k, double w, double r)
{
    const std::complex<double> s (0.0, w);
    const auto den = 1.0 + k * s + s * s;
    switch (type)
    {
        case Lowpass12:  return 1.0 / den;
        case Highpass12: return s * s / den;
        case Bandpass12: return k * s / den;
        case Notch12:    return (1.0 + s * s) / den;
        case Peak:       return 1.0 + (4.0 * r + 0.5) * k * s / den;
        default:         return 0.0;
    }
}

// The damping falls linearly with resonance: to 0.07 for the notch and to 0.012 for the others at
// r = 1. For example, Lowpass12 at r = 0.5 has 0.7131, so its gain at the cutoff is 1 / 0.7131, or
// 2.9 dB.
double dampingOf (int type, double r)
{
    if (type == Notch12) return 2.0 - 1.93 * r;
    if (type == Peak)    return 1.0 - 0.988 * r;
    return 1.4142 - 1.4022 * r;
}

TEST (FilterKernel, SecondOrderTypesFollowTheirDampingLaw)
{
    const SectionCase cases[] = {
        { Lowpass12, 0.5f, 1000.0 }, { Lowpass12, 0.8f, 1500.0 }, { Highpass12, 0.5f, 700.0 },
        { Highpass12, 0.9f, 1000.0 }, { Bandpass12, 0.3f, 1400.0 }, { Bandpass12, 0.95f, 1100.0 },
        { Notch12, 0.5f, 707.0 }, { Notch12, 1.0f, 900.0 }, { Notch12, 0.0f, 1300.0 },
        { Peak, 0.25f, 1000.0 }, { Peak, 0.7f, 1200.0 },
    };
    const double g = std::tan (3.1415927 * 1000.0 / sr);
    for (const auto& c : cases)
    {
        // Dividing the two tangents applies the bilinear warp: 1000 Hz gives 1, but 1500 Hz gives
        // about 1.503 instead of 1.5.
        const double w = std::tan (3.141592653589793 * c.frequency / sr) / g;
        const double expected = toDb (std::abs (analogSection (c.type, dampingOf (c.type, c.resonance), w, c.resonance)));
        EXPECT_NEAR (responseDb (c.type, c.frequency, 1000.0f, c.resonance, 0.001f), expected, 0.05)
            << "type " << c.type << ", r = " << c.resonance << ", " << c.frequency << " Hz";
    }
}

TEST (FilterKernel, LadderTapsUnderFeedback)
{
    // At the cutoff each pole is 1 / (1 + j), so four of them give -1/4 and the loop
    // 1 / (1 - fb / 4), with fb = 4.15 r. The make-up sqrt(1 + fb) scales both the
    // input and the taps, which keeps the passband at unity.
    const double fb = 4.15 * 0.5, makeUp = 1.0 + fb, loop = 1.0 / (1.0 - fb / 4.0);
    const PeakCase cases[] = {
        { MoogLp24, toDb (makeUp * 0.25 * loop) },
        { MoogHp, toDb (makeUp * 0.25 * loop) },
        { MoogLp12, toDb (makeUp * 0.5 * loop) },
        { MoogBp, toDb (makeUp * loop) },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (responseDb (c.type, 1000.0, 1000.0f, 0.5f, 0.001f), c.expectedDb, 0.05) << "type " << c.type;
    // Far below the cutoff the four poles pass almost everything, so the loop gain is close to 1 /
    // (1 + fb) and cancels the make-up.
    EXPECT_NEAR (responseDb (MoogLp24, 100.0, 1000.0f, 0.5f, 0.001f), 0.0, 0.1);
}
} // namespace

namespace
{
// A steady level settles every pole on the input, leaving only the clippers in the path.
TEST (FilterKernel, SteadyDcThroughTheSaturatingTypes)
{
    const struct { int type; float x; float expected; } cases[] = {
        { MoogLp24, 0.8f, softClip (0.8f) },
        { MoogLp12, -1.5f, softClip (-1.5f) },
        { DiodeLp18, 0.5f, 0.9f * softClip (softClip (1.2f * 0.5f)) },
        { DiodeLp18, -2.0f, 0.9f * softClip (softClip (1.2f * -2.0f)) },
        { DriveLp12, 0.5f, 0.9f * softClip (1.5f * 0.5f) },
    };
    for (const auto& c : cases)
    {
        FilterState state;
        state.prepare (sr);
        float y = 0.0f;
        // At a 1 kHz cutoff a pole settles with a time constant of about 8 samples, so 20000 calls
        // leave no transient and only the last output needs checking.
        for (int n = 0; n < 20000; ++n)
            y = state.process (c.x, c.type, 1000.0f, 0.0f, 1.0f);
        EXPECT_NEAR (y, c.expected, 1.0e-4f) << "type " << c.type << ", x = " << c.x;
    }
}
} // namespace
