#pragma once

// A host transport of the test's own: tempo, musical position and play state, each of
// them optional, moved forward by the test after every block.
#include <juce_audio_processors/juce_audio_processors.h>

struct TestPlayHead : juce::AudioPlayHead
{
    juce::Optional<double> bpm { 120.0 };
    juce::Optional<double> ppq;
    bool playing = false;
    juce::int64 timeInSamples = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples (timeInSamples); // VST3 hosts must always send it
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
        return info;
    }

    // A real transport only moves while playing. It runs at the reported tempo, or at
    // 120 BPM when what it reports is no usable tempo.
    void advance (int numSamples, double sampleRate)
    {
        timeInSamples += numSamples;
        const double running = bpm.hasValue() && std::isfinite (*bpm) && *bpm >= 0.0 ? *bpm : 120.0;
        if (playing && ppq.hasValue())
            ppq = *ppq + numSamples / sampleRate * running / 60.0;
    }
};
