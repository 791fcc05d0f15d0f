#include "VindrelProcessor.h"

int VindrelProcessor::getNumPrograms() { return 1; }

int VindrelProcessor::getCurrentProgram() { return 0; }

void VindrelProcessor::setCurrentProgram (int) {}

const juce::String VindrelProcessor::getProgramName (int) { return {}; }
