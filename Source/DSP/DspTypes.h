/*
 * Gives the DSP code integer type numbers to switch on, each list closed by an enumerator that
 * counts it. FilterType is unscoped, so its names compare directly with a plain int; the other
 * lists are scoped, so DistortionType can have its own Bypass.
 */
#pragma once

// Filter, distortion and effect types: the enumerator is the choice index of
// the matching parameter, so the DSP switches on the parameter value directly.

enum FilterType : int
{
    Bypass = 0,
    Lowpass6, Lowpass12, Lowpass18, Lowpass24, Lowpass36, Lowpass48,
    Highpass6, Highpass12, Highpass18, Highpass24, Highpass36, Highpass48,
    Bandpass6, Bandpass12, Bandpass24, Peak,
    Notch12, Notch24, Allpass12, Allpass24,
    MoogLp24, MoogLp12, MoogBp, MoogHp, DiodeLp18, DriveLp12,
    Resonator, ResonatorDuo, FormantA, FormantE, FormantI, FormantO, FormantU, VocalMorph,
    MShape, WShape, OctavePeaks, OctaveNotches,
    // The phasers must stay adjacent and in this order: phaserPair computes 4 * (type - Phaser4 +
    // 1), which gives 12 for Phaser12.
    Phaser4, Phaser8, Phaser12, CombPlus, CombMinus, CombDamped,
    EqPeak, EqLowShelf, EqHighShelf, EqTilt,
    FmLowpass, FmBandpass, RingMod, AmLowpass, Resample, ResampleLp,
    EllipticLp, EllipticHp, SaturatedBp,
    numFilterTypes
};
// Stops the build when the number of types changes, but does not notice two types swapped.
static_assert (numFilterTypes == 58, "58 filter types");

enum class DistortionType : int
{
    Bypass = 0, SoftClip, HardClip, Tube, Presence, WaveWrap, WaveShape,
    BitCrush, SquareShape, Cubic, Compressor, Warble,
    count
};
static_assert (static_cast<int> (DistortionType::count) == 12, "12 distortion types");

enum class DistortionPosition : int { PreFilter = 0, PostFilter, count };

enum class FxType : int
{
    Off = 0,
    StereoDelay, PingPong, CrossDelay, TapeDelay, DubDelay, MultiTap, Slapback, LoFiDelay,
    Chorus, Flanger, Ensemble, Doubler,
    Ambience, SmallRoom, Room, Plate, Hall, LargeHall, Cathedral,
    count
};
static_assert (static_cast<int> (FxType::count) == 20, "20 FX types");
