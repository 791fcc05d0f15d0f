#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The page's design size, the editor's size at 100 %.
inline constexpr int designWidth = 1360;
inline constexpr int designHeight = 960;

// Sizes the editor to a zoom percent of the design size.
inline void setSizeForZoom (juce::Component& editor, int percent)
{
    const double scale = percent / 100.0;
    editor.setSize (juce::roundToInt (designWidth * scale), juce::roundToInt (designHeight * scale));
}
