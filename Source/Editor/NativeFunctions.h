#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class VindrelProcessor;

// An array of doubles, with every non-finite value replaced by the display floor of -120 dB.
juce::var floatsToVar (const std::vector<float>& values);

// The page's calls for the display, the zoom, A/B, the update switch, the view report and the
// account page. Each reads only its first argument, copes with none or a wrong type, and
// always answers a defined value.
namespace native
{
juce::var getFrame (VindrelProcessor& processor);
juce::var reportView (const juce::Array<juce::var>& args);
juce::var setUIScale (VindrelProcessor& processor, juce::Component& editor, const juce::Array<juce::var>& args);
juce::var abSetSlot (VindrelProcessor& processor, const juce::Array<juce::var>& args);
juce::var setUpdateCheck (VindrelProcessor& processor, const juce::Array<juce::var>& args);
juce::var openAccountPage();
} // namespace native

// The account page that the update notice links to: a setting of the build.
juce::String accountPageAddress();
