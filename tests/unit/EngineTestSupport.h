#pragma once

// Small helpers for tests that drive a VindrelProcessor directly.
#include "Processor/VindrelProcessor.h"

#include <gtest/gtest.h>

// Sets a parameter in its real unit (dB, Hz, fraction, choice index), as the host would.
inline void setParameter (VindrelProcessor& processor, const char* id, float value)
{
    auto* p = processor.getParameterTree().getParameter (id);
    ASSERT_NE (p, nullptr) << id;
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// A transport of the test's own.
struct FixedPlayHead : juce::AudioPlayHead
{
    juce::Optional<double> bpm { 120.0 };
    juce::Optional<double> ppq;
    bool playing = false;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
        return info;
    }
};
