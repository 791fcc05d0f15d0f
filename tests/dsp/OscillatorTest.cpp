/*
 * Drives the oscillator one sample at a time and compares output and state with closed-form
 * values, a reference random generator or a measured spectrum. A note becomes a phase increment
 * through oscillatorIncrement, and oscillatorStep returns the value at the current phase before
 * moving the phases on, so a test can write a phase into OscillatorState and know what the next
 * call gives. Random draws are checked against a second juce::Random with the same seed, which
 * works only while both sides draw equally often. The helpers at the top render sample runs and
 * measure alias level with an FFT; the last test holds oscillatorAdvance to the same state changes
 * as oscillatorStep.
 */
#include <gtest/gtest.h>

#include "DSP/Oscillator.h"
#include "DSP/RandomDraw.h"
#include "Params/Enums.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
    // oscillatorStep takes a plain int, which lets tests also pass values outside the enum.
    constexpr int waveIndex (OscWave w) { return static_cast<int> (w); }
    constexpr double pi = juce::MathConstants<double>::pi;

    // A juce::Random given the same seed repeats this oscillator's draws in order.
    OscillatorState seededOscillator (juce::int64 seed)
    {
        OscillatorState osc;
        osc.noiseRng.setSeed (seed);
        return osc;
    }

    // In-place iterative radix-2 FFT; the size must be a power of two.
    void fft (std::vector<std::complex<double>>& a)
    {
        const size_t n = a.size();
        // Bit-reversal reordering: j counts upward with its bits mirrored, carrying from the top
        // bit down. For n = 8, i = 1, 2, 3 gives j = 4, 2, 6. Swapping only when i < j keeps a
        // pair from being swapped back later.
        for (size_t i = 1, j = 0; i < n; ++i)
        {
            size_t bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap (a[i], a[j]);
        }
        // Merges sorted blocks of len / 2 into blocks of len. The negative angle makes this the
        // forward transform; no scaling by n is applied, which is harmless while only ratios of
        // magnitudes are used.
        for (size_t len = 2; len <= n; len <<= 1)
        {
            const std::complex<double> w = std::polar (1.0, -2.0 * pi / static_cast<double> (len));
            for (size_t i = 0; i < n; i += len)
            {
                std::complex<double> wk (1.0, 0.0);
                for (size_t k = 0; k < len / 2; ++k)
                {
                    // Both inputs are copied before either slot is overwritten, since the two
                    // outputs each need both of them.
                    const auto u = a[i + k];
                    const auto v = a[i + k + len / 2] * wk;
                    a[i + k] = u + v;
                    a[i + k + len / 2] = u - v;
                    wk *= w;
                }
            }
        }
    }

    // Magnitude spectrum of a Blackman-Harris-windowed signal (sidelobes near -92 dB).
    std::vector<double> magnitudeSpectrum (const std::vector<float>& x)
    {
        const size_t n = x.size();
        std::vector<std::complex<double>> a (n);
        for (size_t i = 0; i < n; ++i)
        {
            // Dividing by n rather than n - 1 gives the periodic form of the window. It falls to
            // 0.00006 at i = 0, so a signal that does not fill the block with whole cycles leaks
            // little into distant bins.
            const double t = 2.0 * pi * static_cast<double> (i) / static_cast<double> (n);
            const double w = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2 * t) - 0.01168 * std::cos (3 * t);
            a[i] = x[i] * w;
        }
        fft (a);
        // For real input the upper half mirrors the lower, so n / 2 bins are enough.
        std::vector<double> mag (n / 2);
        for (size_t i = 0; i < n / 2; ++i)
            mag[i] = std::abs (a[i]);
        return mag;
    }

    // Level of the fundamental over the strongest component below maxHz that is
    // neither a harmonic nor DC, in dB.
    double harmonicCleanlinessDb (const std::vector<float>& x, double f0, double sampleRate, double maxHz)
    {
        // The length of x must be a power of two for the FFT, and f0 must be the frequency
        // actually rendered, or the higher harmonics drift out of their guard bands and count as
        // dirt.
        const auto mag = magnitudeSpectrum (x);
        const double binHz = sampleRate / static_cast<double> (x.size());
        const double guardBins = 8.0; // the window's main lobe is 4 bins either side

        double fundamental = 0.0;
        double worst = 0.0;
        for (size_t k = 0; k < mag.size(); ++k)
        {
            const double hz = static_cast<double> (k) * binHz;
            // Bins rise in frequency, so nothing after this one can be in range.
            if (hz > maxHz)
                break;
            // Nearest harmonic number; 0 stands for DC. Bins within the guard of DC or of
            // harmonics from 2 up fall through both branches below and count for neither side.
            const long harmonic = std::lround (hz / f0);
            const double distance = std::abs (hz - static_cast<double> (harmonic) * f0) / binHz;
            if (harmonic == 1 && distance <= guardBins)
                fundamental = std::max (fundamental, mag[k]);
            else if (distance > guardBins)
                worst = std::max (worst, mag[k]);
        }
        // Magnitudes, not powers, hence the factor 20. Equal levels give 0 dB and a larger result
        // is cleaner.
        return 20.0 * std::log10 (fundamental / worst);
    }

    // Advances the caller's oscillator, so a second call continues where the first stopped.
    std::vector<float> render (OscillatorState& osc, int wave, float dt, size_t count)
    {
        std::vector<float> out (count);
        for (auto& v : out)
            v = oscillatorStep (osc, wave, dt);
        return out;
    }
}

TEST (OscillatorIncrement, FollowsNoteTuneAndPitchModulationWithinItsLimits)
{
    constexpr float inf = std::numeric_limits<float>::infinity();

    struct Case { int note; float tune; float pitchMod; float sr; float expected; };
    // Expected values are cycles per sample. In the fourth row, note 81 with -0.5 of modulation
    // drops 12 semitones to note 69, which is 440 Hz.
    const Case cases[] = {
        { 69,   0.0f,  0.0f, 48000.0f, 440.0f / 48000.0f },
        { 69,  12.0f,  0.0f, 48000.0f, 880.0f / 48000.0f },
        { 69,   0.0f,  0.5f, 48000.0f, 880.0f / 48000.0f },   // 24 semitones per unit
        { 81,   0.0f, -0.5f, 44100.0f, 440.0f / 44100.0f },
        { 48,   0.0f,  0.0f, 48000.0f, 130.8128f / 48000.0f },
        { 127, 48.0f,  1.0f, 48000.0f, 0.45f },                // capped at 0.45 of the rate
        { 127, 48.0f,  0.0f, 48000.0f, 0.45f },
        { 60,   0.0f,  inf,  48000.0f, 0.45f },
        { 60,   0.0f, -inf,  48000.0f, 0.0f },
    };

    // The relative part of the tolerance vanishes when 0 is expected, so a small absolute part is
    // added.
    for (const auto& c : cases)
        EXPECT_NEAR (oscillatorIncrement (c.note, c.tune, c.pitchMod, c.sr), c.expected, c.expected * 1e-5f + 1e-9f)
            << "note " << c.note << " tune " << c.tune << " mod " << c.pitchMod;

    // NaN is not caught by the limits but passes through, so the phase handling in the step has to
    // cope with it.
    EXPECT_TRUE (std::isnan (oscillatorIncrement (60, 0.0f, std::numeric_limits<float>::quiet_NaN(), 48000.0f)));
}

TEST (OscillatorStep, PlaysTheFrequencyOfTheNoteAndTune)
{
    struct Case { int note; float tune; int cyclesPerSecond; };
    const Case cases[] = { { 69, 0.0f, 440 }, { 69, 12.0f, 880 }, { 57, 0.0f, 220 } };

    for (const auto& c : cases)
    {
        auto osc = seededOscillator (1);
        const float dt = oscillatorIncrement (c.note, c.tune, 0.0f, 48000.0f);
        // 48000 samples at 48 kHz last one second, so the count of upward zero crossings is the
        // frequency in Hz. The margin of one covers a cycle cut off at either end.
        const auto x = render (osc, waveIndex (OscWave::Sine), dt, 48000);
        int rising = 0;
        for (size_t n = 1; n < x.size(); ++n)
            rising += (x[n - 1] < 0.0f && x[n] >= 0.0f) ? 1 : 0;
        EXPECT_NEAR (rising, c.cyclesPerSecond, 1) << "note " << c.note << " tune " << c.tune;
    }
}

TEST (OscillatorWaves, ValuesAwayFromTheEdges)
{
    struct Case { OscWave wave; double phase; float expected; };
    // Pulse levels are offset so that a cycle averages zero: 0.25 x 1.5 - 0.75 x 0.5 = 0, and 0.1
    // x 1.8 - 0.9 x 0.2 = 0. HalfSine is twice the positive half of a sine less 0.64, hence 1.36
    // at its top and -0.64 where the sine is negative.
    const Case cases[] = {
        { OscWave::Sine,        0.25,  1.0f },
        { OscWave::Triangle,    0.0,  -1.0f },
        { OscWave::Triangle,    0.5,   1.0f },
        { OscWave::Saw,         0.25, -0.5f },
        { OscWave::Ramp,        0.25,  0.5f },
        { OscWave::Square,      0.25,  1.0f },
        { OscWave::Square,      0.75, -1.0f },
        { OscWave::Pulse25,     0.1,   1.5f },
        { OscWave::Pulse25,     0.6,  -0.5f },
        { OscWave::Pulse10,     0.05,  1.8f },
        { OscWave::Pulse10,     0.5,  -0.2f },
        { OscWave::SineOctave,  0.125, 0.65f * std::sqrt (0.5f) + 0.35f },
        { OscWave::HalfSine,    0.25,  1.36f },
        { OscWave::HalfSine,    0.75, -0.64f },
        { OscWave::Parabola,    0.5,   1.0f },
        { OscWave::Parabola,    0.0,  -1.0f },
        { OscWave::Parabola,    0.25,  0.5f },
    };

    for (const auto& c : cases)
    {
        OscillatorState osc;
        osc.oscPhase = c.phase;
        // The small increment keeps the edge smoothing, which reaches one increment either side of
        // a step, away from the phases chosen for the stepped waves.
        EXPECT_NEAR (oscillatorStep (osc, waveIndex (c.wave), 0.001f), c.expected, 2e-6f)
            << "wave " << waveIndex (c.wave) << " at " << c.phase;
    }
}

TEST (OscillatorWaves, UnknownWaveIsSilentWhileThePhaseAdvances)
{
    for (int wave : { -1, 15, 99 })
    {
        OscillatorState osc;
        osc.oscPhase = 0.3;
        EXPECT_EQ (oscillatorStep (osc, wave, 0.01f), 0.0f);
        // The tolerance absorbs the difference between the float 0.01f and the double 0.01.
        EXPECT_NEAR (osc.oscPhase, 0.31, 1e-9);
    }
}

TEST (OscillatorPolyBlep, ResidualAroundTheEdge)
{
    const float dt = 0.1f;
    struct Case { float t; float expected; };
    // With x = t / dt just after the edge the residual is 2x - x² - 1, so t = 0.05 gives 1 - 0.25
    // - 1 = -0.25. Just before the edge, with x = (t - 1) / dt, it is (x + 1)², so t = 0.99 gives
    // 0.9² = 0.81. Further away it is zero.
    const Case cases[] = {
        { 0.0f,  -1.0f },
        { 0.05f, -0.25f },
        { 0.1f,   0.0f },
        { 0.5f,   0.0f },
        { 0.95f,  0.25f },
        { 0.99f,  0.81f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (polyBlep (c.t, dt), c.expected, 1e-5f) << "t " << c.t;

    // A zero or negative increment leaves no width to smooth over, and the result must be 0 rather
    // than 0 / 0.
    EXPECT_EQ (polyBlep (0.0f, 0.0f), 0.0f);
    EXPECT_EQ (polyBlep (0.99f, -0.1f), 0.0f);
}

TEST (OscillatorPolyBlep, SawStartsAndEndsItsCycleAtZero)
{
    // The step of the saw is replaced by a smooth passage through 0.
    const float dt = 0.02f;
    OscillatorState osc;
    osc.oscPhase = 0.0;
    // The bare saw is -1 here and the residual is also -1; subtracting it leaves 0.
    EXPECT_NEAR (oscillatorStep (osc, waveIndex (OscWave::Saw), dt), 0.0f, 1e-6f);
    // Just before the wrap, +1 meets a residual of almost +1. The phase sits 5e-6 of an increment
    // short of the edge, which leaves about 1e-5, hence the wider tolerance.
    osc.oscPhase = 1.0 - 1e-7;
    EXPECT_NEAR (oscillatorStep (osc, waveIndex (OscWave::Saw), dt), 0.0f, 1e-4f);
}

TEST (OscillatorSpectrum, PolyBlepSawKeepsAliasesWellBelowTheFundamental)
{
    const float sr = 48000.0f;
    const float dt = oscillatorIncrement (100, 0.0f, 0.0f, sr);
    // Taken back from the rounded float increment, so the harmonic grid matches what is really
    // played.
    const double f0 = static_cast<double> (dt) * sr;
    // 65536 samples, a power of two as the FFT needs, giving bins of about 0.73 Hz.
    const size_t n = 1 << 16;

    OscillatorState osc;
    const auto saw = render (osc, waveIndex (OscWave::Saw), dt, n);
    // At about 2637 Hz, harmonic 13 lies near 34281 Hz and folds to about 13719 Hz, some 530 Hz
    // from harmonic 5. Aliases like this fall well outside the guard bands and are measured.
    const double below16k = harmonicCleanlinessDb (saw, f0, sr, 16000.0);
    EXPECT_GE (below16k, 35.0);

    // The measure itself must see the aliasing of a naive saw.
    std::vector<float> naive (n);
    // The same phase sequence as the rendered saw but without the edge residual, so the two
    // figures differ by the smoothing alone.
    double p = 0.0;
    for (auto& v : naive)
    {
        v = 2.0f * static_cast<float> (p) - 1.0f;
        p += dt;
        p -= std::floor (p);
    }
    const double naiveBelow16k = harmonicCleanlinessDb (naive, f0, sr, 16000.0);
    EXPECT_LT (naiveBelow16k, 30.0);
    RecordProperty ("polyBlepDb", std::to_string (below16k));
    RecordProperty ("naiveDb", std::to_string (naiveBelow16k));
}

TEST (OscillatorSpectrum, WavesHaveTheirMeans)
{
    // A half-rectified sine averages 1 / pi; doubled and lowered by 0.64 that is about -0.0034.
    const double halfSineMean = 2.0 / pi - 0.64; // a small negative offset, kept as it is

    struct Case { OscWave wave; float dt; double startPhase; size_t samples; double mean; double tolerance; };
    // The short rows span whole cycles, for example 128 x 64 samples at 1/128 make 64 cycles. The
    // long rows do not, but over thousands of cycles the unfinished last one weighs far less than
    // the tolerance.
    const Case cases[] = {
        { OscWave::Square,   1.0f / 128.0f, 0.3, 128 * 64, 0.0, 1e-3 },   // whole cycles
        { OscWave::Pulse25,  1.0f / 128.0f, 0.3, 128 * 64, 0.0, 1e-3 },
        { OscWave::Pulse10,  1.0f / 128.0f, 0.3, 128 * 64, 0.0, 1e-3 },
        { OscWave::Square,   1.0f / 16.0f,  0.0, 16 * 512, 0.0, 1e-3 },   // edges on sample points
        { OscWave::Pulse25,  1.0f / 16.0f,  0.0, 16 * 512, 0.0, 1e-3 },
        { OscWave::Pulse10,  1.0f / 16.0f,  0.0, 16 * 512, 0.0, 1e-3 },
        { OscWave::Pulse10,  440.0f / 48000.0f, 0.0, 1 << 21, 0.0, 1e-3 }, // many cycles of a real note
        { OscWave::Pulse25,  2637.02f / 48000.0f, 0.0, 1 << 21, 0.0, 1e-3 },
        { OscWave::Saw,      440.0f / 48000.0f, 0.0, 1 << 21, 0.0, 1e-3 },
        { OscWave::HalfSine, 1.0f / 1024.0f, 0.0, 1024 * 16, halfSineMean, 1e-5 },
    };

    for (const auto& c : cases)
    {
        OscillatorState osc;
        osc.oscPhase = c.startPhase;
        // Summed in double, so that two million float samples do not build up rounding error of
        // their own.
        double sum = 0.0;
        for (size_t i = 0; i < c.samples; ++i)
            sum += oscillatorStep (osc, waveIndex (c.wave), c.dt);
        EXPECT_NEAR (sum / static_cast<double> (c.samples), c.mean, c.tolerance)
            << "wave " << waveIndex (c.wave) << " dt " << c.dt;
    }
}

TEST (OscillatorSuperSaw, DetunedPhasesAdvanceOnlyWhileSelected)
{
    const float dt = 0.01f;
    OscillatorState osc;
    oscillatorStep (osc, waveIndex (OscWave::Saw), dt);
    // Stepping another wave leaves the detuned phases exactly at their start values.
    EXPECT_EQ (osc.superSawPhase[0], 0.31);
    EXPECT_EQ (osc.superSawPhase[1], 0.67);

    oscillatorStep (osc, waveIndex (OscWave::SuperSaw), dt);
    EXPECT_DOUBLE_EQ (osc.superSawPhase[0], 0.31 + 1.007 * static_cast<double> (dt));
    EXPECT_DOUBLE_EQ (osc.superSawPhase[1], 0.67 + 0.993 * static_cast<double> (dt));

    // Three saws at 0.4 each peak at about 1.2 once they line up.
    float peak = 0.0f;
    // These 200 main cycles are enough for alignment: against the main phase the detuned ones
    // drift by 0.007 per cycle in opposite directions, so 0.31 reaches 1 after about 99 cycles and
    // 0.67 reaches 0 after about 96.
    for (int i = 0; i < 200000; ++i)
        peak = std::max (peak, std::abs (oscillatorStep (osc, waveIndex (OscWave::SuperSaw), 0.001f)));
    EXPECT_GT (peak, 1.1f);
    EXPECT_LE (peak, 1.2f + 1e-5f);
    EXPECT_GE (osc.superSawPhase[0], 0.0);
    EXPECT_LT (osc.superSawPhase[0], 1.0);
}

TEST (OscillatorSyncSaw, RunsAt27TimesTheRateAndRestartsOnEveryMainWrap)
{
    OscillatorState osc;
    osc.oscPhase = 0.5;
    // The synced saw starts at phase 0 and gives the full -1, so its edge is not smoothed as the
    // plain saw's is.
    EXPECT_NEAR (oscillatorStep (osc, waveIndex (OscWave::SyncSaw), 0.1f), -1.0f, 1e-6f);
    // The sync phase moves 2.7 increments per step: 2.7 x 0.1 = 0.27.
    EXPECT_NEAR (osc.syncPhase, 0.27, 1e-7);
    // Three more steps bring the sync phase to 1.08 while the main phase only reaches 0.9, so this
    // wrap is the sync phase's own and keeps its remainder.
    oscillatorStep (osc, waveIndex (OscWave::SyncSaw), 0.1f);
    oscillatorStep (osc, waveIndex (OscWave::SyncSaw), 0.1f);
    oscillatorStep (osc, waveIndex (OscWave::SyncSaw), 0.1f);
    EXPECT_NEAR (osc.syncPhase, 0.08, 1e-6); // 1.08 reduced by its floor

    // The main wrap resets the sync phase even while another wave sounds.
    osc.oscPhase = 0.95;
    osc.syncPhase = 0.5;
    oscillatorStep (osc, waveIndex (OscWave::Sine), 0.1f);
    // The main phase passes 1 here, and the sync phase is set to exactly 0 with no remainder
    // carried over.
    EXPECT_EQ (osc.syncPhase, 0.0);
}

TEST (OscillatorNoise, RandomStepsRedrawOnEveryMainWrapWhateverTheWave)
{
    const juce::int64 seed = 321;
    auto osc = seededOscillator (seed);
    juce::Random reference (seed);

    // 0.95 + 0.1 passes 1, so this single step wraps and makes the one draw compared below.
    osc.oscPhase = 0.95;
    EXPECT_EQ (oscillatorStep (osc, waveIndex (OscWave::Triangle), 0.1f), 1.0f - 4.0f * std::abs (0.95f - 0.5f));
    EXPECT_EQ (osc.sampleHoldNoise, randomDraw (reference));

    const float held = osc.sampleHoldNoise;
    // The phase starts near 0.05, so only the tenth step wraps. That step still returns the old
    // held value, because the redraw follows the output.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (oscillatorStep (osc, waveIndex (OscWave::RandomSteps), 0.1f), held) << i;
    EXPECT_EQ (osc.sampleHoldNoise, randomDraw (reference));
}

TEST (OscillatorNoise, NoiseWavesDrawOnlyWhileSelected)
{
    const juce::int64 seed = 555;
    auto osc = seededOscillator (seed);
    juce::Random reference (seed);

    // No wrap and no noise wave: the generator stands still.
    for (int i = 0; i < 50; ++i)
        oscillatorStep (osc, waveIndex (OscWave::Sine), 0.001f);
    EXPECT_EQ (oscillatorStep (osc, waveIndex (OscWave::WhiteNoise), 0.001f), randomDraw (reference));

    // Pink noise: the three one-pole states driven by one draw.
    const float w = randomDraw (reference);
    // The filter states start at zero, so after one draw each holds just its input gain times w
    // and the decay factors do not show yet.
    const float b0 = 0.099046f * w, b1 = 0.2965164f * w, b2 = 1.0526913f * w;
    EXPECT_NEAR (oscillatorStep (osc, waveIndex (OscWave::PinkNoise), 0.001f), 0.25f * (b0 + b1 + b2 + 0.1848f * w), 1e-6f);
    EXPECT_NEAR (osc.pinkState[0], b0, 1e-7f);
    EXPECT_NEAR (osc.pinkState[1], b1, 1e-7f);
    EXPECT_NEAR (osc.pinkState[2], b2, 1e-7f);

    // A loose bound against runaway filter states over a long run; wraps in between take draws
    // too.
    for (int i = 0; i < 48000; ++i)
    {
        const float v = oscillatorStep (osc, waveIndex (OscWave::PinkNoise), 0.001f);
        ASSERT_TRUE (std::isfinite (v));
        ASSERT_LT (std::abs (v), 4.0f);
    }
}

TEST (OscillatorPhases, NonFinitePhasesStartAgainFromTheirResetValues)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();

    // A member pointer cannot name an array element, so super saw rows leave it null and give an
    // index instead; -1 marks the index as unused.
    struct Case { const char* what; OscWave wave; double OscillatorState::* single; int superSawIndex; double bad; double reset; };
    const Case cases[] = {
        { "main phase NaN",       OscWave::Saw,      &OscillatorState::oscPhase,  -1, nan, 0.0 },
        { "main phase infinite",  OscWave::Sine,     &OscillatorState::oscPhase,  -1, inf, 0.0 },
        { "sync phase NaN",       OscWave::SyncSaw,  &OscillatorState::syncPhase, -1, nan, 0.0 },
        { "sync phase infinite",  OscWave::SyncSaw,  &OscillatorState::syncPhase, -1, inf, 0.0 },
        { "super saw 1 NaN",      OscWave::SuperSaw, nullptr,                      0, nan, 0.31 },
        { "super saw 2 infinite", OscWave::SuperSaw, nullptr,                      1, inf, 0.67 },
    };

    for (const auto& c : cases)
    {
        OscillatorState osc;
        osc.oscPhase = 0.2;
        // A reference to the live field, so the checks below read what the step left there.
        double& phase = c.single != nullptr ? osc.*(c.single) : osc.superSawPhase[c.superSawIndex];
        phase = c.bad;

        // With a zero increment the restored phase is not moved on, so it can be compared exactly
        // with its reset value.
        oscillatorStep (osc, waveIndex (c.wave), 0.0f);
        EXPECT_EQ (phase, c.reset) << c.what;

        const float v = oscillatorStep (osc, waveIndex (c.wave), 0.01f);
        EXPECT_TRUE (std::isfinite (v)) << c.what;
        EXPECT_TRUE (std::isfinite (phase)) << c.what;
    }
}

TEST (OscillatorPhases, NaNPitchModulationLeavesEveryPhaseFinite)
{
    const float dt = oscillatorIncrement (60, 0.0f, std::numeric_limits<float>::quiet_NaN(), 48000.0f);

    for (auto wave : { OscWave::SuperSaw, OscWave::SyncSaw })
    {
        OscillatorState osc;
        osc.oscPhase = 0.4;
        osc.syncPhase = 0.4;
        oscillatorStep (osc, waveIndex (wave), dt);
        // Adding the NaN increment spoils the phase, and the same step already puts it back to 0
        // instead of leaving that to the next call.
        EXPECT_EQ (osc.oscPhase, 0.0) << waveIndex (wave);
        EXPECT_TRUE (std::isfinite (osc.syncPhase));
        EXPECT_TRUE (std::isfinite (osc.superSawPhase[0]));
        EXPECT_TRUE (std::isfinite (osc.superSawPhase[1]));

        // A healthy pitch afterwards plays on.
        const float good = oscillatorIncrement (69, 0.0f, 0.0f, 48000.0f);
        // From phase 0, 1000 steps at 440 Hz make about 9.17 cycles, so the final phase is near
        // 0.17 and clearly above the reset value.
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE (std::isfinite (oscillatorStep (osc, waveIndex (wave), good)));
        EXPECT_GT (osc.oscPhase, 0.0);
    }
}

TEST (OscillatorPrepare, RestoresTheStartPhasesAndKeepsTheGenerator)
{
    const juce::int64 seed = 8;
    auto osc = seededOscillator (seed);
    juce::Random reference (seed);
    for (int i = 0; i < 5000; ++i)
    {
        // The increment is far below 1, so a phase lower than before can only mean a wrap.
        // SuperSaw itself draws nothing, which leaves the wraps as the only draws to mirror.
        const double before = osc.oscPhase;
        oscillatorStep (osc, waveIndex (OscWave::SuperSaw), 0.013f);
        if (osc.oscPhase < before)
            randomDraw (reference); // one draw per main wrap
    }
    // Set by hand so that clearing these states is visible whatever the run left in them.
    osc.syncPhase = 0.4;
    osc.pinkState[1] = 0.2f;
    osc.sampleHoldNoise = 0.7f;

    prepareOscillator (osc);
    EXPECT_EQ (osc.oscPhase, 0.0);
    EXPECT_EQ (osc.superSawPhase[0], 0.31);
    EXPECT_EQ (osc.superSawPhase[1], 0.67);
    EXPECT_EQ (osc.syncPhase, 0.0);
    EXPECT_EQ (osc.pinkState[1], 0.0f);
    EXPECT_EQ (osc.sampleHoldNoise, 0.0f);
    // Equal next draws show that preparing neither reseeded the generator nor took a value from
    // it.
    EXPECT_EQ (randomDraw (osc.noiseRng), randomDraw (reference));
}

// Advancing without a value must leave every state exactly where a step leaves it, so
// that the wave picks up as if it had been worked out all along.
TEST (OscillatorAdvance, MovesEveryStateAsAStepDoes)
{
    // Compares bytes because == would call two equal NaNs different and +0 and -0 the same.
    auto sameBits = [] (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; };
    // Covers standing still, slow and fast wrapping, the 0.45 cap, and the two non-finite values
    // that force phases through their reset.
    const float increments[] = { 0.0f, 0.0031f, 0.37f, 0.45f, std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity() };
    // The upper bound is inclusive, so the value count itself is run as well.
    for (int wave = 0; wave <= static_cast<int> (OscWave::count); ++wave)
        for (const float dt : increments)
        {
            auto stepped = seededOscillator (11);
            auto advanced = seededOscillator (11);
            for (int n = 0; n < 3000; ++n)
            {
                // Mixed as the engine mixes them: some samples need the value after all.
                oscillatorStep (stepped, wave, dt);
                // One sample in seven takes a full step, so switching between the two calls in
                // mid-run is covered too.
                if (n % 7 == 3)
                    oscillatorStep (advanced, wave, dt);
                else
                    oscillatorAdvance (advanced, wave, dt);
            }
            SCOPED_TRACE (testing::Message() << "wave " << wave << ", dt " << dt);
            EXPECT_TRUE (sameBits (stepped.oscPhase, advanced.oscPhase));
            EXPECT_TRUE (sameBits (stepped.superSawPhase[0], advanced.superSawPhase[0]));
            EXPECT_TRUE (sameBits (stepped.superSawPhase[1], advanced.superSawPhase[1]));
            EXPECT_TRUE (sameBits (stepped.syncPhase, advanced.syncPhase));
            EXPECT_EQ (0, std::memcmp (stepped.pinkState, advanced.pinkState, sizeof stepped.pinkState));
            EXPECT_EQ (0, std::memcmp (&stepped.sampleHoldNoise, &advanced.sampleHoldNoise, sizeof (float)));
            // Equal integers mean both generators made the same number of draws. Each gives up one
            // value here, so they stay level for the rendering below.
            EXPECT_EQ (stepped.noiseRng.nextInt(), advanced.noiseRng.nextInt());
            // Plays both on from their final states, so a difference that matters to the sound
            // would show in the samples. The temporary vectors live until the whole expression
            // ends, which keeps their data pointers valid for the comparison.
            EXPECT_EQ (0, std::memcmp (render (stepped, wave, 0.01f, 64).data(), render (advanced, wave, 0.01f, 64).data(),
                                       64 * sizeof (float)));
        }
}
