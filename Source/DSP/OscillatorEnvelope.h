#pragma once

#include <algorithm>
#include <cmath>

// The oscillator envelope's running state: the processor's oscEnv, oscAttackCoef and
// oscReleaseCoef, in that order. The coefficients are recomputed every block.
struct OscEnvelopeState
{
    float oscEnv = 0.0f;
    float oscAttackCoef = 0.01f;
    float oscReleaseCoef = 0.001f;
};

inline float oscAttackCoefficient (float attackSeconds, float sampleRate) noexcept
{
    return 1.0f - std::exp (-1.0f / (std::max (attackSeconds, 0.0005f) * sampleRate));
}

inline float oscReleaseCoefficient (float releaseSeconds, float sampleRate) noexcept
{
    return 1.0f - std::exp (-1.0f / (std::max (releaseSeconds, 0.001f) * sampleRate));
}

inline void setOscEnvelopeTimes (OscEnvelopeState& env, float attackSeconds, float releaseSeconds, float sampleRate) noexcept
{
    env.oscAttackCoef = oscAttackCoefficient (attackSeconds, sampleRate);
    env.oscReleaseCoef = oscReleaseCoefficient (releaseSeconds, sampleRate);
}

// One envelope step; returns the level 0..1. The attack aims at 1.05 so that it
// reaches full level in finite time (ln 21 time constants from 0).
inline float oscEnvelopeStep (OscEnvelopeState& env, bool gate) noexcept
{
    if (gate)
        env.oscEnv += (1.05f - env.oscEnv) * env.oscAttackCoef;
    else
        env.oscEnv += (0.0f - env.oscEnv) * env.oscReleaseCoef;

    env.oscEnv = std::min (env.oscEnv, 1.0f);
    return env.oscEnv;
}

// The envelope step and the oscillator's contribution to the chain: wave x level,
// shaped by the envelope and the velocity in Synth mode only. The envelope runs in
// both modes so that switching to Synth starts from where it is.
inline float oscillatorOutput (OscEnvelopeState& env, bool gate, float wave, float level,
                               float velocity, bool synthMode) noexcept
{
    const float e = oscEnvelopeStep (env, gate);
    const float g = synthMode ? e * (0.6f * velocity + 0.4f) : 1.0f;
    return wave * level * g;
}
