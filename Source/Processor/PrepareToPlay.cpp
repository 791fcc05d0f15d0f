#include "VindrelProcessor.h"

#include "EngineMath.h"

void VindrelProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;

    for (auto& filter : filters)
        for (auto& channel : filter)
            channel.prepare (newSampleRate);

    for (auto& unit : distortion)
        unit.prepare (newSampleRate);
    distortion[1].warblePhase = 0.25f; // the left unit keeps its running phase

    fx.prepare (newSampleRate);

    for (auto& lfo : lfos)
        prepareLfo (lfo);

    prepareOscillator (osc);
    envFollower.envLevel = 0.0f;
    seq.seqPosition = 0.0;
    seq.seqGlided = 0.0f;
    oscEnvelope.oscEnv = 0.0f;

    // A non-finite sum left over from an earlier run would otherwise stay in the loop.
    for (auto& f : modFeedback)
        f = 0.0f;

    auto start = [newSampleRate] (auto& smoother, float value, double seconds = 0.03)
    {
        smoother.reset (newSampleRate, seconds);
        smoother.setCurrentAndTargetValue (value);
    };

    for (int f = 0; f < 2; ++f)
    {
        const auto& p = filterParams[f];
        auto& s = filterSmoothers[f];
        start (s.cutoff, std::log2 (p.cutoff->load()));
        start (s.reso, p.reso->load());
        start (s.drive, p.drive->load());
        start (s.mix, p.mix->load());
        start (s.level, dbToGain (p.level->load()));
        start (s.pan, p.pan->load());
        start (s.fm, p.fm->load());
    }
    start (inGainSmooth, dbToGain (inGainParam->load()));
    start (outGainSmooth, dbToGain (outGainParam->load()));
    start (mixSmooth, mixParam->load());
    start (oscLevelSmooth, oscLevelParam->load());
    start (oscTuneSmooth, oscTuneParam->load());
    start (distDriveSmooth, distDriveParam->load());
    start (distMixSmooth, distMixParam->load());
    start (fxMixSmooth, fxMixParam->load());
    start (fxTimeSmooth, fxTimeParam->load(), 0.25);
    for (int i = 0; i < 8; ++i)
        start (modAmtSmooth[i], modAmtParam[i]->load());

    prepareNotes (notes);
}
