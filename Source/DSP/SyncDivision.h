#pragma once

// Length of each tempo division in beats (a beat is a quarter note).
inline constexpr double divisionBeats[16] = {
    32.0, 16.0, 8.0, 4.0, 2.0, 4.0 / 3.0, 1.5, 1.0,
    2.0 / 3.0, 0.75, 0.5, 1.0 / 3.0, 0.375, 0.25, 1.0 / 6.0, 0.125
};

// Reads a division parameter's value: truncated toward zero, then held within the table.
inline double divisionBeatsFor (float paramValue) noexcept
{
    // NaN and values beyond int range never reach the conversion.
    if (! (paramValue > 0.0f)) return divisionBeats[0];
    if (paramValue >= 15.0f) return divisionBeats[15];
    return divisionBeats[static_cast<int> (paramValue)];
}
