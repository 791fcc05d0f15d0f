/*
 * Generates one sample at a time from a normalised phase that runs from 0 to 1. The caller gets dt
 * from oscillatorIncrement, then calls either oscillatorStep for a value or oscillatorAdvance for
 * a silent sample, so that both leave the same state behind. Each reads or moves the wave's own
 * state first and the main phase last; a wrap of the main phase also resets the sync phase and
 * draws a new random step. Steps in the saw and pulse shapes are smoothed by polyBlep.
 */
#include "Oscillator.h"

#include "RandomDraw.h"
#include "../Params/Enums.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double superSawStart[2] { 0.31, 0.67 };

    // The correction makes both sides of the wrap meet at 0: at t = 0 it is -1 against a saw of
    // -1, and just below t = 1 it approaches 1 against a saw near 1.
    float saw (float t, float dt) noexcept
    {
        return (2.0f * t - 1.0f) - polyBlep (t, dt);
    }

    // Reduced by its floor; a non-finite phase restarts from where preparation puts it,
    // since no wrap test is ever true for NaN.
    void wrapPhase (double& phase, double restart) noexcept
    {
        if (! std::isfinite (phase))
            phase = restart;
        else
            phase -= std::floor (phase);
    }
}

namespace
{
    // Runs 2.7 cycles for one main cycle. At the largest dt of 0.45 a step is 1.215, more than a
    // whole cycle, and the floor still brings the phase below 1.
    void advanceSyncPhase (OscillatorState& osc, float dt) noexcept
    {
        osc.syncPhase += 2.7 * static_cast<double> (dt);
        if (! std::isfinite (osc.syncPhase))
            osc.syncPhase = 0.0;
        else if (osc.syncPhase >= 1.0)
            osc.syncPhase -= std::floor (osc.syncPhase);
    }

    // Sums three leaky integrators of different speeds, all fed by the same white draw. One call
    // takes exactly one number from the generator.
    float pinkNoise (OscillatorState& osc) noexcept
    {
        const float w = randomDraw (osc.noiseRng);
        float* b = osc.pinkState;
        b[0] = 0.99765f * b[0] + 0.099046f * w;
        b[1] = 0.963f * b[1] + 0.2965164f * w;
        b[2] = 0.57f * b[2] + 1.0526913f * w;
        return 0.25f * (b[0] + b[1] + b[2] + 0.1848f * w);
    }

    void advanceMainPhase (OscillatorState& osc, float dt) noexcept
    {
        osc.oscPhase += static_cast<double> (dt);

        if (! std::isfinite (osc.oscPhase))
        {
            // A restart after a non-finite step is not a cycle end, so the sync phase and the held
            // random value stay.
            osc.oscPhase = 0.0;
        }
        else if (osc.oscPhase >= 1.0)
        {
            osc.oscPhase -= std::floor (osc.oscPhase);
            osc.syncPhase = 0.0; // hard sync, whatever wave sounds
            osc.sampleHoldNoise = randomDraw (osc.noiseRng);
        }
    }
}

void prepareOscillator (OscillatorState& osc) noexcept
{
    osc.oscPhase = 0.0;
    osc.superSawPhase[0] = superSawStart[0];
    osc.superSawPhase[1] = superSawStart[1];
    osc.syncPhase = 0.0;
    std::fill (std::begin (osc.pinkState), std::end (osc.pinkState), 0.0f);
    osc.sampleHoldNoise = 0.0f;
}

float polyBlep (float t, float dt) noexcept
{
    // A standing phase crosses no edge. A NaN dt fails this test and both below, and ends at 0 as
    // well.
    if (dt <= 0.0f)
        return 0.0f;

    if (t < dt)
    {
        const float x = t / dt;
        return 2.0f * x - x * x - 1.0f;
    }

    if (t > 1.0f - dt)
    {
        const float x = (t - 1.0f) / dt;
        return x * x + 2.0f * x + 1.0f;
    }

    return 0.0f;
}

// u is the phase measured from the falling edge, so t = w gives u = 0 and the same residual serves
// with its sign turned. The plain pulse has mean 2w - 1: for w = 0.25 that is -0.5, and
// subtracting it gives levels of 1.5 and -0.5.
float polyBlepPulse (float t, float dt, float w) noexcept
{
    const float s = t < w ? 1.0f : -1.0f;
    float u = t + 1.0f - w;
    u -= std::floor (u);
    return s + polyBlep (t, dt) - polyBlep (u, dt) - (2.0f * w - 1.0f);
}

float oscillatorIncrement (int lastNote, float tuneSemitones, float pitchModulation, float sampleRate) noexcept
{
    // Note 69 with no tune or modulation gives 440 Hz; a modulation of 0.5 adds 12 semitones and
    // doubles it.
    const float semitones = static_cast<float> (lastNote - 69) + tuneSemitones + 24.0f * pitchModulation;
    const float dt = 440.0f * std::exp2 (semitones / 12.0f) / sampleRate;

    // NaN passes through both tests; the phase wraps catch it.
    if (dt < 0.0f) return 0.0f;
    // Below half a cycle the two polyBlep zones, t < dt and t > 1 - dt, cannot overlap, even for
    // the super saw's 1.007 dt (0.453 at most).
    if (dt > 0.45f) return 0.45f;
    return dt;
}

float oscillatorStep (OscillatorState& osc, int wave, float dt) noexcept
{
    constexpr float twoPi = 6.2831855f;
    constexpr float fourPi = 12.566371f;

    const float p = static_cast<float> (osc.oscPhase);
    float value = 0.0f;

    switch (static_cast<OscWave> (wave))
    {
        case OscWave::Sine:     value = std::sin (twoPi * p); break;
        case OscWave::Triangle: value = 1.0f - 4.0f * std::abs (p - 0.5f); break;
        case OscWave::Saw:      value = saw (p, dt); break;
        case OscWave::Ramp:     value = -saw (p, dt); break;

        case OscWave::Square:
        {
            const float s = p < 0.5f ? 1.0f : -1.0f;
            // Half a cycle on, q wraps to 0 where the square falls at p = 0.5.
            float q = p + 0.5f;
            q -= std::floor (q);
            value = s + polyBlep (p, dt) - polyBlep (q, dt);
            break;
        }

        case OscWave::Pulse25: value = polyBlepPulse (p, dt, 0.25f); break;
        case OscWave::Pulse10: value = polyBlepPulse (p, dt, 0.1f); break;

        case OscWave::SuperSaw:
        {
            const auto p1 = static_cast<float> (osc.superSawPhase[0]);
            const auto p2 = static_cast<float> (osc.superSawPhase[1]);
            // The outer saws are detuned by 0.7 % either way, and each is corrected with its own
            // increment so the smoothing spans one of its own samples.
            value = 0.4f * (saw (p1, 1.007f * dt) + saw (p, dt) + saw (p2, 0.993f * dt));

            osc.superSawPhase[0] += 1.007 * static_cast<double> (dt);
            osc.superSawPhase[1] += 0.993 * static_cast<double> (dt);
            wrapPhase (osc.superSawPhase[0], superSawStart[0]);
            wrapPhase (osc.superSawPhase[1], superSawStart[1]);
            break;
        }

        case OscWave::SineOctave: value = 0.65f * std::sin (twoPi * p) + 0.35f * std::sin (fourPi * p); break;
        // 0.64 is close to 2 / pi, the mean of the doubled half sine, so little offset remains.
        case OscWave::HalfSine:   value = 2.0f * std::max (std::sin (twoPi * p), 0.0f) - 0.64f; break;

        case OscWave::Parabola:
        {
            const float x = 2.0f * p - 1.0f;
            value = 1.0f - 2.0f * x * x;
            break;
        }

        case OscWave::SyncSaw:
            value = 2.0f * static_cast<float> (osc.syncPhase) - 1.0f;
            advanceSyncPhase (osc, dt);
            break;

        case OscWave::WhiteNoise: value = randomDraw (osc.noiseRng); break;

        case OscWave::PinkNoise: value = pinkNoise (osc); break;

        case OscWave::RandomSteps: value = osc.sampleHoldNoise; break;
        // An index outside the list leaves value at 0, yet the main phase still moves.
        case OscWave::count:       break;
    }

    advanceMainPhase (osc, dt);
    return value;
}

// A new wave with its own state or random draw needs a branch here too, or the two paths drift
// apart.
void oscillatorAdvance (OscillatorState& osc, int wave, float dt) noexcept
{
    // Only the waves that keep a state of their own besides the main phase.
    const auto w = static_cast<OscWave> (wave);
    if (w == OscWave::SuperSaw)
    {
        osc.superSawPhase[0] += 1.007 * static_cast<double> (dt);
        osc.superSawPhase[1] += 0.993 * static_cast<double> (dt);
        wrapPhase (osc.superSawPhase[0], superSawStart[0]);
        wrapPhase (osc.superSawPhase[1], superSawStart[1]);
    }
    else if (w == OscWave::SyncSaw)
    {
        advanceSyncPhase (osc, dt);
    }
    else if (w == OscWave::WhiteNoise)
    {
        randomDraw (osc.noiseRng);
    }
    else if (w == OscWave::PinkNoise)
    {
        pinkNoise (osc);
    }
    // Last, as in oscillatorStep: a wrap must reset the sync phase after its own advance, and its
    // random draw must follow the noise draw.
    advanceMainPhase (osc, dt);
}
