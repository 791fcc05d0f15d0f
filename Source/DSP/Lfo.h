#pragma once

#include <juce_core/juce_core.h>

// One LFO's running state. The default juce::Random seeds itself randomly, so
// every instance gets its own random sequence; tests call rng.setSeed.
struct LfoState
{
    double phase = 0.0;   // 0 <= phase < 1
    float value = 0.0f;   // held random value, start of the smooth-random segment
    float next = 0.0f;    // end of the smooth-random segment
    juce::Random rng;
};

// What the block set-up decides for one LFO.
struct LfoBlockSettings
{
    int shape = 0;             // LfoShape index
    float stereoOffset = 0.0f; // cycles the right side runs ahead, 0 .. 0.5
    bool synced = false;
    double increment = 0.0;    // cycles per sample, before rate modulation
};

struct LfoValue
{
    float left = 0.0f;
    float right = 0.0f;
};

// Phase 0 and a fresh random pair; the generator is not reseeded.
void prepareLfo (LfoState& lfo) noexcept;

// value takes next, next takes a new draw.
void advanceLfoRandom (LfoState& lfo) noexcept;

// The shape's value at phase (0..1). Any other shape index gives 0.
float lfoShape (const LfoState& lfo, float phase, int shape) noexcept;

// One sample: returns the left and right values at the current phase, then advances.
// rateModulation is the previous sample's "LFO n Rate" sum; it scales a free LFO's
// rate by 2^(3 x sum) and is ignored while synced.
// With read false the phase and the random pair advance just the same, but the shape
// is not evaluated and both values are 0: for a sample where nothing reads them.
LfoValue lfoStep (LfoState& lfo, const LfoBlockSettings& settings, float rateModulation, bool read = true) noexcept;

// Locks a synced LFO to the host at a block start: the phase becomes the fraction of
// hostPositionBeats / beatsPerCycle, and the random pair steps when that lies more than half a
// cycle behind the running phase (a cycle boundary was crossed, or the host looped).
void lockLfoToHost (LfoState& lfo, double hostPositionBeats, double beatsPerCycle) noexcept;
