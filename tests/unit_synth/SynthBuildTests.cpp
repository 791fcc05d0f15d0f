// The synth build's processor: no input bus, so every block starts from cleared
// channels and the input meter reads silence whatever the host left in the buffer.
#include <gtest/gtest.h>

#include "Processor/VindrelProcessor.h"

TEST (SynthBuild, NoInputBusClearsTheBufferAndTheInputMeterReadsSilence)
{
    VindrelProcessor processor;
    EXPECT_EQ (processor.getName(), "Vindrel Synth");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getParameterTree().getParameter ("mode")->getCurrentValueAsText(), "Synth");
    EXPECT_EQ (processor.getParameterTree().getParameter ("osc_level")->getCurrentValueAsText(), "80 %");

    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, 0.9f); // what a host may leave in an output-only buffer
        processor.processBlock (buffer, midi);
        EXPECT_FLOAT_EQ (processor.getInputLevelDb(), -100.0f);
        EXPECT_FLOAT_EQ (buffer.getMagnitude (0, 256), 0.0f) << "no note is held";
        EXPECT_FLOAT_EQ (processor.getOutputLevelDb(), -100.0f);
    }

    // With Effect mode chosen, the chain processes a silent input.
    auto* mode = processor.getParameterTree().getParameter ("mode");
    mode->setValueNotifyingHost (mode->getValueForText ("Effect"));
    for (int i = 0; i < 256; ++i)
        buffer.setSample (0, i, 0.9f);
    processor.processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (processor.getInputLevelDb(), -100.0f);
    EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, 256)));
}

TEST (SynthBuild, BusLayoutRuleLooksAtTheOutputOnly)
{
    VindrelProcessor processor;
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool ok; };
    const Case cases[] = {
        { Set::disabled(), Set::stereo(), true }, { Set::disabled(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },   { Set::mono(), Set::stereo(), true },
        { Set::disabled(), Set::create5point1(), false }, { Set::disabled(), Set::disabled(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.ok) << c.out.getDescription();
    }
}
