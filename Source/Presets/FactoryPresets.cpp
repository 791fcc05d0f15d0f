/*
 * Describes the built-in presets as chains of calls, each of which appends pairs of parameter
 * identifier and real value to the preset's list. The table is turned into one shared, constant
 * vector, which findFactoryPreset searches by name. PresetManager::loadPreset first resets the
 * parameters to their defaults and then applies the pairs from front to back. A parameter that a
 * preset leaves out therefore ends at its default, and if an identifier occurs twice the later
 * pair wins.
 */
#include "FactoryPresets.h"

#include "../Params/ParamIDs.h"

namespace
{
// Plain integers, such as a step count, take this overload; it is preferred over the template when
// the argument is already an int.
float asValue (int index) { return static_cast<float> (index); }

// Scoped enums do not convert to int by themselves, so they arrive here: LfoShape::Square becomes
// 4.0f.
template <typename Enum>
float asValue (Enum e) { return static_cast<float> (static_cast<int> (e)); }
} // namespace

// The value list starts empty. "Init" adds nothing to it, so loading that preset gives the plain
// defaults.
FactoryPreset::FactoryPreset (const char* presetName, const char* presetCategory)
    : name (presetName), category (presetCategory)
{
}

// Every other operation ends up here. Neither the identifier nor the range is checked: loadPreset
// skips an identifier that the processor does not know, so a misspelt one has no effect and raises
// no error.
FactoryPreset& FactoryPreset::set (const juce::String& id, float value)
{
    // Appends without looking for an earlier pair of the same identifier; both stay in the list
    // and the order decides.
    values.emplace_back (id, value);
    return *this;
}

// Writes four parameters of one filter. Mix, level, pan and the like are left alone, which is why
// some presets add "f1_mix" with set(). Index 1 writes to the "f2_" identifiers.
FactoryPreset& FactoryPreset::filter (int index, FilterType type, float cutoffHz, float reso, float driveDb)
{
    // Each set() returns this same preset, so the chain appends to one list in the order written.
    return set (filterParamID (index, "type"), asValue (static_cast<int> (type)))
        .set (filterParamID (index, "cutoff"), cutoffHz)
        .set (filterParamID (index, "reso"), reso)
        .set (filterParamID (index, "drive"), driveDb);
}

// Sets a free rate in Hz and does not write the sync toggle, which stays at its default after the
// reset unless another call sets it.
FactoryPreset& FactoryPreset::lfo (int index, LfoShape shape, float rateHz, float phaseDegrees)
{
    return set (lfoParamID (index, "shape"), asValue (shape))
        .set (lfoParamID (index, "rate"), rateHz)
        .set (lfoParamID (index, "phase"), phaseDegrees);
}

// Works on the first LFO only, hence the literal identifiers. The rate in Hz is not written, so
// "lfo1_rate" keeps its default.
FactoryPreset& FactoryPreset::lfo1Synced (LfoShape shape, SyncDivision division, float phaseDegrees)
{
    // SyncDivision::Eighth, for example, is stored as 10, its place in the enum.
    return set ("lfo1_shape", asValue (shape))
        .set ("lfo1_sync", 1.0f)
        .set ("lfo1_div", asValue (division))
        .set ("lfo1_phase", phaseDegrees);
}

FactoryPreset& FactoryPreset::mod (int slot, ModSource source, ModDestination destination, float amount)
{
    return set (modParamID (slot, "src"), asValue (source))
        .set (modParamID (slot, "dst"), asValue (destination))
        .set (modParamID (slot, "amt"), amount);
}

// Stores the step values, and the sequence length follows from how many there are. Steps past the
// end of the list are not written and keep their defaults.
FactoryPreset& FactoryPreset::sequence (std::initializer_list<float> steps, SyncDivision division, float glide)
{
    // Step identifiers count from 0, unlike the filter, LFO and slot numbers, which count from 1.
    int k = 0;
    // Eight values fill "seq_step0" to "seq_step7" and leave k at 8.
    for (auto step : steps)
        set ("seq_step" + juce::String (k++), step);

    // Must come after the loop, because only then does k hold the number of steps.
    return set ("seq_len", asValue (k))
        .set ("seq_div", asValue (division))
        .set ("seq_glide", glide);
}

// The mix is a starting point that modulation can move: "Bit Rhythm" passes 0 and lets the step
// sequencer act on DistMix instead.
FactoryPreset& FactoryPreset::distortion (DistortionType type, float driveDb, float mix, DistortionPosition position)
{
    return set ("dist_type", asValue (type))
        .set ("dist_drive", driveDb)
        .set ("dist_mix", mix)
        .set ("dist_pos", asValue (position));
}

// Writes the time in milliseconds but not the sync toggle; presets that follow the tempo add
// fxSynced().
FactoryPreset& FactoryPreset::fx (FxType type, float timeMs, float feedback, float tone, float mix)
{
    return set ("fx_type", asValue (type))
        .set ("fx_time", timeMs)
        .set ("fx_fb", feedback)
        .set ("fx_tone", tone)
        .set ("fx_mix", mix);
}

// Only switches sync on and picks the division, so it is used together with fx(), which supplies
// the type, feedback, tone and mix. The two write different identifiers, so their order does not
// matter, and the time given to fx() stays in the list.
FactoryPreset& FactoryPreset::fxSynced (SyncDivision division)
{
    return set ("fx_sync", 1.0f).set ("fx_div", asValue (division));
}

// Makes a preset a synth sound: it writes the mode itself, so the result does not depend on the
// default mode of the build. Attack and release are in seconds, and a tune of -12 is one octave
// down.
FactoryPreset& FactoryPreset::osc (OscWave wave, float attackS, float releaseS, float tuneSemitones)
{
    // The level is fixed at 0.8 for all callers; a preset that needs another one has to chain set
    // ("osc_level", ...) after osc(), because the later pair wins.
    return set ("mode", asValue (EngineMode::Synth))
        .set ("osc_type", asValue (wave))
        .set ("osc_level", 0.8f)
        .set ("osc_attack", attackS)
        .set ("osc_release", releaseS)
        .set ("osc_tune", tuneSemitones);
}

namespace
{
// The short aliases stay local to this function and serve only to keep the table rows readable.
std::vector<FactoryPreset> buildFactoryPresets()
{
    using FT = FilterType;
    using LS = LfoShape;
    using SD = SyncDivision;
    using MS = ModSource;
    using MD = ModDestination;
    using DT = DistortionType;
    using DP = DistortionPosition;
    using FX = FxType;
    using OW = OscWave;

    // The position of a row is its index in the list, so a row inserted in the middle shifts the
    // program numbers after it, while one added at the end does not. Names should be unique, since
    // the search stops at the first match. A name used here also becomes one that savePreset
    // refuses and that loadPreset finds before any user file. "Init" has to keep its name, because
    // deletePreset falls back to it when the current preset is deleted.
    const FactoryPreset table[] = {
        FactoryPreset ("Init", "Basics"),

        FactoryPreset ("Warm Ladder", "Basics")
            .filter (0, FT::MoogLp24, 900.0f, 0.45f, 6.0f),

        FactoryPreset ("Acid Squelch", "Movement")
            .filter (0, FT::DiodeLp18, 450.0f, 0.82f, 12.0f)
            .set ("env_gain", 18.0f)
            .mod (0, MS::EnvFollower, MD::F1Cutoff, 0.6f),

        FactoryPreset ("Slow Sweep", "Movement")
            .filter (0, FT::Lowpass24, 600.0f, 0.55f, 0.0f)
            .lfo (0, LS::Sine, 0.08f, 0.0f)
            .mod (0, MS::Lfo1, MD::F1Cutoff, 0.5f),

        FactoryPreset ("Synced Wobble", "Movement")
            .filter (0, FT::MoogLp24, 300.0f, 0.6f, 4.0f)
            .lfo1Synced (LS::Sine, SD::Eighth, 0.0f)
            .mod (0, MS::Lfo1, MD::F1Cutoff, 0.55f)
            .distortion (DT::SoftClip, 6.0f, 1.0f, DP::PostFilter),

        FactoryPreset ("Stereo Phaser", "Movement")
            .filter (0, FT::Phaser8, 800.0f, 0.6f, 0.0f)
            .lfo (0, LS::Triangle, 0.3f, 90.0f)
            .mod (0, MS::Lfo1, MD::F1Cutoff, 0.4f),

        FactoryPreset ("Jet Comb", "Movement")
            .filter (0, FT::CombPlus, 300.0f, 0.85f, 0.0f)
            .set ("f1_mix", 0.7f)
            .lfo (0, LS::Triangle, 0.08f, 30.0f)
            .mod (0, MS::Lfo1, MD::F1Cutoff, 0.6f),

        FactoryPreset ("Talking Vowels", "Movement")
            .filter (0, FT::VocalMorph, 400.0f, 0.6f, 0.0f)
            .lfo (0, LS::SmoothRandom, 0.9f, 0.0f)
            .mod (0, MS::Lfo1, MD::F1Cutoff, 0.35f),

        FactoryPreset ("Step Gate Filter", "Movement")
            .filter (0, FT::Lowpass24, 300.0f, 0.5f, 0.0f)
            .sequence ({ 1.0f, 0.0f, 0.6f, -1.0f, 1.0f, -0.4f, 0.3f, -1.0f,
                         1.0f, 0.0f, 0.8f, -1.0f, 0.5f, -0.2f, 1.0f, -1.0f },
                       SD::Sixteenth, 0.0f)
            .mod (0, MS::StepSeq, MD::F1Cutoff, 0.7f),

        FactoryPreset ("Formant Sequencer", "Movement")
            .filter (0, FT::VocalMorph, 300.0f, 0.65f, 0.0f)
            .sequence ({ -0.8f, 0.2f, 0.7f, -0.3f, 0.9f, 0.0f, -0.6f, 0.5f }, SD::Eighth, 0.4f)
            .mod (0, MS::StepSeq, MD::F1Cutoff, 0.4f),

        FactoryPreset ("Dual Peaks", "Movement")
            .filter (0, FT::Bandpass12, 300.0f, 0.7f, 0.0f)
            .filter (1, FT::Bandpass12, 2500.0f, 0.7f, 0.0f)
            .set ("routing", asValue (FilterRouting::Parallel))
            .lfo (0, LS::Sine, 0.2f, 0.0f)
            .lfo (1, LS::Sine, 0.13f, 0.0f)
            .mod (0, MS::Lfo1, MD::F1Cutoff, 0.3f)
            .mod (1, MS::Lfo2, MD::F2Cutoff, -0.3f),

        FactoryPreset ("Telephone", "Basics")
            .filter (0, FT::Highpass24, 400.0f, 0.2f, 0.0f)
            .filter (1, FT::Lowpass24, 3000.0f, 0.3f, 0.0f)
            .distortion (DT::HardClip, 6.0f, 1.0f, DP::PreFilter),

        FactoryPreset ("Lo-Fi Resampler", "Character")
            .filter (0, FT::Resample, 4000.0f, 0.6f, 0.0f)
            .filter (1, FT::Lowpass12, 5000.0f, 0.1f, 0.0f),

        FactoryPreset ("Ring Bells", "Character")
            .filter (0, FT::RingMod, 440.0f, 0.1f, 0.0f)
            .set ("f1_mix", 0.6f)
            .fx (FX::Hall, 300.0f, 0.5f, 0.7f, 0.3f),

        FactoryPreset ("Envelope Wah", "Movement")
            .filter (0, FT::Bandpass12, 400.0f, 0.7f, 0.0f)
            .set ("env_gain", 20.0f)
            .mod (0, MS::EnvFollower, MD::F1Cutoff, 0.7f),

        FactoryPreset ("Funky Ladder Wah", "Movement")
            .filter (0, FT::MoogBp, 500.0f, 0.65f, 3.0f)
            .set ("env_gain", 22.0f)
            .set ("env_release", 90.0f)
            .mod (0, MS::EnvFollower, MD::F1Cutoff, 0.55f),

        FactoryPreset ("Tape Echo Filter", "Space")
            .filter (0, FT::Lowpass12, 2500.0f, 0.2f, 0.0f)
            .fx (FX::TapeDelay, 375.0f, 0.55f, 0.45f, 0.35f)
            .fxSynced (SD::EighthDotted),

        FactoryPreset ("Dub Space", "Space")
            .filter (0, FT::MoogHp, 200.0f, 0.3f, 0.0f)
            .filter (1, FT::MoogLp24, 1500.0f, 0.5f, 0.0f)
            .lfo (0, LS::Triangle, 0.15f, 0.0f)
            .mod (0, MS::Lfo1, MD::F2Cutoff, 0.35f)
            .fx (FX::DubDelay, 375.0f, 0.7f, 0.4f, 0.4f)
            .fxSynced (SD::QuarterDotted),

        FactoryPreset ("Bright Plate", "Space")
            .filter (0, FT::EqHighShelf, 4000.0f, 0.7f, 0.0f)
            .fx (FX::Plate, 200.0f, 0.5f, 0.75f, 0.35f),

        FactoryPreset ("Wide Split", "Movement")
            .set ("routing", asValue (FilterRouting::Split))
            .filter (0, FT::Lowpass24, 700.0f, 0.4f, 0.0f)
            .filter (1, FT::Lowpass24, 1400.0f, 0.4f, 0.0f)
            .lfo (0, LS::Sine, 0.2f, 180.0f)
            .mod (0, MS::Lfo1, MD::BothCutoffs, 0.3f),

        FactoryPreset ("Octave Organ", "Basics")
            .filter (0, FT::OctavePeaks, 220.0f, 0.6f, 0.0f),

        FactoryPreset ("Notch Sweeper", "Movement")
            .filter (0, FT::Notch24, 1000.0f, 0.5f, 0.0f)
            .lfo (0, LS::Triangle, 0.25f, 0.0f)
            .mod (0, MS::Lfo1, MD::F1Cutoff, 0.6f),

        FactoryPreset ("M-Shape Motion", "Movement")
            .filter (0, FT::MShape, 800.0f, 0.7f, 0.0f)
            .lfo (0, LS::SmoothRandom, 1.5f, 0.0f)
            .mod (0, MS::Lfo1, MD::F1Cutoff, 0.4f),

        FactoryPreset ("FM Growl", "Character")
            .filter (0, FT::FmLowpass, 600.0f, 0.6f, 6.0f)
            .distortion (DT::Tube, 9.0f, 1.0f, DP::PostFilter),

        // Wave and tune without osc(): mode and level stay at the build's defaults.
        FactoryPreset ("Osc FM Sweep", "Character")
            .filter (0, FT::Lowpass24, 800.0f, 0.6f, 0.0f)
            .set ("f1_fm", 0.3f)
            .set ("osc_type", asValue (OW::Sine))
            .set ("osc_tune", -24.0f)
            .lfo (0, LS::Sine, 0.1f, 0.0f)
            .mod (0, MS::Lfo1, MD::F1Fm, 0.3f),

        FactoryPreset ("Pump Gate", "Movement")
            .filter (0, FT::Highpass12, 20.0f, 0.0f, 0.0f)
            .lfo1Synced (LS::SawUp, SD::Quarter, 0.0f)
            .mod (0, MS::Lfo1, MD::F1Level, 0.8f),

        FactoryPreset ("Resonator Strings", "Character")
            .filter (0, FT::Resonator, 220.0f, 0.7f, 0.0f)
            .set ("f1_mix", 0.5f)
            .fx (FX::Room, 100.0f, 0.5f, 0.6f, 0.3f),

        FactoryPreset ("Plucked Comb", "Character")
            .filter (0, FT::CombDamped, 110.0f, 0.9f, 0.0f)
            .set ("f1_mix", 0.6f),

        FactoryPreset ("Elliptic Wall", "Basics")
            .filter (0, FT::EllipticLp, 5000.0f, 0.3f, 0.0f),

        FactoryPreset ("Tilt Warmth", "Basics")
            .filter (0, FT::EqTilt, 800.0f, 0.35f, 0.0f)
            .distortion (DT::Tube, 4.0f, 1.0f, DP::PreFilter),

        FactoryPreset ("Crunch Box", "Character")
            .distortion (DT::WaveWrap, 12.0f, 0.8f, DP::PreFilter)
            .filter (0, FT::Lowpass12, 3000.0f, 0.2f, 0.0f),

        FactoryPreset ("Bit Rhythm", "Character")
            .filter (0, FT::Lowpass24, 8000.0f, 0.2f, 0.0f)
            .distortion (DT::BitCrush, 24.0f, 0.0f, DP::PostFilter)
            .sequence ({ 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, -1.0f }, SD::Sixteenth, 0.0f)
            .mod (0, MS::StepSeq, MD::DistMix, 1.0f),

        FactoryPreset ("Ensemble Pad", "Space")
            .filter (0, FT::Lowpass12, 3500.0f, 0.2f, 0.0f)
            .fx (FX::Ensemble, 120.0f, 0.2f, 0.5f, 0.5f),

        FactoryPreset ("Flanger Sweep", "Space")
            .filter (0, FT::Bypass, 1000.0f, 0.0f, 0.0f)
            .fx (FX::Flanger, 300.0f, 0.7f, 0.6f, 0.5f),

        FactoryPreset ("Cathedral Wash", "Space")
            .filter (0, FT::Highpass12, 200.0f, 0.1f, 0.0f)
            .fx (FX::Cathedral, 300.0f, 0.6f, 0.5f, 0.5f),

        FactoryPreset ("Warble Tape", "Character")
            .filter (0, FT::Lowpass12, 6000.0f, 0.1f, 0.0f)
            .distortion (DT::Warble, 10.0f, 1.0f, DP::PostFilter)
            .fx (FX::TapeDelay, 300.0f, 0.35f, 0.4f, 0.2f),

        FactoryPreset ("Classic Bass", "Synth")
            .osc (OW::Saw, 0.002f, 0.15f, -12.0f)
            .filter (0, FT::MoogLp24, 400.0f, 0.5f, 6.0f)
            .mod (0, MS::Velocity, MD::F1Cutoff, 0.3f),

        FactoryPreset ("Super Lead", "Synth")
            .osc (OW::SuperSaw, 0.01f, 0.4f, 0.0f)
            .filter (0, FT::Lowpass24, 2500.0f, 0.3f, 0.0f)
            .fx (FX::PingPong, 375.0f, 0.4f, 0.6f, 0.25f)
            .fxSynced (SD::EighthDotted),

        FactoryPreset ("Acid Line", "Synth")
            .osc (OW::Square, 0.002f, 0.1f, -12.0f)
            .filter (0, FT::DiodeLp18, 350.0f, 0.85f, 10.0f)
            .sequence ({ 1.0f, 0.2f, -0.5f, 0.8f, -1.0f, 0.4f, 0.9f, -0.3f }, SD::Sixteenth, 0.0f)
            .mod (0, MS::StepSeq, MD::F1Cutoff, 0.5f),

        FactoryPreset ("Vowel Pad", "Synth")
            .osc (OW::Saw, 0.6f, 1.5f, 0.0f)
            .filter (0, FT::VocalMorph, 300.0f, 0.6f, 0.0f)
            .lfo (0, LS::Sine, 0.12f, 0.0f)
            .mod (0, MS::Lfo1, MD::F1Cutoff, 0.4f)
            .fx (FX::Hall, 200.0f, 0.6f, 0.6f, 0.35f),

        FactoryPreset ("Noise Sweep", "Synth")
            .osc (OW::PinkNoise, 0.8f, 2.0f, 0.0f)
            .filter (0, FT::Bandpass24, 1000.0f, 0.6f, 0.0f)
            .lfo (0, LS::Sine, 0.1f, 0.0f)
            .mod (0, MS::Lfo1, MD::F1Cutoff, 0.8f)
            .fx (FX::LargeHall, 200.0f, 0.6f, 0.5f, 0.4f),

        FactoryPreset ("Ring Bell", "Synth")
            .osc (OW::Sine, 0.002f, 2.0f, 12.0f)
            .filter (0, FT::RingMod, 1100.0f, 0.2f, 0.0f)
            .fx (FX::Plate, 100.0f, 0.6f, 0.8f, 0.3f),
    };

    // Copies the rows out of the local array, which is gone once the function returns; the copies
    // own their strings and value lists.
    return std::vector<FactoryPreset> (std::begin (table), std::end (table));
}
} // namespace

// Callers share one vector and get it by reference, so asking again costs no rebuild or copy.
const std::vector<FactoryPreset>& factoryPresets()
{
    // The language runs this initialisation once, even if several threads get here at the same
    // time. The vector is constant afterwards and never reallocates, so pointers to its elements
    // hold until the program shuts down.
    static const std::vector<FactoryPreset> presets = buildFactoryPresets();
    return presets;
}

// A linear search over the shared list. The pointer refers to an element of that list, so the
// caller must not delete it.
const FactoryPreset* findFactoryPreset (const juce::String& name)
{
    // The loop variable has to be a reference: with a copy, the returned address would point to an
    // object that ends with the iteration.
    for (const auto& preset : factoryPresets())
        if (preset.name == name)
            return &preset;

    // Callers treat this as "not built in": loadPreset goes on to the user files, and savePreset
    // and deletePreset take the name as one they may work on.
    return nullptr;
}
