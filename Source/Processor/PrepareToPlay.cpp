#include "VindrelProcessor.h"

#include "SmootherValues.h"

void VindrelProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate.store (newSampleRate, std::memory_order_relaxed);

    for (auto& filter : filters)
        for (auto& channel : filter)
            channel.prepare (newSampleRate);
    // Both channels start from one cleared state.
    filterMirrored[0] = filterMirrored[1] = true;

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

    forEachSmootherValue ([&] (auto& smoother, float value) { start (smoother, value); });
    start (fxTimeSmooth, fxTimeParam->load(), 0.25);

    prepareNotes (notes);
}
