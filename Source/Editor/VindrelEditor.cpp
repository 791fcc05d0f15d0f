#include "VindrelEditor.h"

#include "../Processor/VindrelProcessor.h"

VindrelEditor::VindrelEditor (VindrelProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setSize (designWidth, designHeight);
}

VindrelEditor::~VindrelEditor() = default;
