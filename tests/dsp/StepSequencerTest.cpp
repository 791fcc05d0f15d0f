/*
 * Checks the step sequencer's free functions directly, with no plug-in or audio buffer around
 * them. The index tests go from a position to a step number, the step tests advance a
 * SequencerState one sample at a time, and the glide tests cover the smoothing coefficient and its
 * effect. The ramp helpers give each step its own level, so a returned value names the step that
 * produced it. That decoding relies on a glide coefficient of 1, where the output lands on the
 * step at once. Each sequencerStep call changes the state it is given, so the order and number of
 * calls are part of what is tested.
 */
#include <gtest/gtest.h>

#include "DSP/StepSequencer.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    SequencerSettings rampSettings (int length, double increment, float glideCoef)
    {
        SequencerSettings s;
        s.length = length;
        s.increment = increment;
        s.glideCoef = glideCoef;
        // The ramp starts at 1/16 rather than 0, so step 0 differs from a glided value still at
        // rest. Sixteenths are exact in a float.
        for (int i = 0; i < 16; ++i)
            s.steps[i] = static_cast<float> (i + 1) / 16.0f; // step i reads (i + 1) / 16
        return s;
    }

    // Inverse of the ramp: 0.25 gives lround(4) - 1 = step 3, while a value of 0 gives -1, which
    // is no step.
    int stepOf (float value) { return static_cast<int> (std::lround (value * 16.0f)) - 1; }
}

TEST (StepSequencerIndex, StaysWithinTheLengthWhateverThePositionHolds)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();

    struct Case { double position; int length; int expected; };
    const Case cases[] = {
        { 0.0, 4, 0 },
        { 3.999, 4, 3 },
        { 12.7, 5, 2 },
        { 40.0, 16, 8 },
        { 4095.9, 16, 15 },
        { 7.0, 1, 0 },
        { -0.5, 4, 3 },    // a count-in: floor(-0.5) is -1, the last step
        { -1.0, 4, 3 },
        { -4.0, 4, 0 },
        { -4.5, 4, 3 },
        { -37.2, 5, 2 },   // floor -38, and -38 mod 5 is 2
        { -1.0e12, 16, 0 },
        { 3.0e9, 16, 0 },  // beyond int range
        { 7.0, 0, 0 },     // a length below 1 acts as 1
        { 21.0, 40, 5 },   // a length above 16 acts as 16
        { nan, 16, 0 },
        { inf, 16, 0 },
        { -inf, 16, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (sequencerStepIndex (c.position, c.length), c.expected)
            << "position " << c.position << " length " << c.length;

    // Only the range is checked here. Converting a double this large straight to int is undefined
    // in C++, so the index has to be reduced before any such cast.
    for (double p : { -1.0e300, 1.0e300, -12345.678, 1.0e18 })
        for (int len = 1; len <= 16; ++len)
        {
            const int i = sequencerStepIndex (p, len);
            EXPECT_GE (i, 0);
            EXPECT_LT (i, len);
        }
}

TEST (StepSequencerStep, SixteenthsAt120BpmChangeStepEvery6000SamplesThroughTheLength)
{
    // 120 BPM is 2 beats a second, so a quarter beat lasts 0.125 s, or 6000 samples at 48 kHz.
    const double increment = sequencerIncrement (120.0, 48000.0, 0.25);
    EXPECT_DOUBLE_EQ (increment, 1.0 / 6000.0);

    SequencerState seq;
    const auto settings = rampSettings (4, increment, 1.0f);

    std::vector<int> order;
    std::vector<int> changes;
    // -1 matches no step, so the first sample is logged as a change too and order begins with step
    // 0.
    int current = -1;
    for (int n = 0; n < 6000 * 9; ++n)
    {
        const int step = stepOf (sequencerStep (seq, settings));
        if (step != current)
        {
            order.push_back (step);
            changes.push_back (n);
            current = step;
        }
    }

    EXPECT_EQ (order, (std::vector<int> { 0, 1, 2, 3, 0, 1, 2, 3, 0 }));
    // 1/6000 has no exact binary form, so the summed position may cross a whole step one sample
    // off.
    for (size_t k = 1; k < changes.size(); ++k)
        EXPECT_NEAR (changes[k] - changes[k - 1], 6000, 1) << "change " << k;
}

TEST (StepSequencerStep, UsesThePositionBeforeTheAdvance)
{
    SequencerState seq { 2.9, 0.0f };
    const auto settings = rampSettings (16, 0.2, 1.0f);
    EXPECT_EQ (stepOf (sequencerStep (seq, settings)), 2);
    EXPECT_NEAR (seq.seqPosition, 3.1, 1e-12);
    EXPECT_EQ (stepOf (sequencerStep (seq, settings)), 3);
}

TEST (StepSequencerStep, NegativePositionsReadStepsWithinTheLength)
{
    struct Case { double position; int length; int expected; };
    const Case cases[] = {
        { -2.5, 4, 1 },
        { -0.01, 16, 15 },
        { -16.0, 4, 0 },
    };
    for (const auto& c : cases)
    {
        SequencerState seq { c.position, 0.0f };
        EXPECT_EQ (stepOf (sequencerStep (seq, rampSettings (c.length, 0.0, 1.0f))), c.expected)
            << "position " << c.position;
    }

    // A two-bar count-in locked to the host runs up to step 0 of the song.
    SequencerState seq { sequencerHostPosition (-8.0, 0.25, 5), 0.0f };
    // -8 beats at 0.25 beat a step is -32 steps; the position keeps its sign and is not folded
    // into the length of 5.
    EXPECT_DOUBLE_EQ (seq.seqPosition, -32.0);
    const auto settings = rampSettings (5, 0.01, 1.0f);
    EXPECT_EQ (stepOf (sequencerStep (seq, settings)), 3); // -32 mod 5
    // With the call above, 3301 advances of 0.01 take the position from -32 to about 1.01, so the
    // loop crosses zero.
    for (int n = 0; n < 3300; ++n)
    {
        const int step = stepOf (sequencerStep (seq, settings));
        ASSERT_GE (step, 0);
        ASSERT_LT (step, 5);
    }
    EXPECT_GT (seq.seqPosition, 0.0);
}

TEST (StepSequencerStep, PositionWrapsOnceAt4096Steps)
{
    SequencerState seq { 4096.0 - 0.1, 0.0f };
    sequencerStep (seq, rampSettings (16, 0.2, 1.0f));
    EXPECT_NEAR (seq.seqPosition, 0.1, 1e-9);

    // Length 5 does not divide 4096: the wrap sends the pattern back to step 0 early.
    SequencerState five { 4095.5, 0.0f };
    const auto settings = rampSettings (5, 1.0, 1.0f);
    EXPECT_EQ (stepOf (sequencerStep (five, settings)), 0); // 4095 mod 5
    // Unwrapped, 4096.5 would read 4096 mod 5 = step 1, so a second 0 proves the wrap.
    EXPECT_EQ (stepOf (sequencerStep (five, settings)), 0); // wrapped to 0.5
    EXPECT_EQ (stepOf (sequencerStep (five, settings)), 1);
}

TEST (StepSequencerGlide, CoefficientFollowsTheStepLength)
{
    struct Case { float glide; double beats; double tempo; float sr; float expected; };
    // The time constant is half the glide times the step length: glide 0.5 on a 0.5 s step gives
    // 0.125 s.
    const Case cases[] = {
        { 0.0f,     0.25, 120.0, 48000.0f, 1.0f },
        { 0.0001f,  0.25, 120.0, 48000.0f, 1.0f },
        // a 0.125 s step: full glide is a 62.5 ms time constant
        { 1.0f,     0.25, 120.0, 48000.0f, 1.0f - std::exp (-1.0f / 3000.0f) },
        { 0.5f,     1.0,  120.0, 44100.0f, 1.0f - std::exp (-1.0f / (0.125f * 44100.0f)) },
        // the floor of 0.5 ms
        { 0.001f,   0.125, 240.0, 48000.0f, 1.0f - std::exp (-1.0f / 24.0f) },
        // a tempo of 0 holds the glided value
        { 1.0f,     0.25, 0.0, 48000.0f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (sequencerGlideCoefficient (c.glide, c.beats, c.tempo, c.sr), c.expected, 1e-7f)
            << "glide " << c.glide << " tempo " << c.tempo;
}

TEST (StepSequencerGlide, GlidesTowardTheCurrentStepAsAOnePole)
{
    const float coef = sequencerGlideCoefficient (1.0f, 0.25, 120.0, 48000.0f);
    SequencerSettings settings;
    // With one step the index is 0 at any position, so the target stays at 1 whatever the
    // increment.
    settings.length = 1;
    settings.steps[0] = 1.0f;
    settings.glideCoef = coef;

    SequencerState seq;
    float v = 0.0f;
    // 3000 samples is the 62.5 ms time constant at 48 kHz, so v climbs from 0 to about 0.632.
    for (int n = 0; n < 3000; ++n)
        v = sequencerStep (seq, settings);

    // One time constant: 1 - 1/e of the way.
    EXPECT_NEAR (v, 1.0f - std::exp (-1.0f), 1e-3f);
    // The returned value must be the stored one bit for bit, since the next call glides on from
    // it.
    EXPECT_EQ (seq.seqGlided, v);
}

