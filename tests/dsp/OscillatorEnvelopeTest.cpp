/*
 * Tests the oscillator's attack and release envelope and the output stage that applies it.
 * setOscEnvelopeTimes turns seconds into per-sample coefficients, oscEnvelopeStep moves oscEnv by
 * one sample, and oscillatorOutput does that step and then scales the wave, using the envelope and
 * velocity only in synth mode.
 */
#include <gtest/gtest.h>

#include "DSP/OscillatorEnvelope.h"

#include <cmath>

TEST (OscillatorEnvelopeCoefficients, FollowTheTimesWithTheirFloors)
{
    struct Case { bool attack; float seconds; float sr; float expected; };
    const Case cases[] = {
        { true,  0.01f,   48000.0f, 1.0f - std::exp (-1.0f / 480.0f) },
        { true,  0.0f,    48000.0f, 1.0f - std::exp (-1.0f / 24.0f) },  // floored at 0.5 ms
        { false, 0.5f,    44100.0f, 1.0f - std::exp (-1.0f / 22050.0f) },
        { false, 0.0001f, 48000.0f, 1.0f - std::exp (-1.0f / 48.0f) },  // floored at 1 ms
    };
    for (const auto& c : cases)
    {
        const float coef = c.attack ? oscAttackCoefficient (c.seconds, c.sr) : oscReleaseCoefficient (c.seconds, c.sr);
        EXPECT_NEAR (coef, c.expected, 1e-7f) << (c.attack ? "attack " : "release ") << c.seconds;
    }
}

TEST (OscillatorEnvelope, AttackReachesFullLevelAfterLn21TimeConstants)
{
    const float sr = 48000.0f;
    for (float attack : { 0.001f, 0.01f, 0.1f })
    {
        OscEnvelopeState env;
        setOscEnvelopeTimes (env, attack, 0.2f, sr);
        int samples = 0;
        while (oscEnvelopeStep (env, true) < 1.0f && samples < 100000)
            ++samples;
        ++samples; // the step that reached 1

        // An exponential rise toward 1.05, cut off at 1, gets there after ln (1.05 / 0.05) = ln
        // 21, about 3.04 time constants. For 0.01 s that is 3.04 * 480, or about 1461 samples.
        const double expected = std::log (21.0) * attack * sr;
        EXPECT_NEAR (samples, expected, 2.0 + expected * 1e-3) << "attack " << attack;
        EXPECT_EQ (env.oscEnv, 1.0f);
        EXPECT_EQ (oscEnvelopeStep (env, true), 1.0f); // held at full level
    }
}

TEST (OscillatorEnvelope, ReleaseFallsFromTheCurrentLevel)
{
    OscEnvelopeState env;
    setOscEnvelopeTimes (env, 0.001f, 0.01f, 48000.0f);
    env.oscEnv = 0.8f;
    // 480 samples are one release time constant at 48 kHz, so the level falls to 0.8 / e, about
    // 0.294.
    for (int i = 0; i < 480; ++i)
        oscEnvelopeStep (env, false);
    EXPECT_NEAR (env.oscEnv, 0.8f * std::exp (-1.0f), 2e-3f);
}

TEST (OscillatorOutput, SynthModeScalesByEnvelopeAndVelocity)
{
    struct Case { int velocityByte; float expectedGain; };
    const Case cases[] = {
        { 127, 1.0f },
        { 64, 0.6f * (64.0f / 127.0f) + 0.4f }, // about 0.70
        { 1, 0.6f / 127.0f + 0.4f },
    };

    for (const auto& c : cases)
    {
        OscEnvelopeState env;
        setOscEnvelopeTimes (env, 0.005f, 0.2f, 48000.0f);
        const float velocity = static_cast<float> (c.velocityByte) / 127.0f;
        float out = 0.0f;
        // The attack needs about 731 samples (3.04 * 240), so after 5000 the envelope stands at 1
        // and just level and velocity scale the last output.
        for (int i = 0; i < 5000; ++i)
            out = oscillatorOutput (env, true, 0.5f, 0.8f, velocity, true);
        EXPECT_NEAR (out, 0.5f * 0.8f * c.expectedGain, 1e-6f) << "velocity " << c.velocityByte;
    }
    EXPECT_NEAR (0.6f * (64.0f / 127.0f) + 0.4f, 0.70f, 0.01f);

    // Before any note the synth is silent.
    OscEnvelopeState env;
    EXPECT_EQ (oscillatorOutput (env, false, 0.5f, 0.8f, 1.0f, true), 0.0f);
}

TEST (OscillatorOutput, EffectModeHasNoEnvelopeButTheEnvelopeStillRuns)
{
    OscEnvelopeState env;
    // One second of attack keeps the envelope near 0 here, so any leak of it into the effect
    // output would show clearly.
    setOscEnvelopeTimes (env, 1.0f, 1.0f, 48000.0f);

    // No gate, envelope at 0, any velocity: wave x level.
    EXPECT_EQ (oscillatorOutput (env, false, -0.7f, 0.5f, 0.1f, false), -0.35f);

    const float before = env.oscEnv;
    oscillatorOutput (env, true, 0.3f, 0.5f, 0.1f, false);
    EXPECT_GT (env.oscEnv, before);
    EXPECT_EQ (oscillatorOutput (env, true, 0.3f, 0.5f, 0.1f, false), 0.15f);
}

TEST (OscillatorEnvelope, StartsWithTheConstructionCoefficients)
{
    // These values apply until setOscEnvelopeTimes is called, so the envelope can already move
    // before any times are set.
    const OscEnvelopeState env;
    EXPECT_EQ (env.oscEnv, 0.0f);
    EXPECT_EQ (env.oscAttackCoef, 0.01f);
    EXPECT_EQ (env.oscReleaseCoef, 0.001f);
}
