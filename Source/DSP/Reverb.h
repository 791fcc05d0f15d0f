#pragma once

#include "DelayLine.h"

// One row of reverb settings: the seven reverb FX types differ only in these.
struct ReverbPreset
{
    float size;          // scales the line and diffuser lengths
    float decaySeconds;  // 60 dB time; the feedback scales it from a quarter to twice
    float diffusion;     // coefficient of the allpass diffusers
};

// Indexed by FX type minus 13: Ambience, Small Room, Room, Plate, Hall, Large Hall, Cathedral.
inline constexpr ReverbPreset reverbPresets[7] = {
    { 0.35f, 0.5f, 0.6f },
    { 0.5f,  0.9f, 0.65f },
    { 0.75f, 1.5f, 0.7f },
    { 0.55f, 2.5f, 0.78f },
    { 1.2f,  3.0f, 0.7f },
    { 1.6f,  5.0f, 0.7f },
    { 2.2f,  9.0f, 0.72f },
};
inline constexpr int numReverbPresets = 7;

// Base lengths in ms, mutually prime-ish so the modes do not pile up.
inline constexpr float reverbLineMs[8] = { 31.7f, 37.3f, 41.9f, 47.3f, 53.1f, 59.3f, 67.1f, 73.7f };
// Diffusers 0 to 3 form the left chain, 4 to 7 the right.
inline constexpr float reverbDiffuserMs[8] = { 4.77f, 3.59f, 2.73f, 1.73f, 4.53f, 3.77f, 2.61f, 1.91f };

// Stereo reverb: mono pre-delay, two chains of four allpass diffusers, and an
// eight-line feedback network with damping, two modulated lines and a Hadamard mix.
// The output is wet only.
struct Reverb
{
    float sampleRate = 44100.0f;
    float dampCoef = 0.5f;
    float preDelaySamples = 1.0f;
    float diffusion = 0.7f;
    float modPhase = 0.0f;   // the sweep's phase at the last sample computed ahead
    DelayLine lines[8];
    DelayLine diffusers[8];
    float dampState[8] {};
    DelayLine preDelay;
    float lineLength[8] {};
    float lineGain[8] {};
    float diffuserLength[8] {};

    // The reads at the fixed lengths above, split once in prepare and configure; lines
    // 0 and 5 are swept and split at every sample.
    DelayLine::Tap lineTap[8], diffuserTap[8], preDelayTap;

    // Every line and every diffuser is written once a sample, so each group shares one
    // write position; the reverb keeps these and not the lines' own writeIndex.
    int32_t linePos = 0;
    int32_t diffuserPos = 0;

    // The sweep depends on nothing but the rate, so its offsets (in samples, added to
    // the lengths of lines 0 and 5) are worked out a batch ahead, and split into taps
    // there and again whenever the lengths are set.
    static constexpr int sweepBatch = 32;
    float sweepOffset[2][sweepBatch] {};
    DelayLine::Tap sweepTap[2][sweepBatch];
    int sweepIndex = sweepBatch;

    // Sizes every line for the rate (the only allocation), then resets.
    void prepare (double newSampleRate);

    // Clears the lines, diffusers, pre-delay and damping; settings stay.
    void reset() noexcept;

    // Once a block: feedback and tone 0..1, timeMs the block's FX time (pre-delay = a tenth).
    void configure (const ReverbPreset& row, float feedback, float tone, float timeMs) noexcept;

    void process (float inL, float inR, float& outL, float& outR) noexcept;

private:
    void splitTaps() noexcept;
    void computeSweepAhead() noexcept;
    void splitSweep() noexcept;
};
