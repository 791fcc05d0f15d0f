/*
 * Hosts the page in a web view and ties it to the processor's parameters. The relays are built
 * first, the browser is then created with options that take them, and only afterwards do the
 * attachments join each relay to its parameter. Once the page has started loading, the size,
 * limits and aspect ratio are set. Later events from the host window lead to a "shown" event for
 * the page and to handing back keyboard focus.
 */
#include "VindrelEditor.h"

#include "../Processor/VindrelProcessor.h"
#include "BrowserOptions.h"
#include "EditorSize.h"
#include "ParameterDescription.h"

#if JUCE_WINDOWS
 #include <windows.h>
#endif

namespace
{
template <typename Relay>
std::vector<std::unique_ptr<Relay>> makeRelays (const juce::StringArray& ids)
{
    std::vector<std::unique_ptr<Relay>> relays;
    for (const auto& id : ids)
        relays.push_back (std::make_unique<Relay> (id));
    return relays;
}

// Pairs relays and IDs by index, so ids must be the same list, in the same order, that the relays
// were made from. An ID without a parameter in the tree gets no attachment, so the attachments can
// be fewer than the relays. The nullptr means no undo manager.
template <typename Attachment, typename Relay>
void makeAttachments (VindrelProcessor& processor, const juce::StringArray& ids,
                      std::vector<std::unique_ptr<Relay>>& relays, std::vector<std::unique_ptr<Attachment>>& attachments)
{
    for (size_t i = 0; i < relays.size(); ++i)
    {
        const auto id = static_cast<int> (i) < ids.size() ? ids[static_cast<int> (i)] : juce::String();
        if (auto* parameter = processor.getParameterTree().getParameter (id))
            attachments.push_back (std::make_unique<Attachment> (*parameter, *relays[i], nullptr));
    }
}

// The pointer turns null if the editor is deleted during the delay before this call.
void emitShownEvent (juce::Component::SafePointer<VindrelEditor> editor)
{
    if (editor != nullptr)
        editor->getBrowser().emitEventIfBrowserIsVisible ("shown", juce::var());
}
} // namespace

// Members are initialised in the order of their declaration, not of this list. The relay vectors
// must stay declared before the browser, because its options are built from them.
VindrelEditor::VindrelEditor (VindrelProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      sliderRelays (makeRelays<juce::WebSliderRelay> (getParameterIDsOfKind (p, ParameterKind::slider))),
      comboRelays (makeRelays<juce::WebComboBoxRelay> (getParameterIDsOfKind (p, ParameterKind::combo))),
      toggleRelays (makeRelays<juce::WebToggleButtonRelay> (getParameterIDsOfKind (p, ParameterKind::toggle))),
      browser (buildBrowserOptions (*this, p, sliderRelays, comboRelays, toggleRelays))
{
    makeAttachments (processor, getParameterIDsOfKind (processor, ParameterKind::slider), sliderRelays, sliderAttachments);
    makeAttachments (processor, getParameterIDsOfKind (processor, ParameterKind::combo), comboRelays, comboAttachments);
    makeAttachments (processor, getParameterIDsOfKind (processor, ParameterKind::toggle), toggleRelays, toggleAttachments);

    processor.startUpdateCheck();

    setWantsKeyboardFocus (false);
    browser.setWantsKeyboardFocus (false);
    addAndMakeVisible (browser);
    browser.goToURL (juce::WebBrowserComponent::getResourceProviderRoot());

    // The size follows the stored zoom. The limits allow half to double the design size, and the
    // cast to double keeps the aspect ratio from being an integer division.
    setSizeForZoom (*this, processor.getUiScalePercent());
    setResizable (true, true);
    setResizeLimits (designWidth / 2, designHeight / 2, designWidth * 2, designHeight * 2);
    getConstrainer()->setFixedAspectRatio (static_cast<double> (designWidth) / designHeight);
}

VindrelEditor::~VindrelEditor() = default;

void VindrelEditor::parentHierarchyChanged()
{
    // This callback also comes when the editor is taken out of a window; without a peer there is
    // nothing to announce.
    if (getPeer() == nullptr)
        return;

    // Waits 150 ms, since the event is only sent if the browser is visible by then. The lambda
    // holds a SafePointer because the editor may be closed in the meantime.
    juce::Timer::callAfterDelay (150, [safe = juce::Component::SafePointer<VindrelEditor> (this)] { emitShownEvent (safe); });
}

void VindrelEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff17180f));
}

void VindrelEditor::resized()
{
    browser.setBounds (0, 0, getWidth(), getHeight());
    // Runs on every resize, including the first sizing in the constructor, when there may be no
    // peer yet; the Windows part then does nothing.
    giveAwayKeyboardFocus();

   #if JUCE_WINDOWS
    // Keys belong to the window that holds the plug-in, not to the page.
    if (auto* peer = getPeer())
        if (auto* handle = static_cast<HWND> (peer->getNativeHandle()))
            if (auto parent = GetParent (handle))
                SetFocus (parent);
   #endif
}
