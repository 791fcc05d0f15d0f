/*
 * Checks a stereo envelope follower in three stages: the coefficients derived from attack and
 * release times, the level they produce sample by sample, and the state before any times are set.
 * The fixture sets the times first, then its run helper feeds a constant input and returns the
 * last output. The level stays in the shared state between runs, so later steps in a test build on
 * earlier ones.
 */
#include <gtest/gtest.h>

#include "DSP/EnvelopeFollower.h"

#include <cmath>
#include <limits>

TEST (EnvelopeFollowerCoefficients, FollowTheTimesWithTheirFloors)
{
    struct Case { bool attack; float ms; float sr; float expected; };
    // Expected values are exp(-1 / N), N being the time in samples: 10 ms at 44.1 kHz gives 441.
    const Case cases[] = {
        { true,  0.1f,   48000.0f, std::exp (-1.0f / 4.8f) },     // the attack minimum, about 0.812
        { true,  10.0f,  44100.0f, std::exp (-1.0f / 441.0f) },
        { true,  0.01f,  48000.0f, std::exp (-1.0f / 2.4f) },     // floored at 0.05 ms
        { false, 5.0f,   48000.0f, std::exp (-1.0f / 240.0f) },   // the release minimum
        { false, 0.2f,   48000.0f, std::exp (-1.0f / 48.0f) },    // floored at 1 ms
        { false, 1000.0f, 96000.0f, std::exp (-1.0f / 96000.0f) },
    };

    for (const auto& c : cases)
    {
        const float coef = c.attack ? envelopeAttackCoefficient (c.ms, c.sr) : envelopeReleaseCoefficient (c.ms, c.sr);
        EXPECT_NEAR (coef, c.expected, 1e-6f) << (c.attack ? "attack " : "release ") << c.ms << " ms";
    }
    EXPECT_NEAR (envelopeAttackCoefficient (0.1f, 48000.0f), 0.812f, 1e-3f);
}

class EnvelopeFollowerRun : public ::testing::Test
{
protected:
    EnvelopeFollowerState env;

    // At 48 kHz these times are 48 and 2400 samples, so a run of 48000 samples is long enough to
    // settle either way.
    void SetUp() override { setEnvelopeFollowerTimes (env, 1.0f, 50.0f, 48000.0f); }

    float run (float left, float right, float sensitivity, int samples)
    {
        float out = 0.0f;
        for (int n = 0; n < samples; ++n)
            out = envelopeFollowerStep (env, left, right, sensitivity);
        return out;
    }
};

TEST_F (EnvelopeFollowerRun, ConstantInputSettlesAndTheSourceIsCappedAtOne)
{
    const float twelveDb = std::exp (12.0f * 0.115129255f);
    EXPECT_NEAR (twelveDb, 3.98f, 0.01f);

    // 0.5 times 3.98 is about 1.99, which the cap brings to exactly 1. The stored level stays at
    // 0.5, so sensitivity scales only the output.
    EXPECT_EQ (run (0.5f, 0.5f, twelveDb, 48000), 1.0f);
    EXPECT_NEAR (env.envLevel, 0.5f, 1e-4f);

    // Ten samples are enough only because the level is already at 0.5; from zero it would reach
    // about 0.09.
    EXPECT_NEAR (run (0.5f, 0.5f, 1.0f, 10), 0.5f, 1e-4f);
}

TEST_F (EnvelopeFollowerRun, RisesWithTheAttackAndFallsWithTheRelease)
{
    envelopeFollowerStep (env, 1.0f, 1.0f, 1.0f);
    EXPECT_NEAR (env.envLevel, 1.0f - env.envAttackCoef, 1e-7f);

    run (1.0f, 1.0f, 1.0f, 48000);
    const float settled = env.envLevel;
    EXPECT_NEAR (settled, 1.0f, 1e-5f);
    envelopeFollowerStep (env, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ (env.envLevel, env.envReleaseCoef * settled);
}

TEST_F (EnvelopeFollowerRun, FollowsTheMagnitudeOfTheChannelMean)
{
    struct Case { float left, right, level; };
    const Case cases[] = {
        { 1.0f, -1.0f, 0.0f },   // opposite channels cancel
        { -0.6f, -0.6f, 0.6f },
        { 0.8f, 0.0f, 0.4f },
    };
    for (const auto& c : cases)
    {
        // Without this reset the last case would fall from 0.6 with the release instead of rising
        // from zero.
        env.envLevel = 0.0f;
        EXPECT_NEAR (run (c.left, c.right, 1.0f, 48000), c.level, 1e-4f) << c.left << ", " << c.right;
    }
}

TEST (EnvelopeFollowerConstruction, StartsWithTheConstructionCoefficients)
{
    const EnvelopeFollowerState env;
    EXPECT_EQ (env.envLevel, 0.0f);
    EXPECT_EQ (env.envAttackCoef, 0.9f);
    EXPECT_EQ (env.envReleaseCoef, 0.999f);
}
