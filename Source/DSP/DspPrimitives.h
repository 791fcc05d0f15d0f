#pragma once

// Shared building blocks of the filter, distortion, FX and reverb units. All of
// them run per sample on the audio thread; their state lives in the caller.

#include <algorithm>
#include <cmath>

// For the per-sample kernels that must go inline even where the compiler would keep one
// out-of-line copy: the two-channel filter entry point wants both channels' code side by
// side, with the type a constant.
#if defined(__GNUC__)
 #define VINDREL_FILTER_INLINE inline __attribute__ ((always_inline))
 #define VINDREL_FILTER_NOINLINE __attribute__ ((noinline))
#elif defined(_MSC_VER)
 #define VINDREL_FILTER_INLINE __forceinline
 #define VINDREL_FILTER_NOINLINE __declspec (noinline)
#else
 #define VINDREL_FILTER_INLINE inline
 #define VINDREL_FILTER_NOINLINE
#endif

inline constexpr float dspPi = 3.1415927f;
inline constexpr float dspTwoPi = 6.2831855f;

// Rational soft clipper: slope 1 at 0, exactly +-1 from +-3 on, no transcendental call.
// A NaN passes through (neither comparison holds), so the filter kernel's blow-up
// check still sees it instead of a full-scale 1.
VINDREL_FILTER_INLINE float softClip (float x) noexcept
{
    const float a = x < -3.0f ? -3.0f : (x > 3.0f ? 3.0f : x);
    const float a2 = a * a;
    return a * (27.0f + a2) / (27.0f + 9.0f * a2);
}

// The two outputs of one trapezoidal SVF step that every other output is made from.
struct SvfOutputs
{
    float band;
    float low;
};

// One trapezoidal SVF step on a stage of two floats (first and second integrator
// state), with g = tan(pi f / sr) and damping k = 1/Q. The stage is updated as usual
// and the raw band and low outputs are handed back; a caller that saturates an
// integrator rewrites the state afterwards.
VINDREL_FILTER_INLINE SvfOutputs svfStep (float* stage, float x, float g, float k) noexcept
{
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1;
    const float a3 = g * a2;
    const float ic1 = stage[0];
    const float ic2 = stage[1];
    const float u = x - ic2;
    const float band = a1 * ic1 + a2 * u;
    const float low = ic2 + a2 * ic1 + a3 * u;
    stage[0] = 2.0f * band - ic1;
    stage[1] = 2.0f * low - ic2;
    return { band, low };
}

VINDREL_FILTER_INLINE float svfLowpass (float* stage, float x, float g, float k) noexcept
{
    return svfStep (stage, x, g, k).low;
}

VINDREL_FILTER_INLINE float svfHighpass (float* stage, float x, float g, float k) noexcept
{
    const auto s = svfStep (stage, x, g, k);
    return x - k * s.band - s.low;
}

// Scaled by k so that the centre gain is 1 whatever the damping.
VINDREL_FILTER_INLINE float svfBandpass (float* stage, float x, float g, float k) noexcept
{
    return k * svfStep (stage, x, g, k).band;
}

VINDREL_FILTER_INLINE float svfNotch (float* stage, float x, float g, float k) noexcept
{
    return x - k * svfStep (stage, x, g, k).band;
}

VINDREL_FILTER_INLINE float svfAllpass (float* stage, float x, float g, float k) noexcept
{
    return x - 2.0f * k * svfStep (stage, x, g, k).band;
}

// The largest argument of prewarpTangent's own formula: 0.45 pi and a little room.
inline constexpr float prewarpTangentTop = 1.4138f;

// tan (x) for the prewarp arguments pi f / sr, 0 .. 0.45 pi, which the filters need
// several of per sample when the cutoff moves: the continued fraction of tan cut after
// its seventh term, worked in double. Its own error there is below 3e-11, so the float
// result is the library's or one step away from it (the test bounds the relative error
// by 1e-6 over the whole range). Other arguments, NaN among them, go to std::tan.
inline float prewarpTangent (float x) noexcept
{
    if (! (x >= 0.0f && x <= prewarpTangentTop))
        return std::tan (x);
    const double y = static_cast<double> (x) * static_cast<double> (x);
    const double p = 2027025.0 + y * (-270270.0 + y * (6930.0 - 36.0 * y));
    const double q = 2027025.0 + y * (-945945.0 + y * (51975.0 + y * (-630.0 + y)));
    return static_cast<float> (static_cast<double> (x) * p / q);
}

// g for a frequency in Hz, held within 10 Hz .. 0.45 * sr so the tangent stays finite.
inline float prewarp (float sampleRate, float f) noexcept
{
    const float limited = f < 10.0f ? 10.0f : std::min (f, 0.45f * sampleRate);
    return prewarpTangent (dspPi * limited / sampleRate);
}

// 10^(gainDb / 40), the square root of the shelf's linear gain.
inline float shelfAmplitude (float gainDb) noexcept
{
    return std::exp (gainDb * 0.057564628f);
}

// At 0 dB both shelves return x exactly while the stage keeps following the input.
inline float lowShelf (float* stage, float x, float g, float gainDb) noexcept
{
    const float A = shelfAmplitude (gainDb);
    const auto s = svfStep (stage, x, g / std::sqrt (A), 1.4142f);
    return x + 1.4142f * (A - 1.0f) * s.band + (A * A - 1.0f) * s.low;
}

inline float highShelf (float* stage, float x, float g, float gainDb) noexcept
{
    const float A = shelfAmplitude (gainDb);
    const auto s = svfStep (stage, x, g * std::sqrt (A), 1.4142f);
    return A * A * x + 1.4142f * A * (1.0f - A) * s.band + (1.0f - A * A) * s.low;
}

// Trapezoidal one-pole with a precomputed G = g / (1 + g); the ladder and diode
// stages share one G across their poles.
VINDREL_FILTER_INLINE float onePoleStep (float& s, float x, float G) noexcept
{
    const float v = (x - s) * G;
    const float y = s + v;
    s = y + v;
    return y;
}

// Trapezoidal one-pole lowpass; its highpass is x minus the result.
VINDREL_FILTER_INLINE float onePoleLowpass (float& s, float x, float g) noexcept
{
    return onePoleStep (s, x, g / (1.0f + g));
}

// Exponential smoother: c = 1 - exp(-2 pi f / sr) for a corner at f.
inline float onePoleSmooth (float& s, float x, float c) noexcept
{
    s = s + (x - s) * c;
    return s;
}
