#include "FilterSpecialTypes.h"

#include "DspPrimitives.h"
#include "DspTypes.h"
#include "FilterState.h"
#include "Formants.h"
#include "Phaser.h"

#include <cmath>

namespace
{
constexpr float octavePeakWeight[4] = { 1.0f, 0.8f, 0.6f, 0.5f };

// Damping of the 12 dB sections of the FM, AM and resample types.
float butterworthDamping (float r) noexcept
{
    return 1.4142f - 1.4022f * r;
}

// Limits written so that NaN lands on the lower end.
float limited (float v, float lo, float hi) noexcept
{
    return v > lo ? (v < hi ? v : hi) : lo;
}

// Fractional part for the phases. Stays in float: a NaN or a huge value must never
// reach an integer conversion.
float fractionalPart (float v) noexcept
{
    return v - std::floor (v);
}

// step * x / step taken to the nearest integer, halves away from zero, without an
// integer conversion.
float quantise (float x, float step) noexcept
{
    return step * std::round (x / step);
}

// The types below keep their tangents (and the morph its logarithms) in state.coef,
// worked out again only when the limited cutoff, the rate or the type changes.
float formantTypeTick (FilterState& state, float x, int type, float fc, float r) noexcept
{
    if (! state.coefficientsCurrent (type, fc))
        formantTypeCoefficients (state.coef, state.sampleRate, type, fc);
    return formantBank (state, x, state.coef, r);
}

// The lowest band of the octave types runs at fc itself, where prewarp gives g.
float octavePeaksTick (FilterState& state, float x, float fc, float r, float g) noexcept
{
    if (! state.coefficientsCurrent (OctavePeaks, fc))
    {
        const float top = 0.45f * state.sampleRate;
        state.coefMask = 0;
        float fi = fc;
        for (int i = 0; i < 4; ++i, fi *= 2.0f)
        {
            if (fi < top) // bands at the top are skipped and their stages stand still
            {
                state.coefMask |= 1 << i;
                state.coef[i] = i == 0 ? g : prewarp (state.sampleRate, fi);
            }
        }
    }

    const float k = 0.7f - 0.688f * r;
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i)
        if ((state.coefMask & (1 << i)) != 0)
            sum += octavePeakWeight[i] * svfBandpass (state.svf + 2 * i, x, state.coef[i], k);
    return 0.7f * sum;
}

float octaveNotchesTick (FilterState& state, float x, float fc, float r, float g) noexcept
{
    if (! state.coefficientsCurrent (OctaveNotches, fc))
    {
        const float sr = state.sampleRate;
        state.coef[0] = g;
        state.coef[1] = prewarp (sr, 2.0f * fc);
        state.coef[2] = prewarp (sr, 4.0f * fc);
    }
    const float k = 2.0f - 1.9f * r;
    float y = svfNotch (state.svf, x, state.coef[0], k);
    y = svfNotch (state.svf + 2, y, state.coef[1], k);
    return svfNotch (state.svf + 4, y, state.coef[2], k);
}

// coef[0] = g at fc / 1.6, coef[1] = g at 1.6 fc.
void fillShapeCoefficients (FilterState& state, int type, float fc) noexcept
{
    if (state.coefficientsCurrent (type, fc))
        return;
    state.coef[0] = prewarp (state.sampleRate, fc / 1.6f);
    state.coef[1] = prewarp (state.sampleRate, 1.6f * fc);
}

// Types 42 and 43: one period of fc in the loop, sign c.
float combTick (FilterState& state, float x, float fc, float r, float c) noexcept
{
    const float d = state.comb.read (state.sampleRate / fc);
    const float w = x + c * 0.97f * r * d;
    state.comb.write (w);
    return (c * d + w) / 2.0f;
}

float combDampedTick (FilterState& state, float x, float fc, float r) noexcept
{
    const float d = state.comb.read (state.sampleRate / fc);
    state.combDamp = state.combDamp + (d - state.combDamp) * 0.45f;
    const float w = x + 0.995f * r * state.combDamp;
    state.comb.write (w);
    return (w + state.combDamp) / 2.0f;
}

// A peaking bell of Q 1.2 and gain A^2, -24 to +24 dB over r.
float eqPeakTick (float* stage, float x, float g, float r) noexcept
{
    const float A = shelfAmplitude (48.0f * (r - 0.5f));
    const float k = 1.0f / (1.2f * A);
    const auto s = svfStep (stage, x, g, k);
    return x + (A * A - 1.0f) * k * s.band;
}

float eqTiltTick (FilterState& state, float x, float g, float r) noexcept
{
    const float t = 24.0f * (r - 0.5f);
    return highShelf (state.svf + 2, lowShelf (state.svf, x, g, -t), g, t);
}

// Types 49 and 50: the input moves its own cutoff by up to 6 octaves either way.
float fmGain (FilterState& state, float x, float fc) noexcept
{
    const float c = limited (3.0f * x, -6.0f, 6.0f);
    return prewarp (state.sampleRate, fc * std::exp2 (c));
}

float advanceCarrier (FilterState& state, float fc) noexcept
{
    state.carrierPhase = fractionalPart (state.carrierPhase + fc / state.sampleRate);
    return std::sin (dspTwoPi * state.carrierPhase);
}

// Advances the hold phase of the resample types at twice fc; true when a new sample
// is due.
bool advanceHold (FilterState& state, float fc) noexcept
{
    state.holdPhase += 2.0f * fc / state.sampleRate;
    // A non-finite cutoff would leave the phase NaN for good and freeze the output.
    if (! std::isfinite (state.holdPhase))
        state.holdPhase = 1.0f;
    if (state.holdPhase < 1.0f)
        return false;
    state.holdPhase = fractionalPart (state.holdPhase);
    return true;
}

// The hold would skip a non-finite input between two samples; it goes on to the
// blow-up check instead, as with every other type.
float resampleTick (FilterState& state, float x, float fc, float r) noexcept
{
    if (! std::isfinite (x))
        return x;
    if (advanceHold (state, fc))
    {
        const float step = 2.0f / std::exp2 (16.0f - 14.0f * r); // 16 bits at r = 0, 2 bits at r = 1
        state.heldSample = quantise (x, step);
    }
    return state.heldSample;
}

float resampleLowpassTick (FilterState& state, float x, float fc, float g, float r) noexcept
{
    if (! std::isfinite (x))
        return x;
    if (advanceHold (state, fc))
        state.heldSample = x;
    return svfLowpass (state.svf, state.heldSample, g, butterworthDamping (r));
}

// Types 55 and 56: two sections at g, each mixing its low and high outputs so that
// they have transmission zeros at 2.3 and 1.3 times fc (or fc / 2.3 and fc / 1.3).
constexpr float ellipticMix1 = 0.18903592f; // 1 / 2.3^2
constexpr float ellipticMix2 = 0.59171605f; // 1 / 1.3^2

float ellipticTick (FilterState& state, float x, float g, float r, bool highpass) noexcept
{
    const auto s1 = svfStep (state.svf, x, g, 1.6f);
    const float high1 = x - 1.6f * s1.band - s1.low;
    const float y1 = highpass ? high1 + ellipticMix1 * s1.low : s1.low + ellipticMix1 * high1;

    const float k2 = 0.4f - 0.388f * r;
    const auto s2 = svfStep (state.svf + 2, y1, g, k2);
    const float high2 = y1 - k2 * s2.band - s2.low;
    return highpass ? high2 + ellipticMix2 * s2.low : s2.low + ellipticMix2 * high2;
}

// Type 57: a clipped input into an SVF whose first integrator saturates.
float saturatedBandpassTick (float* stage, float x, float g, float r) noexcept
{
    const float k = 1.2f - 1.188f * r;
    const auto s = svfStep (stage, softClip (2.0f * x), g, k);
    stage[0] = 2.0f * softClip (stage[0] / 2.0f);
    return 0.8f * k * s.band;
}
} // namespace

float processSpecialType (FilterState& state, int type, float x, float fc, float r, float g) noexcept
{
    const float sr = state.sampleRate;
    float* s0 = state.svf;
    float* s1 = state.svf + 2;

    switch (type)
    {
        case Resonator:
            return 1.5f * svfBandpass (s0, x, g, 0.002f + 0.08f * (1.0f - r));
        case ResonatorDuo:
        {
            const float k = 0.002f + 0.08f * (1.0f - r);
            if (! state.coefficientsCurrent (ResonatorDuo, fc))
                state.coef[0] = prewarp (sr, 1.5f * fc);
            return 0.9f * (svfBandpass (s0, x, g, k) + svfBandpass (s1, x, state.coef[0], k));
        }
        case FormantA:
        case FormantE:
        case FormantI:
        case FormantO:
        case FormantU:
        case VocalMorph:
            return formantTypeTick (state, x, type, fc, r);

        case MShape:
        {
            const float k = 0.9f - 0.888f * r;
            fillShapeCoefficients (state, MShape, fc);
            return 0.9f * (svfBandpass (s0, x, state.coef[0], k) + svfBandpass (s1, x, state.coef[1], k));
        }
        case WShape:
        {
            const float k = 2.0f - 1.9f * r;
            fillShapeCoefficients (state, WShape, fc);
            return svfNotch (s1, svfNotch (s0, x, state.coef[0], k), state.coef[1], k);
        }
        case OctavePeaks:   return octavePeaksTick (state, x, fc, r, g);
        case OctaveNotches: return octaveNotchesTick (state, x, fc, r, g);

        case Phaser4:    return phaserTick (state, x, g, r, 4, 0);
        case Phaser8:    return phaserTick (state, x, g, r, 8, 1);
        case Phaser12:   return phaserTick (state, x, g, r, 12, 2);
        case CombPlus:   return combTick (state, x, fc, r, 1.0f);
        case CombMinus:  return combTick (state, x, fc, r, -1.0f);
        case CombDamped: return combDampedTick (state, x, fc, r);

        case EqPeak:      return eqPeakTick (s0, x, g, r);
        case EqLowShelf:  return lowShelf (s0, x, g, 48.0f * (r - 0.5f));
        case EqHighShelf: return highShelf (s0, x, g, 48.0f * (r - 0.5f));
        case EqTilt:      return eqTiltTick (state, x, g, r);

        case FmLowpass:  return svfLowpass (s0, x, fmGain (state, x, fc), butterworthDamping (r));
        case FmBandpass: return svfBandpass (s0, x, fmGain (state, x, fc), butterworthDamping (r));
        case RingMod:
        {
            const float depth = 0.5f * r;
            return x * ((1.0f - depth) * advanceCarrier (state, fc) + depth);
        }
        case AmLowpass:
        {
            const float l = svfLowpass (s0, x, g, butterworthDamping (r));
            return l * (0.5f * advanceCarrier (state, fc) + 0.5f);
        }
        case Resample:   return resampleTick (state, x, fc, r);
        case ResampleLp: return resampleLowpassTick (state, x, fc, g, r);

        case EllipticLp:  return ellipticTick (state, x, g, r, false);
        case EllipticHp:  return ellipticTick (state, x, g, r, true);
        case SaturatedBp: return saturatedBandpassTick (s0, x, g, r);

        default: return x;
    }
}
