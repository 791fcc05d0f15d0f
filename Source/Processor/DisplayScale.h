#pragma once

#include <cmath>

// The display grid: 240 points spaced logarithmically from 20 Hz to 20 kHz.
inline float displayBinFrequency (int point) noexcept
{
    return 20.0f * std::pow (1000.0f, (float) point / 239.0f);
}
