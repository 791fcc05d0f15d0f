/*
 * Sets up the processor's buses and parameter tree, then looks up each parameter's atomic value
 * once by ID, so that later reads go through plain pointers instead of string searches. The build
 * flag isSynth decides both the parameter layout and whether an input bus exists. Destruction
 * begins by letting go of the update check.
 */
#include "VindrelProcessor.h"

#include "../Editor/VindrelEditor.h"
#include "../ParamSpec/ParameterLayout.h"
#include "../Params/ParamIDs.h"
#include "BuildFlags.h"

// Static because its result is an argument to the base class constructor, which runs before any
// member exists.
juce::AudioProcessor::BusesProperties VindrelProcessor::makeBusesProperties()
{
    if constexpr (isSynth)
        return BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true);
    else
        return BusesProperties()
            .withInput ("Input", juce::AudioChannelSet::stereo(), true)
            .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

VindrelProcessor::VindrelProcessor()
    : juce::AudioProcessor (makeBusesProperties()),
      apvts (*this, nullptr, "VINDREL", createParameterLayout (isSynth))
{
    auto raw = [this] (const juce::String& id)
    {
        // The pointer belongs to apvts and is valid as long as the tree is. An ID missing from the
        // layout gives null, which the assertion reports in debug builds only, so the IDs here and
        // in createParameterLayout must match.
        auto* value = apvts.getRawParameterValue (id);
        jassert (value != nullptr);
        return value;
    };

    for (int i = 0; i < 2; ++i)
    {
        auto& p = filterParams[i];
        p.type = raw (filterParamID (i, "type"));
        p.cutoff = raw (filterParamID (i, "cutoff"));
        p.reso = raw (filterParamID (i, "reso"));
        p.drive = raw (filterParamID (i, "drive"));
        p.mix = raw (filterParamID (i, "mix"));
        p.level = raw (filterParamID (i, "level"));
        p.pan = raw (filterParamID (i, "pan"));
        p.fm = raw (filterParamID (i, "fm"));
    }

    modeParam = raw ("mode");
    routingParam = raw ("routing");
    inGainParam = raw ("inGain");
    outGainParam = raw ("outGain");
    mixParam = raw ("mix");
    oscTypeParam = raw ("osc_type");
    oscTuneParam = raw ("osc_tune");
    oscLevelParam = raw ("osc_level");
    oscAttackParam = raw ("osc_attack");
    oscReleaseParam = raw ("osc_release");

    for (int n = 0; n < 2; ++n)
    {
        lfoShapeParam[n] = raw (lfoParamID (n, "shape"));
        lfoRateParam[n] = raw (lfoParamID (n, "rate"));
        lfoSyncParam[n] = raw (lfoParamID (n, "sync"));
        lfoDivParam[n] = raw (lfoParamID (n, "div"));
        lfoPhaseParam[n] = raw (lfoParamID (n, "phase"));
    }

    // Step IDs count from zero: seq_step0 to seq_step15.
    for (int k = 0; k < 16; ++k)
        seqStepParam[k] = raw ("seq_step" + juce::String (k));

    seqLenParam = raw ("seq_len");
    seqDivParam = raw ("seq_div");
    seqGlideParam = raw ("seq_glide");
    envAttackParam = raw ("env_attack");
    envReleaseParam = raw ("env_release");
    envGainParam = raw ("env_gain");

    for (int m = 0; m < 8; ++m)
    {
        modSrcParam[m] = raw (modParamID (m, "src"));
        modDstParam[m] = raw (modParamID (m, "dst"));
        modAmtParam[m] = raw (modParamID (m, "amt"));
    }

    distTypeParam = raw ("dist_type");
    distPosParam = raw ("dist_pos");
    distDriveParam = raw ("dist_drive");
    distMixParam = raw ("dist_mix");
    fxTypeParam = raw ("fx_type");
    fxTimeParam = raw ("fx_time");
    fxSyncParam = raw ("fx_sync");
    fxDivParam = raw ("fx_div");
    fxFbParam = raw ("fx_fb");
    fxToneParam = raw ("fx_tone");
    fxMixParam = raw ("fx_mix");
}

VindrelProcessor::~VindrelProcessor()
{
    // Has to run while updateState still exists, before the members are destroyed: it takes this
    // instance off the list of owners, and the last owner to leave cancels the running checks and
    // waits up to 2000 ms for them.
    releaseUpdateCheck();
}

const juce::String VindrelProcessor::getName() const { return productName; }

void VindrelProcessor::releaseResources() {}

// A constant, whatever the current parameter values are.
double VindrelProcessor::getTailLengthSeconds() const { return 12.0; }

bool VindrelProcessor::acceptsMidi() const { return true; }

bool VindrelProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* VindrelProcessor::createEditor() { return new VindrelEditor (*this); }

bool VindrelProcessor::hasEditor() const { return true; }

// Renames are ignored: program names come from the factory list.
void VindrelProcessor::changeProgramName (int, const juce::String&) {}

bool VindrelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    // An effect needs equal input and output sets, so mono in with stereo out is refused; a synth
    // is judged by its output alone.
    if constexpr (isSynth)
        return true;
    else
        return layouts.getMainInputChannelSet() == out;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Ownership passes to the caller.
    return new VindrelProcessor();
}
