/*
 * Assembles the options from which the editor's web view is made. It turns on native integration,
 * serves resources through serveResource, registers the functions the page can call by name, and
 * finally merges in the relays. Each registered function hands its result to the completion before
 * its callback returns, so nothing stays pending.
 */
#include "BrowserOptions.h"

#include "../Processor/VindrelProcessor.h"
#include "NativeFunctions.h"
#include "PresetFunctions.h"
#include "ResourceProvider.h"
#include "SettingsRecord.h"

namespace
{
// The page is only ever served by our own provider; this host names no real server.
constexpr const char* virtualHost = "https://vindrel.local";

using Args = const juce::Array<juce::var>&;
using Completion = juce::WebBrowserComponent::NativeFunctionCompletion;
} // namespace

juce::File webViewDataFolder()
{
    // Only composes the path; getChildFile creates nothing on disk. On Windows it is passed to
    // WebView2, which would otherwise put its data beside the host's executable, where writing is
    // often not permitted.
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Ostwerk").getChildFile ("Vindrel");
}

juce::WebBrowserComponent::Options buildBrowserOptions (juce::Component& editor,
                                                        VindrelProcessor& processor,
                                                        std::vector<std::unique_ptr<juce::WebSliderRelay>>& sliderRelays,
                                                        std::vector<std::unique_ptr<juce::WebComboBoxRelay>>& comboRelays,
                                                        std::vector<std::unique_ptr<juce::WebToggleButtonRelay>>& toggleRelays)
{
    // The callbacks live on inside the options after this function returns. They hold these plain
    // pointers and own neither object, so the processor and the editor must both outlive the web
    // view.
    auto* p = &processor;
    auto* e = &editor;

    // Each with... call returns a changed copy, hence the chain here and the reassignment in the
    // loops below; a dropped result would lose its setting. The function names are the contract
    // with the page's script, so renaming one means changing its callers too.
    auto options = juce::WebBrowserComponent::Options()
                       .withNativeIntegrationEnabled()
                       .withResourceProvider ([] (const juce::String& path) { return serveResource (path); },
                                              juce::URL (virtualHost).getOrigin())
                      #if JUCE_WINDOWS
                       .withBackend (juce::WebBrowserComponent::Options::Backend::webview2)
                       .withWinWebView2Options (juce::WebBrowserComponent::Options::WinWebView2()
                                                    .withUserDataFolder (webViewDataFolder()))
                      #endif
                       .withNativeFunction ("getFrame", [p] (Args, Completion done) { done (native::getFrame (*p)); })
                       .withNativeFunction ("reportView", [] (Args args, Completion done) { done (native::reportView (args)); })
                       .withNativeFunction ("getSettings", [p] (Args, Completion done) { done (buildSettingsRecord (*p)); })
                       .withNativeFunction ("setUIScale", [p, e] (Args args, Completion done) { done (native::setUIScale (*p, *e, args)); })
                       .withNativeFunction ("abSetSlot", [p] (Args args, Completion done) { done (native::abSetSlot (*p, args)); })
                       .withNativeFunction ("setUpdateCheck", [p] (Args args, Completion done) { done (native::setUpdateCheck (*p, args)); })
                       .withNativeFunction ("loadPreset", [p] (Args args, Completion done) { done (native::loadPreset (*p, args)); })
                       .withNativeFunction ("savePreset", [p] (Args args, Completion done) { done (native::savePreset (*p, args)); })
                       .withNativeFunction ("deletePreset", [p] (Args args, Completion done) { done (native::deletePreset (*p, args)); })
                       .withNativeFunction ("openAccountPage", [] (Args, Completion done) { done (native::openAccountPage()); });

    // The relays must already exist and be non-null, because each one adds its own options before
    // the web view is constructed. They are held by unique_ptr, so their addresses stay the same
    // even if the vector reallocates.
    for (auto& relay : sliderRelays)
        options = options.withOptionsFrom (*relay);
    for (auto& relay : comboRelays)
        options = options.withOptionsFrom (*relay);
    for (auto& relay : toggleRelays)
        options = options.withOptionsFrom (*relay);

    return options;
}
