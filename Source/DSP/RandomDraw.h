#pragma once

#include <juce_core/juce_core.h>

// A bipolar draw: uniform in -1 .. 1 - 2^-22 (nextFloat never reaches 1).
inline float randomDraw (juce::Random& rng) noexcept
{
    return rng.nextFloat() * 2.0f - 1.0f;
}
