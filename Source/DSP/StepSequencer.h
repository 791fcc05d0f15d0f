#pragma once

// The sequencer's running state: the processor's seqPosition and seqGlided, in that order.
struct SequencerState
{
    double seqPosition = 0.0; // position counted in steps
    float seqGlided = 0.0f;   // glided step value, the "Step Seq" source
};

// What the block set-up decides for the sequencer.
struct SequencerSettings
{
    int length = 16;          // 1..16
    float steps[16] {};       // step values, -1..1
    double increment = 0.0;   // steps per sample
    float glideCoef = 1.0f;   // 1 switches at once
};

inline constexpr double sequencerWrapSteps = 4096.0;

// floor(position) modulo length, always within 0 .. length - 1: a host count-in makes
// the position negative, and a non-finite one reads step 0. Also gives the display step.
int sequencerStepIndex (double position, int length) noexcept;

// Steps per sample for a division of beatsPerStep quarter notes.
double sequencerIncrement (double tempoBpm, double sampleRate, double beatsPerStep) noexcept;

// Where a playing host puts the sequencer: its position in steps, reduced modulo
// 64 pattern lengths (negative before the song start, like the host's position).
double sequencerHostPosition (double hostPositionBeats, double beatsPerStep, int length) noexcept;

// One-pole glide coefficient: 1 when seqGlide is at most 0.0001; full glide gives a
// time constant of half a step.
float sequencerGlideCoefficient (float seqGlide, double beatsPerStep, double tempoBpm, float sampleRate) noexcept;

// One sample: glides toward the step at the current position, then advances.
// Returns the "Step Seq" value (left and right alike).
float sequencerStep (SequencerState& seq, const SequencerSettings& settings) noexcept;
