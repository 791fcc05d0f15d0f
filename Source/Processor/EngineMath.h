#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>

// ln(10) / 20: exp(dB x this) is the gain of a level in dB.
inline constexpr float dbToGainFactor = 0.115129255f;

inline float dbToGain (float db) noexcept { return std::exp (db * dbToGainFactor); }

// A parameter's value truncated toward zero; choice and int values are whole numbers.
inline int truncatedValue (const std::atomic<float>* p) noexcept
{
    return static_cast<int> (p->load (std::memory_order_relaxed));
}

inline float clampTo (float v, float lo, float hi) noexcept { return std::min (std::max (v, lo), hi); }
