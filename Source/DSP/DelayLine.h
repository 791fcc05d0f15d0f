#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// Circular delay line of power-of-two length with linearly interpolated reads.
// Within one sample a unit reads first (any number of taps) and writes once, so a
// delay of 1 returns the sample written at the previous step.
struct DelayLine
{
    std::vector<float> buffer = std::vector<float> (8, 0.0f);
    int32_t mask = 7;
    int32_t writeIndex = 0;

    // Resizes to the smallest power of two not below n + 4 and clears. Allocates.
    void setSize (int32_t n);

    void clear() noexcept;

    // A delay split into whole samples and a fraction, for a delay that stays put over
    // many samples: the split is done once, and reads through it give what read (d) gives.
    struct Tap
    {
        int32_t whole = 1;
        float fraction = 0.0f;
    };

    Tap tapAt (float d) const noexcept
    {
        // Written so that NaN lands on 1: it must never reach the integer conversion.
        if (! (d >= 1.0f))
            d = 1.0f;
        d = std::min (d, static_cast<float> (mask - 2));
        const auto i = static_cast<int32_t> (d);
        return { i, d - static_cast<float> (i) };
    }

    float read (Tap t) const noexcept
    {
        const float a = buffer[static_cast<size_t> ((writeIndex - t.whole) & mask)];
        const float b = buffer[static_cast<size_t> ((writeIndex - t.whole - 1) & mask)];
        return a + (b - a) * t.fraction;
    }

    float read (float d) const noexcept { return read (tapAt (d)); }

    void write (float x) noexcept
    {
        buffer[static_cast<size_t> (writeIndex)] = x;
        writeIndex = (writeIndex + 1) & mask;
    }
};
