#pragma once

// Steady-state gain of a per-sample process at one frequency: a sine runs until the
// transient has died away, then its fundamental is projected out of a window that
// holds a whole number of periods for the test frequencies (250 Hz .. 10 kHz at 48 kHz).

#include <cmath>

template <typename Process>
double steadySineGain (Process&& process, double frequency, double sampleRate = 48000.0,
                       float amplitude = 0.01f, int settle = 48000, int window = 4800)
{
    const double w = 6.283185307179586 * frequency / sampleRate;
    for (int n = 0; n < settle; ++n)
        process (amplitude * static_cast<float> (std::sin (w * n)));

    double s = 0.0, c = 0.0;
    for (int n = settle; n < settle + window; ++n)
    {
        const double y = process (amplitude * static_cast<float> (std::sin (w * n)));
        s += y * std::sin (w * n);
        c += y * std::cos (w * n);
    }
    return 2.0 * std::sqrt (s * s + c * c) / window / amplitude;
}

inline double toDb (double gain)
{
    return 20.0 * std::log10 (gain);
}
