#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>
#include <vector>

class VindrelProcessor;

// The editor: a web view showing the embedded page, with one relay and one attachment per
// parameter so that the page and the parameters mirror each other.
class VindrelEditor : public juce::AudioProcessorEditor
{
public:
    explicit VindrelEditor (VindrelProcessor& processor);
    ~VindrelEditor() override;

    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::WebBrowserComponent& getBrowser() noexcept { return browser; }
    size_t getNumAttachments() const noexcept
    {
        return sliderAttachments.size() + comboAttachments.size() + toggleAttachments.size();
    }

private:
    VindrelProcessor& processor;
    std::vector<std::unique_ptr<juce::WebSliderRelay>> sliderRelays;
    std::vector<std::unique_ptr<juce::WebComboBoxRelay>> comboRelays;
    std::vector<std::unique_ptr<juce::WebToggleButtonRelay>> toggleRelays;
    std::vector<std::unique_ptr<juce::WebSliderParameterAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::WebComboBoxParameterAttachment>> comboAttachments;
    std::vector<std::unique_ptr<juce::WebToggleButtonParameterAttachment>> toggleAttachments;
    // Last, so that it goes first: no page call can arrive once the relays are gone.
    juce::WebBrowserComponent browser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VindrelEditor)
};
