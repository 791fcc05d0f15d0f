#include "FilterState.h"

#include "DspPrimitives.h"
#include "DspTypes.h"
#include "FilterLadder.h"
#include "FilterSpecialTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

void FilterState::prepare (double newSampleRate)
{
    sampleRate = static_cast<float> (newSampleRate);

    // A rate that is not a positive number must not reach the integer conversion.
    const double eighth = newSampleRate > 0.0 && newSampleRate < 8.0e6 ? newSampleRate / 8.0 : 0.0;
    comb.setSize (8 + static_cast<int32_t> (eighth));

    const int stageCounts[3] = { 4, 8, 12 };
    for (int t = 0; t < 3; ++t)
    {
        const float centre = static_cast<float> (stageCounts[t] - 1) / 2.0f;
        for (int k = 0; k < 12; ++k)
            phaserSpread[t][k] = std::pow (1.18f, static_cast<float> (k) - centre);
    }
    // The phaser factors depend on the ratios just filled.
    invalidateCoefficientCaches();

    reset();
}

void FilterState::reset() noexcept
{
    std::fill (std::begin (svf), std::end (svf), 0.0f);
    std::fill (std::begin (allpass), std::end (allpass), 0.0f);
    std::fill (std::begin (ladder), std::end (ladder), 0.0f);
    comb.clear();
    combDamp = 0.0f;
    phaserFeedback = 0.0f;
    phaserG = 0.0f;
    carrierPhase = 0.0f;
    holdPhase = 1.0f;
    heldSample = 0.0f;
}

namespace
{
// The types that derive every frequency they use from fc themselves: they skip the
// main tangent, which changes nothing since g is a pure function of fc and the rate.
bool usesMainG (int type) noexcept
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

// Type 26: an SVF whose first integrator saturates, fed through a clipper.
float driveLowpassTick (float* stage, float x, float g, float r) noexcept
{
    const float k = 1.6f * (1.0f - r) + 0.005f;
    const auto s = svfStep (stage, softClip (1.5f * x), g, k);
    stage[0] = 2.0f * softClip (stage[0] / 2.0f);
    return 0.9f * s.low;
}
} // namespace

float FilterState::limitedCutoff (float cutoffHz) const noexcept
{
    return cutoffHz < 10.0f ? 10.0f : std::min (cutoffHz, 0.45f * sampleRate);
}

void FilterState::shareCoefficientsFrom (const FilterState& other, int type, float cutoffHz) noexcept
{
    if (! sameBits (sampleRate, other.sampleRate))
        return;
    const float fc = limitedCutoff (cutoffHz);
    if (! sameBits (fc, gKeyCutoff) && sameBits (fc, other.gKeyCutoff) && sameBits (sampleRate, other.gKeyRate))
    {
        gKeyCutoff = other.gKeyCutoff;
        gKeyRate = other.gKeyRate;
        gCached = other.gCached;
    }
    if (! (type == coefKeyType && sameBits (fc, coefKeyCutoff) && sameBits (sampleRate, coefKeyRate))
        && type == other.coefKeyType && sameBits (fc, other.coefKeyCutoff) && sameBits (sampleRate, other.coefKeyRate))
    {
        coefKeyType = other.coefKeyType;
        coefKeyCutoff = other.coefKeyCutoff;
        coefKeyRate = other.coefKeyRate;
        coefMask = other.coefMask;
        std::copy (std::begin (other.coef), std::end (other.coef), std::begin (coef));
    }
    // The phaser factors are keyed on g itself, which the other state has just used.
    if (other.phaserKey >= 0 && sameBits (other.phaserKeyG, gCached)
        && std::memcmp (phaserSpread, other.phaserSpread, sizeof (phaserSpread)) == 0
        && ! (phaserKey == other.phaserKey && sameBits (phaserKeyG, other.phaserKeyG)))
    {
        phaserKey = other.phaserKey;
        phaserKeyG = other.phaserKeyG;
        std::copy (std::begin (other.phaserFactor), std::end (other.phaserFactor), std::begin (phaserFactor));
    }
}

float FilterState::process (float x, int type, float cutoffHz, float resonance, float drive) noexcept
{
    if (type == Bypass)
        return x;

    const float fc = limitedCutoff (cutoffHz);
    const float r = resonance < 0.0f ? 0.0f : std::min (resonance, 1.0f);

    if (drive > 1.001f)
        x = softClip (x * drive);

    if ((! sameBits (fc, gKeyCutoff) || ! sameBits (sampleRate, gKeyRate)) && usesMainG (type))
    {
        gKeyCutoff = fc;
        gKeyRate = sampleRate;
        gCached = std::tan (dspPi * fc / sampleRate);
    }
    const float g = gCached; // stale for the types above, which do not read it

    // Resonant sections: the damping falls linearly with r to 0.012 (notches to 0.07).
    const float kButter = 1.4142f - 1.4022f * r;
    const float kUnit = 1.0f - 0.988f * r;
    const float kNotch = 2.0f - 1.93f * r;

    float* s0 = svf;
    float* s1 = svf + 2;
    float* s2 = svf + 4;
    float* s3 = svf + 6;

    float y = x;
    switch (type)
    {
        case Lowpass6:  y = onePoleLowpass (allpass[0], x, g); break;
        case Lowpass12: y = svfLowpass (s0, x, g, kButter); break;
        case Lowpass18: y = svfLowpass (s0, onePoleLowpass (allpass[0], x, g), g, kUnit); break;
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

        case Highpass6:  y = x - onePoleLowpass (allpass[0], x, g); break;
        case Highpass12: y = svfHighpass (s0, x, g, kButter); break;
        case Highpass18: y = svfHighpass (s0, x - onePoleLowpass (allpass[0], x, g), g, kUnit); break;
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
            const float h = x - onePoleLowpass (allpass[0], x, g);
            y = 2.0f * onePoleLowpass (allpass[1], h, g);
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
        case MoogHp:     y = ladderTick (*this, x, g, r, type); break;
        case DiodeLp18:  y = diodeTick (*this, x, g, r); break;
        case DriveLp12:  y = driveLowpassTick (s0, x, g, r); break;

        default:
            if (type > DriveLp12 && type < numFilterTypes)
                y = processSpecialType (*this, type, x, fc, r, g);
            break;
    }

    if (! std::isfinite (y) || std::abs (y) > 10000.0f)
    {
        reset();
        return 0.0f;
    }
    return y;
}
