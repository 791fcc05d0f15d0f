#include "Lfo.h"

#include "RandomDraw.h"
#include "../Params/Enums.h"

#include <cmath>

void prepareLfo (LfoState& lfo) noexcept
{
    lfo.phase = 0.0;
    lfo.value = randomDraw (lfo.rng);
    lfo.next = randomDraw (lfo.rng);
}

void advanceLfoRandom (LfoState& lfo) noexcept
{
    lfo.value = lfo.next;
    lfo.next = randomDraw (lfo.rng);
}

namespace
{
void advanceLfoPhase (LfoState& lfo, double increment) noexcept
{
    lfo.phase += increment;

    // A non-finite rate sum would otherwise leave the phase NaN for good:
    // no wrap test is ever true for it.
    if (! std::isfinite (lfo.phase))
    {
        lfo.phase = 0.0;
    }
    else if (lfo.phase >= 1.0)
    {
        lfo.phase -= std::floor (lfo.phase);
        advanceLfoRandom (lfo);
    }
}
} // namespace

float lfoShape (const LfoState& lfo, float p, int shape) noexcept
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    constexpr float pi = juce::MathConstants<float>::pi;

    switch (static_cast<LfoShape> (shape))
    {
        case LfoShape::Sine:         return std::sin (twoPi * p);
        case LfoShape::Triangle:     return 1.0f - 4.0f * std::abs (p - 0.5f);
        case LfoShape::SawUp:        return 2.0f * p - 1.0f;
        case LfoShape::SawDown:      return 1.0f - 2.0f * p;
        case LfoShape::Square:       return p < 0.5f ? 1.0f : -1.0f;
        case LfoShape::SampleHold:   return lfo.value;
        case LfoShape::SmoothRandom: return lfo.value + (lfo.next - lfo.value) * (0.5f - 0.5f * std::cos (pi * p));
        case LfoShape::ExpDecay:     return 2.0f * std::exp (-5.0f * p) - 1.0f;
        case LfoShape::count:        break;
    }
    return 0.0f;
}

LfoValue lfoStep (LfoState& lfo, const LfoBlockSettings& settings, float rateModulation, bool read) noexcept
{
    // Without rate modulation the factor is exactly 1; skip the exp2 then.
    const double increment = settings.synced || rateModulation == 0.0f
                                 ? settings.increment
                                 : settings.increment * static_cast<double> (std::exp2 (3.0f * rateModulation));

    const float p = static_cast<float> (lfo.phase);
    LfoValue out;
    if (! read)
    {
        advanceLfoPhase (lfo, increment);
        return out;
    }
    out.left = lfoShape (lfo, p, settings.shape);

    // The random shapes have one value per cycle; an offset would only repeat it.
    // Without an offset the right side reads the same phase.
    if (settings.stereoOffset == 0.0f || settings.shape == static_cast<int> (LfoShape::SampleHold)
        || settings.shape == static_cast<int> (LfoShape::SmoothRandom))
    {
        out.right = out.left;
    }
    else
    {
        const float shifted = p + settings.stereoOffset;
        out.right = lfoShape (lfo, shifted - std::floor (shifted), settings.shape);
    }

    advanceLfoPhase (lfo, increment);
    return out;
}

void lockLfoToHost (LfoState& lfo, double hostPositionBeats, double beatsPerCycle) noexcept
{
    const double x = hostPositionBeats / beatsPerCycle;
    double f = x - std::floor (x);

    if (! std::isfinite (f))
        return;

    // A tiny negative x rounds its fraction up to exactly 1.
    if (f >= 1.0)
        f = 0.0;

    if (f < lfo.phase - 0.5)
        advanceLfoRandom (lfo);

    lfo.phase = f;
}
