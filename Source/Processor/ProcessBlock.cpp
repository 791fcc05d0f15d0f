#include "VindrelProcessor.h"

void VindrelProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    heldNotes.reserve (128);
}

void VindrelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}
