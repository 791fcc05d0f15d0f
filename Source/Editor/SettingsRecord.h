#pragma once

#include <juce_core/juce_core.h>

class VindrelProcessor;

// The answer of getSettings: everything the page needs to build itself, made afresh per call.
juce::var buildSettingsRecord (VindrelProcessor& processor);
