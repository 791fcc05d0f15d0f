#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>
#include <vector>

class VindrelProcessor;

// Native integration, the page's resource provider, the back end, the native functions and
// every relay, for the editor's web view.
juce::WebBrowserComponent::Options buildBrowserOptions (juce::Component& editor,
                                                        VindrelProcessor& processor,
                                                        std::vector<std::unique_ptr<juce::WebSliderRelay>>& sliderRelays,
                                                        std::vector<std::unique_ptr<juce::WebComboBoxRelay>>& comboRelays,
                                                        std::vector<std::unique_ptr<juce::WebToggleButtonRelay>>& toggleRelays);

// The web view's private data folder: the same for both builds.
juce::File webViewDataFolder();
