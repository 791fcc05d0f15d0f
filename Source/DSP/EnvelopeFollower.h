#pragma once

#include <algorithm>
#include <cmath>

// The follower's running state: the processor's envLevel, envAttackCoef and
// envReleaseCoef, in that order. The coefficients are recomputed every block.
struct EnvelopeFollowerState
{
    float envLevel = 0.0f;
    float envAttackCoef = 0.9f;
    float envReleaseCoef = 0.999f;
};

// The floors lie below the parameters' minima; they only keep the division finite.
inline float envelopeAttackCoefficient (float attackMs, float sampleRate) noexcept
{
    return std::exp (-1.0f / (std::max (attackMs, 0.05f) * 0.001f * sampleRate));
}

inline float envelopeReleaseCoefficient (float releaseMs, float sampleRate) noexcept
{
    return std::exp (-1.0f / (std::max (releaseMs, 1.0f) * 0.001f * sampleRate));
}

inline void setEnvelopeFollowerTimes (EnvelopeFollowerState& env, float attackMs, float releaseMs, float sampleRate) noexcept
{
    env.envAttackCoef = envelopeAttackCoefficient (attackMs, sampleRate);
    env.envReleaseCoef = envelopeReleaseCoefficient (releaseMs, sampleRate);
}

// One sample of the input after the input gain; returns the "Env Follower" value,
// 0..1, left and right alike. sensitivity is the env_gain as a linear factor.
inline float envelopeFollowerStep (EnvelopeFollowerState& env, float inLeft, float inRight, float sensitivity) noexcept
{
    const float x = std::abs ((inLeft + inRight) * 0.5f);
    const float c = x > env.envLevel ? env.envAttackCoef : env.envReleaseCoef;
    env.envLevel = c * env.envLevel + (1.0f - c) * x;

    return std::min (env.envLevel * sensitivity, 1.0f);
}
