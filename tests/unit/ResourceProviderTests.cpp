// The page's files as the web view asks for them: the embedded table, the lookup by the
// last path component, the development folder and the MIME types.
#include <gtest/gtest.h>

#include <BinaryData.h>

#include "Editor/ResourceProvider.h"

#include <cstring>

namespace
{
// The path comes from an environment variable, so a caller has to check that the folder exists
// before reading from it, as BytesEqualThePageFolder does.
juce::File webUiFolder()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("VINDREL_TEST_SOURCE_DIR", {})).getChildFile ("WebUI");
}

// Copies the answer's bytes into a MemoryBlock, whose == compares size and content, and whose
// toString gives the text for the small files of DevFolder.
juce::MemoryBlock bytesOf (const juce::WebBrowserComponent::Resource& r)
{
    return { r.data.data(), r.data.size() };
}

// An unknown name gives an empty block, so a mistyped resource name in a test shows up as a
// mismatch against any answer that has bytes.
juce::MemoryBlock embedded (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    return data != nullptr ? juce::MemoryBlock (data, static_cast<size_t> (size)) : juce::MemoryBlock();
}

// A development folder with a file of its own, beside a file that lies outside it.
struct DevFolder
{
    DevFolder()
    {
        // createTempFile only picks an unused name; nothing exists on disk until the first
        // createDirectory below.
        root = juce::File::createTempFile ("vindrel-web");
        folder = root.getChildFile ("WebUI");
        // Creates the missing parents too, root and WebUI, so this has to come before the files
        // are written into them.
        folder.getChildFile ("img").createDirectory();
        folder.getChildFile ("index.html").replaceWithText ("<p>from disk</p>");
        // The embedded table has neither this name nor LICENSE, so an answer for either can only
        // have come from disk.
        folder.getChildFile ("DATA.JSON").replaceWithText ("{}");
        folder.getChildFile ("LICENSE").replaceWithText ("text");
        folder.getChildFile ("img").getChildFile ("sub").createDirectory();
        // One level above the served folder: "/../outside.txt" would reach it if the path were
        // followed as written.
        root.getChildFile ("outside.txt").replaceWithText ("secret");
    }
    ~DevFolder() { root.deleteRecursively(); }

    juce::File root, folder;
};
} // namespace

TEST (EmbeddedFiles, TableOrderNamesAndLookup)
{
    // names and files run in parallel: entry i of both describes the same resource. The lookup
    // name drops dashes and turns the dot into an underscore, so "zanto-ui.css" becomes
    // "zantoui_css".
    const char* const names[] = { "zantoui_css", "digital7_ttf", "background_jpg", "knob_png", "logo_png",
                                  "plate_png", "screw_png", "index_html", "jucebridge_js",
                                  "check_native_interop_js", "index_js", "style_css", "ui_js" };
    const char* const files[] = { "zanto-ui.css", "digital-7.ttf", "background.jpg", "knob.png", "logo.png",
                                  "plate.png", "screw.png", "index.html", "juce-bridge.js",
                                  "check_native_interop.js", "index.js", "style.css", "ui.js" };
    // Fatal, because the loop below indexes both generated tables up to 13 and would read past
    // their end if they were shorter.
    ASSERT_EQ (BinaryData::namedResourceListSize, 13);
    for (int i = 0; i < 13; ++i)
    {
        EXPECT_STREQ (BinaryData::namedResourceList[i], names[i]);
        EXPECT_STREQ (BinaryData::originalFilenames[i], files[i]);
        // Starts at -1 so that a size the lookup failed to write cannot pass for a real one; the
        // misses below rely on the same start to prove that 0 was written.
        int size = -1;
        const auto* data = BinaryData::getNamedResource (names[i], size);
        ASSERT_NE (data, nullptr) << names[i];
        EXPECT_GT (size, 0);
        EXPECT_EQ (data[size], 0) << "one uncounted zero byte follows each resource";
    }

    // The lookup takes the exact resource name: "UI_JS" fails on case, and "ui.js" fails because
    // it is the original file name of "ui_js".
    for (const char* missing : { "UI_JS", "ui.js", "", "nothing" })
    {
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (missing, size), nullptr) << missing;
        EXPECT_EQ (size, 0);
    }
    int size = -1;
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (EmbeddedFiles, BytesEqualThePageFolder)
{
    const auto folder = webUiFolder();
    ASSERT_TRUE (folder.isDirectory()) << folder.getFullPathName();
    // Same order as the embedded table, but with the subfolders, which the table does not keep:
    // "fonts/digital-7.ttf" is listed there as "digital-7.ttf".
    const char* const paths[] = { "zanto-ui.css", "fonts/digital-7.ttf", "img/background.jpg", "img/knob.png",
                                  "img/logo.png", "img/plate.png", "img/screw.png", "index.html",
                                  "juce-bridge.js", "juce/check_native_interop.js", "juce/index.js",
                                  "style.css", "ui.js" };
    for (int i = 0; i < 13; ++i)
    {
        juce::MemoryBlock onDisk;
        // Fatal, since a file that failed to load would leave an empty block, and that would equal
        // the empty block embedded() gives for an unknown name.
        ASSERT_TRUE (folder.getChildFile (paths[i]).loadFileAsData (onDisk)) << paths[i];
        EXPECT_TRUE (embedded (BinaryData::namedResourceList[i]) == onDisk) << paths[i];
    }
}

TEST (ServeResource, EmbeddedRequests)
{
    struct Case { const char* path; const char* resource; const char* mime; };
    // The query is cut off first, so "/ui.js?v=2" asks for "ui.js". Then only the last component
    // counts: "/screw.png" and "/fonts/screw.png" give the same image. Case matters, so "/UI.JS"
    // finds nothing. A null resource means that no answer is expected.
    const Case cases[] = {
        { "/", "index_html", "text/html" },
        { "/?x=1", "index_html", "text/html" },
        { "/index.html", "index_html", "text/html" },
        { "/ui.js?v=2", "ui_js", "text/javascript" },
        { "/juce/index.js", "index_js", "text/javascript" },
        { "/index.js", "index_js", "text/javascript" },
        { "/juce/check_native_interop.js", "check_native_interop_js", "text/javascript" },
        { "/img/background.jpg", "background_jpg", "image/jpeg" },
        { "/fonts/digital-7.ttf", "digital7_ttf", "font/ttf" },
        { "/img/logo.png", "logo_png", "image/png" },
        { "/a/b/style.css", "style_css", "text/css" },
        { "/img/screw.png", "screw_png", "image/png" },
        { "/screw.png", "screw_png", "image/png" },
        { "/fonts/screw.png", "screw_png", "image/png" },
        { "/UI.JS", nullptr, nullptr },
        { "/missing.txt", nullptr, nullptr },
        { "/favicon.ico", nullptr, nullptr },
        { "", nullptr, nullptr },
        { "/../outside.txt", nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        // The build's development folder is empty, so these all come from the embedded table.
        const auto answer = serveResource (c.path);
        // Rows without a resource have no MIME type either, so they must leave the loop before the
        // comparisons below.
        if (c.resource == nullptr)
        {
            EXPECT_FALSE (answer.has_value()) << c.path;
            continue;
        }
        ASSERT_TRUE (answer.has_value()) << c.path;
        EXPECT_EQ (answer->mimeType, c.mime) << c.path;
        EXPECT_TRUE (bytesOf (*answer) == embedded (c.resource)) << c.path;
    }
}

TEST (ServeResource, DevelopmentFolderComesFirstAndStaysInside)
{
    DevFolder dev;

    // "/" stands for index.html on disk as well. The text differs from the embedded page, which
    // shows that the folder was asked first.
    const auto index = serveResource (dev.folder, "/");
    ASSERT_TRUE (index.has_value());
    EXPECT_EQ (bytesOf (*index).toString(), "<p>from disk</p>");
    EXPECT_EQ (index->mimeType, "text/html");

    EXPECT_EQ (bytesOf (*serveResource (dev.folder, "/index.html?v=1")).toString(), "<p>from disk</p>");

    // Not on disk: the embedded copy answers.
    EXPECT_TRUE (bytesOf (*serveResource (dev.folder, "/style.css")) == embedded ("style_css"));

    // Outside the folder: never read from disk, and nothing embedded has that name.
    EXPECT_FALSE (serveResource (dev.folder, "/../outside.txt").has_value());
    // Goes down into img, which exists, then up twice: img, WebUI, root. A check that only looked
    // at the start of the path would miss this one.
    EXPECT_FALSE (serveResource (dev.folder, "/img/../../outside.txt").has_value());

    // A folder is not a file: "/img" falls through to the embedded lookup of "img".
    EXPECT_FALSE (serveResource (dev.folder, "/img/sub").has_value());

    // The upper-case extension still gives the JSON type, as the type lookup ignores case although
    // the embedded name lookup does not.
    const auto json = serveResource (dev.folder, "/DATA.JSON");
    ASSERT_TRUE (json.has_value());
    EXPECT_EQ (json->mimeType, "application/json");

    const auto bare = serveResource (dev.folder, "/LICENSE");
    ASSERT_TRUE (bare.has_value());
    EXPECT_EQ (bare->mimeType, "application/octet-stream");
    EXPECT_EQ (bytesOf (*bare).toString(), "text");
}

TEST (ServeResource, MimeTypesByExtension)
{
    struct Case { const char* extension; const char* mime; };
    // Extensions come without their dot and in any case. An empty or unlisted one, such as
    // "woff2", falls back to "application/octet-stream".
    const Case cases[] = {
        { "html", "text/html" }, { "HTM", "text/html" },       { "css", "text/css" },
        { "Js", "text/javascript" }, { "png", "image/png" },   { "jpg", "image/jpeg" },
        { "JPEG", "image/jpeg" }, { "svg", "image/svg+xml" }, { "ttf", "font/ttf" },
        { "json", "application/json" }, { "", "application/octet-stream" },
        { "ico", "application/octet-stream" }, { "woff2", "application/octet-stream" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (mimeTypeForExtension (c.extension), c.mime) << c.extension;
}
