#include <DSP/DspTypes.h>
#include <DSP/FilterState.h>
#include <DSP/Phaser.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr double sr = 44100.0;
constexpr double twoPi = 6.283185307179586;

struct Noise
{
    uint32_t seed = 12345;
    float next() noexcept
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float> ((seed >> 8) * (1.0 / 16777216.0)) * 2.0f - 1.0f;
    }
};

float softClipReference (float x)
{
    const float a = std::clamp (x, -3.0f, 3.0f);
    return a * (27.0f + a * a) / (27.0f + 9.0f * (a * a));
}

// The phaser exactly as designed, without any guard against modulation: the output
// the kernel must keep wherever its cutoff moves no faster than an LFO moves it.
struct PlainPhaser
{
    float stage[12] {};
    float feedback = 0.0f;

    float process (float x, int type, float cutoffHz, float r, float drive)
    {
        const int n = type == Phaser4 ? 4 : type == Phaser8 ? 8 : 12;
        const float fc = cutoffHz < 10.0f ? 10.0f : std::min (cutoffHz, 0.45f * static_cast<float> (sr));
        if (drive > 1.001f)
            x = softClipReference (x * drive);
        const float g = std::tan (3.1415927f * fc / static_cast<float> (sr));

        float u = x + 0.92f * r * feedback;
        for (int i = 0; i < n; ++i)
        {
            const float spread = std::pow (1.18f, static_cast<float> (i) - static_cast<float> (n - 1) / 2.0f);
            const float gi = std::min (30.0f, g * spread);
            const float a = gi / (1.0f + gi);
            const float v = (u - stage[i]) * a;
            const float l = stage[i] + v;
            stage[i] = l + v;
            u = 2.0f * l - u;
        }
        feedback = u;
        return (u + x) / 2.0f;
    }
};

struct SweepCase
{
    int type;
    float resonance;
    float cutoff;
    float lfoHz;      // 0 = no LFO
    float octaves;    // sweep depth either way
    float amplitude;  // of the noise input
    float drive;
};

class PhaserUnderSweeps : public ::testing::TestWithParam<SweepCase> {};

// Cutoff from the chain's law: log2 cutoff + 5 octaves per unit of LFO. Two sines
// stand for two LFO slots on the cutoff.
TEST_P (PhaserUnderSweeps, MatchesThePlainPhaser)
{
    const auto c = GetParam();
    FilterState state;
    state.prepare (sr);
    PlainPhaser plain;
    Noise noise;
    float worst = 0.0f;
    for (int n = 0; n < 44100; ++n)
    {
        const double t = n / sr;
        const float lfo = static_cast<float> (std::sin (twoPi * c.lfoHz * t) + 0.5 * std::sin (twoPi * 0.77 * c.lfoHz * t + 1.0));
        const float cutoff = std::exp2 (std::clamp (std::log2 (c.cutoff) + c.octaves * lfo, 3.3f, 14.5f));
        const float x = c.amplitude * noise.next();
        const float expected = plain.process (x, c.type, cutoff, c.resonance, c.drive);
        worst = std::max (worst, std::abs (state.process (x, c.type, cutoff, c.resonance, c.drive) - expected));
    }
    EXPECT_LE (worst, 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (Phasers, PhaserUnderSweeps, ::testing::Values (
    SweepCase { Phaser4, 1.0f, 200.0f, 0.0f, 0.0f, 0.25f, 1.0f },
    SweepCase { Phaser8, 1.0f, 10.0f, 0.0f, 0.0f, 1.0f, 1.0f },
    SweepCase { Phaser12, 1.0f, 19845.0f, 0.0f, 0.0f, 0.25f, 251.18864f },
    SweepCase { Phaser4, 0.5f, 1000.0f, 0.25f, 5.0f, 0.25f, 1.0f },
    SweepCase { Phaser8, 1.0f, 640.0f, 5.0f, 5.0f, 1.0f, 1.0f },
    SweepCase { Phaser12, 1.0f, 640.0f, 40.0f, 5.0f, 0.25f, 1.0f },
    // Two fast LFO slots: 7.5 octaves of swing at up to 40 Hz.
    SweepCase { Phaser4, 1.0f, 300.0f, 40.0f, 5.0f, 0.25f, 251.18864f },
    SweepCase { Phaser12, 0.8f, 2000.0f, 40.0f, 5.0f, 1.0f, 1.0f }));

// The reported patch: resonance 1, cutoff 200 Hz, FM 1 from a 1 kHz square (the
// cutoff jumps four octaves either way), noise at 0.25. It used to pass +-4 in most
// samples.
TEST (Phaser, SquareFmAtFullResonanceStaysAtItsUnmodulatedLevel)
{
    for (const int type : { Phaser4, Phaser8, Phaser12 })
    {
        SCOPED_TRACE (type);
        FilterState modulated, steady;
        modulated.prepare (sr);
        steady.prepare (sr);
        Noise noise;
        double phase = 0.0;
        float peakModulated = 0.0f, peakSteady = 0.0f;
        for (int n = 0; n < 44100; ++n)
        {
            phase += 1000.0 / sr;
            phase -= std::floor (phase);
            const float cutoff = 200.0f * (phase < 0.5 ? 16.0f : 1.0f / 16.0f);
            const float x = 0.25f * noise.next();
            const float y = modulated.process (x, type, cutoff, 1.0f, 1.0f);
            ASSERT_TRUE (y != 0.0f || x == 0.0f) << "guard reset at sample " << n;
            peakModulated = std::max (peakModulated, std::abs (y));
            peakSteady = std::max (peakSteady, std::abs (steady.process (x, type, 200.0f, 1.0f, 1.0f)));
        }
        EXPECT_LE (peakModulated, 2.0f * peakSteady);
    }
}

// Random cutoffs at every sample over the chain's whole range: the worst case for
// the loop, since every step is a jump.
TEST (Phaser, RandomCutoffEverySampleStaysBounded)
{
    FilterState state;
    state.prepare (sr);
    Noise noise, jumps;
    jumps.seed = 777;
    float peak = 0.0f;
    for (int n = 0; n < 44100; ++n)
    {
        const float cutoff = std::exp2 (3.3f + 11.2f * (0.5f * jumps.next() + 0.5f));
        peak = std::max (peak, std::abs (state.process (0.25f * noise.next(), Phaser12, cutoff, 1.0f, 1.0f)));
    }
    EXPECT_LT (peak, 4.0f);
}

TEST (Phaser, StageCoefficientStopsAtThirty)
{
    // Every stage of 4 sits above 30 at g = 100 already, so g = 1000 runs the same.
    FilterState a, b;
    a.prepare (sr);
    b.prepare (sr);
    Noise noise;
    for (int n = 0; n < 256; ++n)
    {
        const float x = noise.next();
        ASSERT_EQ (phaserTick (a, x, 100.0f, 1.0f, 4, 0), phaserTick (b, x, 1000.0f, 1.0f, 4, 0));
    }
}

// Only the phaser's own stages move: a 4-stage phaser leaves the upper stages alone.
TEST (Phaser, FourStagesTouchOnlyTheirOwnElements)
{
    FilterState state;
    state.prepare (sr);
    std::fill (std::begin (state.allpass), std::end (state.allpass), 0.5f);
    for (int n = 0; n < 64; ++n)
        state.process (n % 2 == 0 ? 0.3f : -0.3f, Phaser4, n % 3 == 0 ? 100.0f : 5000.0f, 1.0f, 1.0f);
    for (int i = 4; i < 12; ++i)
        EXPECT_EQ (state.allpass[i], 0.5f);
}
} // namespace

// The stage factors are worked out four stages at a time; they must be exactly the
// one-stage-at-a-time gi / (1 + gi) with gi = min (30, g x ratio), over every g the
// kernel can hand in and beyond (the clamp at 30, infinity, NaN).
TEST (Phaser, StageFactorsMatchTheScalarFormulaToTheBit)
{
    const float gs[] = { 1e-4f, 6.5e-4f, 0.01f, 0.3f, 1.0f, 2.5f, 6.3f, 12.0f, 29.0f, 1e6f,
                         std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };
    const int counts[] = { 4, 8, 12 };
    for (int t = 0; t < 3; ++t)
        for (float g : gs)
        {
            FilterState state;
            state.prepare (48000.0);
            phaserTick (state, 0.1f, g, 0.5f, counts[t], t);
            for (int i = 0; i < counts[t]; ++i)
            {
                const float gi = std::min (30.0f, g * state.phaserSpread[t][i]);
                const float expected = gi / (1.0f + gi);
                EXPECT_EQ (std::memcmp (&expected, &state.phaserFactor[i], sizeof expected), 0)
                    << "g " << g << ", stages " << counts[t] << ", stage " << i << ": " << state.phaserFactor[i]
                    << " against " << expected;
            }
        }
}
