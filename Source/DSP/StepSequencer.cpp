/*
 * Computes which step a pattern is on and glides its value from sample to sample. sequencerStep
 * uses sequencerStepIndex to pick the target, while the increment and glide coefficient in the
 * settings stay fixed between calls, so the division and exponential functions need not run per
 * sample.
 */
#include "StepSequencer.h"

#include <algorithm>
#include <cmath>

int sequencerStepIndex (double position, int length) noexcept
{
    const int len = std::clamp (length, 1, 16);

    // The usual case: a non-negative position well inside int range.
    if (position >= 0.0 && position < 2147483647.0)
        return static_cast<int> (position) % len;

    // fmod is exact and keeps the sign of the position; NaN and infinity fall through.
    double m = std::fmod (std::floor (position), static_cast<double> (len));
    // Position -0.5 with length 16 floors to -1, and adding 16 gives step 15.
    if (m < 0.0)
        m += len;

    return (m >= 0.0 && m < len) ? static_cast<int> (m) : 0;
}

double sequencerIncrement (double tempoBpm, double sampleRate, double beatsPerStep) noexcept
{
    return tempoBpm / 60.0 / sampleRate / beatsPerStep;
}

double sequencerHostPosition (double hostPositionBeats, double beatsPerStep, int length) noexcept
{
    return std::fmod (hostPositionBeats / beatsPerStep, static_cast<double> (length) * 64.0);
}

float sequencerGlideCoefficient (float seqGlide, double beatsPerStep, double tempoBpm, float sampleRate) noexcept
{
    if (seqGlide <= 0.0001f)
        return 1.0f;

    const auto stepSeconds = static_cast<float> (beatsPerStep * 60.0 / tempoBpm);
    // Full glide with quarter-beat steps at 120 BPM: a step lasts 0.125 s, the time constant
    // 0.0625 s.
    return 1.0f - std::exp (-1.0f / (std::max (seqGlide * stepSeconds * 0.5f, 0.0005f) * sampleRate));
}

float sequencerStep (SequencerState& seq, const SequencerSettings& settings) noexcept
{
    const int i = sequencerStepIndex (seq.seqPosition, settings.length);

    // Runs before the advance, so the returned sample belongs to the position on entry.
    seq.seqGlided += (settings.steps[i] - seq.seqGlided) * settings.glideCoef;

    seq.seqPosition += settings.increment;

    if (seq.seqPosition >= sequencerWrapSteps)
        seq.seqPosition -= sequencerWrapSteps;

    return seq.seqGlided;
}
