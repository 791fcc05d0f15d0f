/*
 * Serves the page's files to the web view. A request path is stripped of its query and leading
 * slash, looked up in the development folder first and then among the embedded files, and returned
 * as a copy of the bytes with a MIME type chosen by extension. The embedded lookup is flat, so
 * file names must be unique across folders for each one to be reachable.
 */
#include "ResourceProvider.h"

#include <BinaryData.h>

#include <map>

#ifndef VINDREL_DEV_WEB_FOLDER
 // Fallback that lets the code compile when the build does not define the folder.
 #define VINDREL_DEV_WEB_FOLDER ""
#endif

namespace
{
using Resource = juce::WebBrowserComponent::Resource;

// Copies the bytes, so the resource does not depend on the source buffer, which in fromFolder is a
// local.
Resource makeResource (const void* data, size_t size, const juce::String& extension)
{
    const auto* bytes = static_cast<const std::byte*> (data);
    return { std::vector<std::byte> (bytes, bytes + size), mimeTypeForExtension (extension) };
}

std::optional<Resource> fromFolder (const juce::File& folder, const juce::String& relativePath)
{
    if (folder == juce::File() || relativePath.isEmpty())
        return std::nullopt;

    // getChildFile resolves ".." and accepts absolute paths, so the result can lie outside the
    // folder; the isAChildOf test below turns such a file down before it is read.
    const auto file = folder.getChildFile (relativePath);
    juce::MemoryBlock content;
    if (! file.existsAsFile() || ! file.isAChildOf (folder) || ! file.loadFileAsData (content))
        return std::nullopt;

    return makeResource (content.getData(), content.getSize(), file.getFileExtension().fromFirstOccurrenceOf (".", false, false));
}

// The embedded lookup ignores folders: only the last path component names a file.
std::optional<Resource> fromEmbedded (const juce::String& relativePath)
{
    const auto fileName = relativePath.fromLastOccurrenceOf ("/", false, false);

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        // The comparison is case-sensitive, and the first entry with a matching name and data
        // wins. The two name arrays run in parallel, so index i finds the resource symbol for the
        // file name.
        if (fileName != BinaryData::originalFilenames[i])
            continue;

        int size = 0;
        if (const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size))
            return makeResource (data, static_cast<size_t> (size), fileName.fromLastOccurrenceOf (".", false, false));
    }

    return std::nullopt;
}
} // namespace

juce::String mimeTypeForExtension (const juce::String& extension)
{
    static const std::map<juce::String, juce::String> types {
        { "html", "text/html" },  { "htm", "text/html" },      { "css", "text/css" },
        { "js", "text/javascript" }, { "png", "image/png" },   { "jpg", "image/jpeg" },
        { "jpeg", "image/jpeg" }, { "svg", "image/svg+xml" }, { "ttf", "font/ttf" },
        { "json", "application/json" },
    };

    // The keys are lower case, so the extension is lowered first: "PNG" finds image/png.
    const auto found = types.find (extension.toLowerCase());
    return found != types.end() ? found->second : juce::String ("application/octet-stream");
}

const juce::File& webUiSourceFolder()
{
    // Worked out once. A path that is not absolute yields an invalid File, which fromFolder takes
    // as having no folder.
    static const juce::File folder = [] {
        const juce::String path (VINDREL_DEV_WEB_FOLDER);
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }();
    return folder;
}

std::optional<Resource> serveResource (const juce::String& path)
{
    return serveResource (webUiSourceFolder(), path);
}

std::optional<Resource> serveResource (const juce::File& developmentFolder, const juce::String& path)
{
    // The query goes first, so that "/?v=2" still counts as the root and gives index.html;
    // "/js/app.js?v=2" becomes "js/app.js".
    const auto withoutQuery = path.upToFirstOccurrenceOf ("?", false, false);
    const auto relativePath = withoutQuery == "/" ? juce::String ("index.html")
                                                  : withoutQuery.fromFirstOccurrenceOf ("/", false, false);

    if (auto resource = fromFolder (developmentFolder, relativePath))
        return resource;

    return fromEmbedded (relativePath);
}
