#pragma once

#include <juce_core/juce_core.h>

// The oscillator's running state: the processor's oscPhase, superSawPhase,
// syncPhase, pinkState, sampleHoldNoise and noiseRng, in that order. The default
// juce::Random seeds itself randomly; tests call noiseRng.setSeed.
struct OscillatorState
{
    double oscPhase = 0.0;
    double superSawPhase[2] { 0.31, 0.67 };
    double syncPhase = 0.0;
    float pinkState[3] {};
    float sampleHoldNoise = 0.0f;
    juce::Random noiseRng;
};

// Phases and filter states back to their start; the generator keeps running.
void prepareOscillator (OscillatorState& osc) noexcept;

// PolyBLEP residual of a unit step at t = 0, within one increment dt of the edge.
float polyBlep (float t, float dt) noexcept;

// Band-limited pulse of duty w with its mean removed.
float polyBlepPulse (float t, float dt, float w) noexcept;

// Phase increment of the sample: the note, the smoothed tune (semitones) and the
// previous sample's "Osc Pitch" sum (24 semitones per unit), held within 0 .. 0.45.
float oscillatorIncrement (int lastNote, float tuneSemitones, float pitchModulation, float sampleRate) noexcept;

// One sample of wave (an OscWave index) at the current phase, then the phases advance.
// The result is the "Oscillator" source and the filters' FM signal.
float oscillatorStep (OscillatorState& osc, int wave, float dt) noexcept;

// The phases, noise states and generator move exactly as oscillatorStep moves them,
// but no value is worked out: for a sample whose wave nothing hears.
void oscillatorAdvance (OscillatorState& osc, int wave, float dt) noexcept;
