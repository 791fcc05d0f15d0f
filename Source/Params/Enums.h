/*
 * Gives names to the entry indices of choice parameters. Each list starts at 0 and ends in count,
 * which is the number of entries and not a choice itself; reordering entries changes what a stored
 * index means.
 */
#pragma once

#include "../DSP/DspTypes.h"

// The remaining choice parameters; as with the DSP types, the enumerator is the choice index.

enum class EngineMode : int { Effect = 0, Synth, count };

enum class FilterRouting : int { Serial12 = 0, Serial21, Parallel, Split, count };

enum class OscWave : int
{
    Sine = 0, Triangle, Saw, Ramp, Square, Pulse25, Pulse10, SuperSaw,
    SineOctave, HalfSine, Parabola, SyncSaw, WhiteNoise, PinkNoise, RandomSteps,
    count
};

enum class LfoShape : int
{
    Sine = 0, Triangle, SawUp, SawDown, Square, SampleHold, SmoothRandom, ExpDecay,
    count
};

// The order is not strictly by length: HalfTriplet (1.33 quarters) stands before QuarterDotted
// (1.5), so comparing indices does not compare durations.
enum class SyncDivision : int
{
    Bars8 = 0, Bars4, Bars2, Bar1, Half, HalfTriplet, QuarterDotted, Quarter,
    QuarterTriplet, EighthDotted, Eighth, EighthTriplet, SixteenthDotted, Sixteenth,
    SixteenthTriplet, ThirtySecond,
    count
};

enum class ModSource : int
{
    None = 0, Lfo1, Lfo2, StepSeq, EnvFollower, Oscillator, ModWheel, Velocity, NoteKey,
    count
};

enum class ModDestination : int
{
    None = 0,
    F1Cutoff, F1Resonance, F1Drive, F1Mix, F1Level, F1Pan, F1Fm,
    F2Cutoff, F2Resonance, F2Drive, F2Mix, F2Level, F2Pan, F2Fm,
    BothCutoffs, DistDrive, DistMix, FxMix, FxTime, Lfo1Rate, Lfo2Rate, OscPitch, Output,
    count
};
