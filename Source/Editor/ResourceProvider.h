#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <optional>

// MIME type by file extension (without its dot, any case); "application/octet-stream" when unknown.
juce::String mimeTypeForExtension (const juce::String& extension);

// The development folder set at build time, or an invalid File when the build names none.
const juce::File& webUiSourceFolder();

// Answers a request under the resource-provider root: from the development folder when it
// holds the file, otherwise from the embedded page files; empty when nothing matches.
std::optional<juce::WebBrowserComponent::Resource> serveResource (const juce::String& path);
std::optional<juce::WebBrowserComponent::Resource> serveResource (const juce::File& developmentFolder,
                                                                  const juce::String& path);
