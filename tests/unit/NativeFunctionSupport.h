#pragma once

// Calls the editor's native functions the way the web view does: by name, with an argument
// list, through the very options the editor registers.
#include <gtest/gtest.h>

#include "Editor/BrowserOptions.h"
#include "Processor/VindrelProcessor.h"

struct NativeCalls
{
    explicit NativeCalls (VindrelProcessor& p)
        : processor (p), options (buildBrowserOptions (editor, processor, sliders, combos, toggles))
    {
        editor.setSize (1360, 960);
    }

    // The answer of one call; fails the test unless the completion ran exactly once, before
    // the call returned, with a value that the page's JSON parser accepts.
    juce::var call (const char* name, const juce::Array<juce::var>& args = {})
    {
        const auto& functions = options.getNativeFunctions();
        const auto found = functions.find (juce::Identifier (name));
        if (found == functions.end())
        {
            ADD_FAILURE() << "no native function " << name;
            return {};
        }

        int completions = 0;
        juce::var answer;
        found->second (args, [&] (juce::var v) { ++completions; answer = std::move (v); });
        EXPECT_EQ (completions, 1) << name;
        EXPECT_FALSE (answer.isUndefined()) << name;
        EXPECT_FALSE (answer.isVoid()) << name;
        const auto json = juce::JSON::toString (answer, true);
        EXPECT_FALSE (json.contains ("undefined")) << name << ": " << json;
        EXPECT_FALSE (juce::JSON::fromString (json).isVoid()) << name << ": " << json;
        return answer;
    }

    VindrelProcessor& processor;
    juce::Component editor;
    std::vector<std::unique_ptr<juce::WebSliderRelay>> sliders;
    std::vector<std::unique_ptr<juce::WebComboBoxRelay>> combos;
    std::vector<std::unique_ptr<juce::WebToggleButtonRelay>> toggles;
    juce::WebBrowserComponent::Options options;
};

inline juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;
    if (auto* o = object.getDynamicObject())
        for (const auto& p : o->getProperties())
            keys.add (p.name.toString());
    return keys;
}
