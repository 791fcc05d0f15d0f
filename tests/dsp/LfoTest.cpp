/*
 * Tests an oscillator that runs a phase from 0 to 1 and turns it into a left and a right control
 * value. Its state holds the phase, a random pair (value and next) and the generator that refills
 * the pair. Each lfoStep returns the value at the current phase and then advances it, so expected
 * numbers belong to the phase before the call. Random behaviour is checked by seeding the
 * generator and taking the same draws separately: the index of the matching draw tells how often
 * the pair has stepped.
 */
#include <gtest/gtest.h>

#include "DSP/Lfo.h"
#include "DSP/RandomDraw.h"
#include "Params/Enums.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    constexpr int shapeIndex (LfoShape s) { return static_cast<int> (s); }

    LfoState seededLfo (juce::int64 seed)
    {
        LfoState lfo;
        // Seeding has to come before prepareLfo, which draws value and then next from this
        // generator; they are then draws 0 and 1 of referenceDraws.
        lfo.rng.setSeed (seed);
        prepareLfo (lfo);
        return lfo;
    }

    // The draws a fresh generator with the same seed gives, in order.
    std::vector<float> referenceDraws (juce::int64 seed, int count)
    {
        juce::Random r (seed);
        std::vector<float> draws;
        for (int i = 0; i < count; ++i)
            draws.push_back (randomDraw (r));
        return draws;
    }
}

TEST (LfoShape, ValuesAtChosenPhases)
{
    LfoState lfo;
    // Known numbers for the two random shapes: SampleHold keeps value for the whole cycle,
    // SmoothRandom moves from value to next, so halfway it gives 0.3 + 0.5 * (-0.5 - 0.3) = -0.1.
    lfo.value = 0.3f;
    lfo.next = -0.5f;

    struct Case { LfoShape shape; float phase; float expected; };
    // The square flips at 0.5 itself, with 0.49 still high. ExpDecay follows 2 * exp (-5 * phase)
    // - 1: about -0.264 at 0.2 and -0.987 at 1.0, so it ends the cycle just short of -1.
    const Case cases[] = {
        { LfoShape::Sine,         0.0f,   0.0f },
        { LfoShape::Sine,         0.25f,  1.0f },
        { LfoShape::Sine,         0.75f, -1.0f },
        { LfoShape::Triangle,     0.0f,  -1.0f },
        { LfoShape::Triangle,     0.25f,  0.0f },
        { LfoShape::Triangle,     0.5f,   1.0f },
        { LfoShape::Triangle,     0.75f,  0.0f },
        { LfoShape::SawUp,        0.0f,  -1.0f },
        { LfoShape::SawUp,        0.75f,  0.5f },
        { LfoShape::SawDown,      0.0f,   1.0f },
        { LfoShape::SawDown,      0.75f, -0.5f },
        { LfoShape::Square,       0.49f,  1.0f },
        { LfoShape::Square,       0.5f,  -1.0f },
        { LfoShape::SampleHold,   0.0f,   0.3f },
        { LfoShape::SampleHold,   0.9f,   0.3f },
        { LfoShape::SmoothRandom, 0.0f,   0.3f },
        { LfoShape::SmoothRandom, 0.5f,  -0.1f },
        { LfoShape::SmoothRandom, 1.0f,  -0.5f },
        { LfoShape::ExpDecay,     0.0f,   1.0f },
        { LfoShape::ExpDecay,     0.2f,   2.0f * std::exp (-1.0f) - 1.0f },
        { LfoShape::ExpDecay,     1.0f,   2.0f * std::exp (-5.0f) - 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (lfoShape (lfo, c.phase, shapeIndex (c.shape)), c.expected, 1e-6f)
            << "shape " << shapeIndex (c.shape) << " at phase " << c.phase;

    for (int outside : { -1, 8, 100 })
        EXPECT_EQ (lfoShape (lfo, 0.25f, outside), 0.0f) << "shape " << outside;
}

TEST (LfoStep, RightChannelRunsAheadByTheOffset)
{
    struct Case { LfoShape shape; float offset; double phase; float left; float right; };
    const Case cases[] = {
        { LfoShape::Sine,         0.5f,  0.25, 1.0f, -1.0f },
        { LfoShape::Triangle,     0.25f, 0.0,  -1.0f, 0.0f },
        { LfoShape::SawUp,        0.5f,  0.75, 0.5f, -0.5f },  // 0.75 + 0.5 wraps to 0.25
        { LfoShape::Square,       0.5f,  0.25, 1.0f, -1.0f },
        { LfoShape::ExpDecay,     0.0f,  0.0,  1.0f,  1.0f },
        { LfoShape::SampleHold,   0.5f,  0.25, 0.3f,  0.3f },  // random shapes ignore the offset
        { LfoShape::SmoothRandom, 0.5f,  0.0,  0.3f,  0.3f },
    };

    for (const auto& c : cases)
    {
        LfoState lfo;
        lfo.phase = c.phase;
        lfo.value = 0.3f;
        lfo.next = -0.5f;
        const auto v = lfoStep (lfo, { shapeIndex (c.shape), c.offset, false, 0.001 }, 0.0f);
        EXPECT_NEAR (v.left, c.left, 1e-6f) << "shape " << shapeIndex (c.shape);
        EXPECT_NEAR (v.right, c.right, 1e-6f) << "shape " << shapeIndex (c.shape);
    }
}

TEST (LfoStep, SineAtHalfCycleOffsetMirrorsLeftOnEverySample)
{
    auto lfo = seededLfo (7);
    // 3.7 cycles per second at 48 kHz make about 2.3 cycles in 30000 samples, so both channels
    // wrap during the run, half a cycle apart.
    const LfoBlockSettings settings { shapeIndex (LfoShape::Sine), 0.5f, false, 3.7 / 48000.0 };

    for (int n = 0; n < 30000; ++n)
    {
        const auto v = lfoStep (lfo, settings, 0.0f);
        ASSERT_NEAR (v.right, -v.left, 2e-5f) << "sample " << n;
    }
}

TEST (LfoStep, SampleAndHoldTakesOneNewValuePerWrap)
{
    const juce::int64 seed = 1234;
    auto lfo = seededLfo (seed);
    // A wrap moves next into value and draws a new next, so cycle k plays draw k. After the tenth
    // wrap the pair holds draws 10 and 11, the last of the twelve.
    const auto draws = referenceDraws (seed, 12);
    // 1/128 is exact, so every cycle is exactly 128 samples long.
    const LfoBlockSettings settings { shapeIndex (LfoShape::SampleHold), 0.3f, false, 1.0 / 128.0 };

    for (int cycle = 0; cycle < 10; ++cycle)
        for (int n = 0; n < 128; ++n)
        {
            const auto v = lfoStep (lfo, settings, 0.0f);
            ASSERT_EQ (v.left, draws[(size_t) cycle]) << "cycle " << cycle << " sample " << n;
            // With the 0.3 offset a shifted phase would wrap earlier than the left one; equality
            // here shows that both channels share one held value.
            ASSERT_EQ (v.right, v.left);
        }
}

TEST (LfoStep, IncrementAboveOneCycleStillWrapsIntoRangeWithOneStepPerWrap)
{
    const juce::int64 seed = 99;
    auto lfo = seededLfo (seed);
    const auto draws = referenceDraws (seed, 8);
    // From phase 0 the steps reach 2.75, 3.5, 3.25, 3.0 and 2.75 before wrapping, leaving 0.75,
    // 0.5, 0.25, 0 and 0.75. Taking off a single cycle would not be enough, yet the pair steps
    // once per call however many whole cycles are passed.
    const LfoBlockSettings settings { shapeIndex (LfoShape::SampleHold), 0.0f, false, 2.75 };

    for (int n = 0; n < 5; ++n)
    {
        EXPECT_EQ (lfoStep (lfo, settings, 0.0f).left, draws[(size_t) n]);
        EXPECT_GE (lfo.phase, 0.0);
        EXPECT_LT (lfo.phase, 1.0);
    }
}

TEST (LfoStep, SmoothRandomIsContinuousAcrossWraps)
{
    auto lfo = seededLfo (42);
    // 100 cycles per second is 480 samples per cycle, so the curve may move by about pi / 480 =
    // 0.0065 per sample.
    const double inc = 100.0 / 48000.0;
    const LfoBlockSettings settings { shapeIndex (LfoShape::SmoothRandom), 0.0f, false, inc };

    // The raised cosine's steepest slope over a segment of at most 2 is pi per cycle.
    const float maxJump = static_cast<float> (juce::MathConstants<double>::pi * inc) * 1.01f + 1e-6f;
    float previous = lfoStep (lfo, settings, 0.0f).left;
    int wraps = 0;

    for (int n = 0; n < 48000; ++n)
    {
        const double before = lfo.phase;
        const float v = lfoStep (lfo, settings, 0.0f).left;
        ASSERT_LE (std::abs (v - previous), maxJump) << "sample " << n;
        wraps += lfo.phase < before ? 1 : 0;
        previous = v;
    }
    // 48001 steps cover just over 100 cycles, and rounding may push the last wrap past the end.
    // Without this count a phase that stood still would pass the jump check.
    EXPECT_GE (wraps, 99);
}

TEST (LfoStep, RateModulationScalesAFreeLfoByEightPerUnitAndSparesASyncedOne)
{
    struct Case { bool synced; float rateMod; double expectedCycles; };
    // A free LFO is expected to run 8 to the power of rateMod cycles: 0.5 gives about 2.83, -1
    // gives one eighth. The synced rows keep their single cycle.
    const Case cases[] = {
        { false,  0.0f, 1.0 },
        { false,  1.0f, 8.0 },
        { false, -1.0f, 0.125 },
        { false,  0.5f, std::sqrt (8.0) },
        { true,   1.0f, 1.0 },
        { true,  -1.0f, 1.0 },
    };

    for (const auto& c : cases)
    {
        auto lfo = seededLfo (3);
        const LfoBlockSettings settings { shapeIndex (LfoShape::SawUp), 0.0f, c.synced, 1.0 / 48000.0 };
        int wraps = 0;

        for (int n = 0; n < 48000; ++n)
        {
            const double before = lfo.phase;
            lfoStep (lfo, settings, c.rateMod);
            wraps += lfo.phase < before ? 1 : 0;
        }

        // Whole wraps plus the remaining phase give the distance travelled, so it makes no
        // difference whether rounding puts the last wrap just before or just after the final
        // sample.
        EXPECT_NEAR (wraps + lfo.phase, c.expectedCycles, 1e-4)
            << (c.synced ? "synced" : "free") << " with rate sum " << c.rateMod;
    }
}

TEST (LfoStep, NonFinitePhaseStartsAgainFromZero)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    struct Case { const char* what; bool synced; double increment; float rateMod; };
    // The first two rows spoil the increment through the rate; a synced LFO does not use the rate,
    // so there the bad number is the increment itself.
    const Case cases[] = {
        { "NaN rate sum",        false, 1.0 / 480.0, nan },
        { "infinite rate sum",   false, 1.0 / 480.0, inf },
        { "NaN synced increment", true, std::numeric_limits<double>::quiet_NaN(), 0.0f },
    };

    for (const auto& c : cases)
    {
        auto lfo = seededLfo (5);
        lfo.phase = 0.4;
        lfoStep (lfo, { shapeIndex (LfoShape::Sine), 0.25f, c.synced, c.increment }, c.rateMod);
        EXPECT_EQ (lfo.phase, 0.0) << c.what;

        // The next healthy sample runs on from the reset phase.
        const auto v = lfoStep (lfo, { shapeIndex (LfoShape::Sine), 0.25f, false, 1.0 / 480.0 }, 0.0f);
        EXPECT_EQ (v.left, 0.0f) << c.what;
        EXPECT_NEAR (v.right, 1.0f, 1e-6f) << c.what;
        EXPECT_DOUBLE_EQ (lfo.phase, 1.0 / 480.0) << c.what;
    }
}

TEST (LfoPrepare, ResetsThePhaseAndDrawsAFreshPair)
{
    const juce::int64 seed = 77;
    auto lfo = seededLfo (seed);
    const auto draws = referenceDraws (seed, 4);
    EXPECT_EQ (lfo.phase, 0.0);
    EXPECT_EQ (lfo.value, draws[0]);
    EXPECT_EQ (lfo.next, draws[1]);

    lfo.phase = 0.6;
    // Preparing again does not reseed: the generator runs on, so the pair becomes draws 2 and 3,
    // not 0 and 1 again.
    prepareLfo (lfo);
    EXPECT_EQ (lfo.phase, 0.0);
    EXPECT_EQ (lfo.value, draws[2]);
    EXPECT_EQ (lfo.next, draws[3]);
}

TEST (LfoPrepare, UnseededGeneratorsDiffer)
{
    LfoState a, b;
    prepareLfo (a);
    prepareLfo (b);
    EXPECT_GT (std::abs (a.value - b.value) + std::abs (a.next - b.next), 0.0f);
}

TEST (LfoHostLock, PhaseFollowsTheHostAndALoopBackStepsTheRandomPairOnce)
{
    const juce::int64 seed = 11;
    auto lfo = seededLfo (seed);
    const auto draws = referenceDraws (seed, 4);

    // The phase is the host position divided by the cycle length, with whole cycles dropped: 6 / 4
    // = 1.5 gives 0.5.
    lockLfoToHost (lfo, 6.0, 4.0); // "1 Bar" at quarter note 6
    EXPECT_DOUBLE_EQ (lfo.phase, 0.5);
    EXPECT_EQ (lfo.value, draws[0]);

    lockLfoToHost (lfo, 7.9, 4.0); // moving forward within the cycle
    EXPECT_DOUBLE_EQ (lfo.phase, 0.975);
    EXPECT_EQ (lfo.value, draws[0]);

    // The phase falls from 0.975 to 0, which steps the pair just as a wrap in lfoStep does: value
    // takes draw 1 and next takes draw 2.
    lockLfoToHost (lfo, 0.0, 4.0); // the host loops back
    EXPECT_EQ (lfo.phase, 0.0);
    EXPECT_EQ (lfo.value, draws[1]);
    EXPECT_EQ (lfo.next, draws[2]);

    lockLfoToHost (lfo, -1.0, 4.0); // count-in: still a phase within the cycle
    EXPECT_DOUBLE_EQ (lfo.phase, 0.75);

    // A NaN position leaves the phase where it was, unlike a NaN increment in lfoStep, which sends
    // it back to 0.
    lockLfoToHost (lfo, std::numeric_limits<double>::quiet_NaN(), 4.0);
    EXPECT_DOUBLE_EQ (lfo.phase, 0.75);
}

// A sample that nothing reads skips the shape; the phase and the random pair must run
// exactly as when it is read, so the next read gives the same value to the bit.
TEST (LfoStep, UnreadSamplesAdvanceExactlyAsReadOnes)
{
    for (int shape = 0; shape < static_cast<int> (LfoShape::count); ++shape)
    {
        SCOPED_TRACE (shape);
        LfoState full = seededLfo (11), skipping = seededLfo (11);
        LfoBlockSettings settings;
        settings.shape = shape;
        settings.stereoOffset = 0.25f;
        settings.increment = 37.0 / 48000.0;
        for (int n = 0; n < 20000; ++n)
        {
            const float rate = 0.4f * std::sin (0.001f * static_cast<float> (n)); // rate modulation on
            // Blocks of 1000 samples alternate between reading every sample and reading one in
            // seven, so skipped runs and full runs follow each other at changing phases.
            const bool read = n % 7 == 0 || (n / 1000) % 2 == 0;
            const auto a = lfoStep (full, settings, rate);
            const auto b = lfoStep (skipping, settings, rate, read);
            if (read)
            {
                ASSERT_EQ (a.left, b.left) << "sample " << n;
                ASSERT_EQ (a.right, b.right) << "sample " << n;
            }
        }
        EXPECT_EQ (full.phase, skipping.phase);
        // Shapes such as the sine never show the pair in their output, so a missed or extra draw
        // would appear only here.
        EXPECT_EQ (full.value, skipping.value);
        EXPECT_EQ (full.next, skipping.next);
    }
}
