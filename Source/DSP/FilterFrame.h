#pragma once

// The steps FilterState::process takes around a type's own kernel: the input drive,
// the limits, the main g and the blow-up check. Shared with the two-channel entry
// point so that both run the very same operations.

#include "DspPrimitives.h"
#include "DspTypes.h"
#include "FilterLadder.h"
#include "FilterState.h"

#include <algorithm>
#include <cmath>

// The types that derive every frequency they use from fc themselves: they skip the
// main tangent, which changes nothing since g is a pure function of fc and the rate.
inline bool filterUsesMainG (int type) noexcept
{
    switch (type)
    {
        case FormantA:
        case FormantE:
        case FormantI:
        case FormantO:
        case FormantU:
        case VocalMorph:
        case MShape:
        case WShape:
        case CombPlus:
        case CombMinus:
        case CombDamped:
        case FmLowpass:
        case FmBandpass:
        case RingMod:
        case Resample:
            return false;
        default:
            return true;
    }
}

// What the type's kernel sees: the driven input and the limited cutoff and resonance.
struct FilterFrameInput
{
    float x, fc, r;
};

VINDREL_FILTER_INLINE FilterFrameInput filterFrameInput (const FilterState& state, float x, float cutoffHz, float resonance, float drive) noexcept
{
    const float fc = state.limitedCutoff (cutoffHz);
    const float r = resonance < 0.0f ? 0.0f : std::min (resonance, 1.0f);
    if (drive > 1.001f)
        x = softClip (x * drive);
    return { x, fc, r };
}

// g = tan(pi fc / sr) for the types that read it, from the cache when the key holds.
VINDREL_FILTER_INLINE float filterMainG (FilterState& state, int type, float fc) noexcept
{
    if ((! FilterState::sameBits (fc, state.gKeyCutoff) || ! FilterState::sameBits (state.sampleRate, state.gKeyRate))
        && filterUsesMainG (type))
    {
        state.gKeyCutoff = fc;
        state.gKeyRate = state.sampleRate;
        state.gCached = std::tan (dspPi * fc / state.sampleRate);
    }
    return state.gCached; // stale for the types above, which do not read it
}

// Non-finite or runaway output resets the state and yields 0 for that sample.
VINDREL_FILTER_INLINE float filterCheckedOutput (FilterState& state, float y) noexcept
{
    if (! std::isfinite (y) || std::abs (y) > 10000.0f)
    {
        state.reset();
        return 0.0f;
    }
    return y;
}

namespace filterDetail
{
// Type 26: an SVF whose first integrator saturates, fed through a clipper.
inline float driveLowpassTick (float* stage, float x, float g, float r) noexcept
{
    const float k = 1.6f * (1.0f - r) + 0.005f;
    const auto s = svfStep (stage, softClip (1.5f * x), g, k);
    stage[0] = 2.0f * softClip (stage[0] / 2.0f);
    return 0.9f * s.low;
}
} // namespace filterDetail

// Types 1 to 26, which read nothing but g and r and touch no shared cache (any other
// type gives x back).
VINDREL_FILTER_INLINE float filterMainKernel (FilterState& state, int type, float x, float g, float r) noexcept
{
    // Resonant sections: the damping falls linearly with r to 0.012 (notches to 0.07).
    const float kButter = 1.4142f - 1.4022f * r;
    const float kUnit = 1.0f - 0.988f * r;
    const float kNotch = 2.0f - 1.93f * r;

    float* s0 = state.svf;
    float* s1 = state.svf + 2;
    float* s2 = state.svf + 4;
    float* s3 = state.svf + 6;

    float y = x;
    switch (type)
    {
        case Lowpass6:  y = onePoleLowpass (state.allpass[0], x, g); break;
        case Lowpass12: y = svfLowpass (s0, x, g, kButter); break;
        case Lowpass18: y = svfLowpass (s0, onePoleLowpass (state.allpass[0], x, g), g, kUnit); break;
        case Lowpass24:
            y = svfLowpass (s1, svfLowpass (s0, x, g, 1.8478f), g, 0.7654f - 0.7534f * r);
            break;
        case Lowpass36:
            y = svfLowpass (s0, x, g, 1.9319f);
            y = svfLowpass (s1, y, g, 1.4142f);
            y = svfLowpass (s2, y, g, 0.5176f - 0.5056f * r);
            break;
        case Lowpass48:
            y = svfLowpass (s0, x, g, 1.9616f);
            y = svfLowpass (s1, y, g, 1.6629f);
            y = svfLowpass (s2, y, g, 1.1111f);
            y = svfLowpass (s3, y, g, 0.3902f - 0.3782f * r);
            break;

        case Highpass6:  y = x - onePoleLowpass (state.allpass[0], x, g); break;
        case Highpass12: y = svfHighpass (s0, x, g, kButter); break;
        case Highpass18: y = svfHighpass (s0, x - onePoleLowpass (state.allpass[0], x, g), g, kUnit); break;
        case Highpass24:
            y = svfHighpass (s1, svfHighpass (s0, x, g, 1.8478f), g, 0.7654f - 0.7534f * r);
            break;
        case Highpass36:
            y = svfHighpass (s0, x, g, 1.9319f);
            y = svfHighpass (s1, y, g, 1.4142f);
            y = svfHighpass (s2, y, g, 0.5176f - 0.5056f * r);
            break;
        case Highpass48:
            y = svfHighpass (s0, x, g, 1.9616f);
            y = svfHighpass (s1, y, g, 1.6629f);
            y = svfHighpass (s2, y, g, 1.1111f);
            y = svfHighpass (s3, y, g, 0.3902f - 0.3782f * r);
            break;

        case Bandpass6:
        {
            const float h = x - onePoleLowpass (state.allpass[0], x, g);
            y = 2.0f * onePoleLowpass (state.allpass[1], h, g);
            break;
        }
        case Bandpass12: y = svfBandpass (s0, x, g, kButter); break;
        case Bandpass24: y = svfBandpass (s1, svfBandpass (s0, x, g, kButter), g, kButter); break;
        case Peak:       y = x + (4.0f * r + 0.5f) * svfBandpass (s0, x, g, kUnit); break;

        case Notch12:    y = svfNotch (s0, x, g, kNotch); break;
        case Notch24:    y = svfNotch (s1, svfNotch (s0, x, g, kNotch), g, kNotch); break;
        case Allpass12:  y = svfAllpass (s0, x, g, kButter); break;
        case Allpass24:  y = svfAllpass (s1, svfAllpass (s0, x, g, kButter), g, kButter); break;

        case MoogLp24:
        case MoogLp12:
        case MoogBp:
        case MoogHp:     y = ladderTick (state, x, g, r, type); break;
        case DiodeLp18:  y = diodeTick (state, x, g, r); break;
        case DriveLp12:  y = filterDetail::driveLowpassTick (s0, x, g, r); break;

        default: break;
    }
    return y;
}
