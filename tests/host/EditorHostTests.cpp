// The editor as a VST3 host opens it: a window on the desktop with the plug-in's web view
// inside, opened at the stored zoom, resized by the host, closed again at any moment.
#include "HostedPlugin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/types.h>
#include <unistd.h>

namespace
{
void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

std::string readWhole (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// The fields of a /proc stat line after the process name: [0] is the state, [1] the parent.
std::vector<std::string> statFields (const std::string& statPath)
{
    const auto text = readWhole (statPath);
    std::istringstream rest (text.substr (std::min (text.size(), text.rfind (')') + 1)));
    return { std::istream_iterator<std::string> (rest), std::istream_iterator<std::string>() };
}

// User plus system time of this process, in clock ticks.
long cpuTicks()
{
    const auto f = statFields ("/proc/self/stat");
    return f.size() > 12 ? std::stol (f[11]) + std::stol (f[12]) : -1;
}

// The web view's browser process: a child of this process, started as the web view's fork.
pid_t browserChild()
{
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        const auto pid = entry.getFileName().getIntValue();
        if (pid <= 0)
            continue;
        const auto dir = entry.getFullPathName().toStdString();
        const auto f = statFields (dir + "/stat");
        if (f.size() > 1 && std::stol (f[1]) == getpid()
            && readWhole (dir + "/cmdline").find ("--juce-gtkwebkitfork-child") != std::string::npos)
            return (pid_t) pid;
    }
    return 0;
}

// This process's CPU time over a second of the host's event loop.
long ticksOverASecond()
{
    const auto before = cpuTicks();
    pump (1000);
    return cpuTicks() - before;
}

class EditorHost : public ::testing::TestWithParam<BuildUnderTest>
{
protected:
    void SetUp() override
    {
        plugin = loadPlugin (GetParam());
        ASSERT_NE (plugin, nullptr) << "could not load " << GetParam().bundlePath;
    }

    void TearDown() override
    {
        editor.reset();
        pump (200);
        plugin.reset();
    }

    // Opens the editor in a window of its own, as a host's plug-in window would hold it.
    void open (int settleMilliseconds)
    {
        editor.reset (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasDropShadow);
        pump (settleMilliseconds);
    }

    void close()
    {
        editor.reset();
    }

    void storeZoom (int percent)
    {
        auto state = pluginStateXml (*plugin);
        ASSERT_NE (state, nullptr);
        state->setAttribute ("uiScale", percent);
        setPluginStateXml (*plugin, state->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

TEST_P (EditorHost, OpensAndClosesRepeatedlyAndRightAfterShowing)
{
    for (int i = 0; i < 4; ++i)
    {
        open (400);
        EXPECT_EQ (editor->getWidth(), 1360);
        EXPECT_EQ (editor->getHeight(), 960);
        close();
        pump (100);
    }

    // Closed well inside the delay of its "shown" notice: the notice finds no editor.
    open (20);
    close();
    pump (400);

    open (300);
    EXPECT_TRUE (editor->isShowing());
}

TEST_P (EditorHost, OpensAtTheStoredZoom)
{
    struct Case { int zoom, width, height; };
    for (const auto& c : { Case { 100, 1360, 960 }, Case { 50, 680, 480 }, Case { 200, 2720, 1920 },
                           Case { 75, 1020, 720 }, Case { 120, 1632, 1152 } })
    {
        storeZoom (c.zoom);
        open (150);
        EXPECT_EQ (editor->getWidth(), c.width) << c.zoom;
        EXPECT_EQ (editor->getHeight(), c.height) << c.zoom;
        close();
        pump (50);
    }
}

TEST_P (EditorHost, HostResizeKeepsTheAspectRatioAndTheLimits)
{
    open (300);
    struct Case { int width, height; };
    for (const auto& c : { Case { 2040, 900 }, Case { 1000, 1200 }, Case { 300, 200 }, Case { 5000, 4000 },
                           Case { 1700, 1200 } })
    {
        editor->setSize (c.width, c.height);
        pump (100);
        const int w = editor->getWidth(), h = editor->getHeight();
        EXPECT_GE (w, 680) << c.width << "x" << c.height;
        EXPECT_LE (w, 2720) << c.width << "x" << c.height;
        EXPECT_GE (h, 480) << c.width << "x" << c.height;
        EXPECT_LE (h, 1920) << c.width << "x" << c.height;
        EXPECT_NEAR (static_cast<double> (w) / h, 1360.0 / 960.0, 0.005) << w << "x" << h;
    }
}

// The web view's own process dies while the editor is open: the host goes on idling as before,
// and closing the editor afterwards neither hangs nor takes the host down.
TEST_P (EditorHost, BrowserProcessGoneLeavesTheHostIdleAndTheEditorCloses)
{
    open (1500);
    const auto child = browserChild();
    ASSERT_GT (child, 0) << "no browser process found";

    const auto idle = ticksOverASecond();
    ASSERT_EQ (kill (child, SIGKILL), 0);
    pump (300);
    const auto afterwards = ticksOverASecond();

    // A reader that spins on the hung-up pipe takes a whole core: about one tick per 10 ms.
    EXPECT_LT (afterwards, std::max (3 * idle, 30L)) << "idle: " << idle << " ticks in 1 s";

    close();
    pump (200);
    EXPECT_EQ (browserChild(), 0) << "the gone process is reaped with the editor";
}

INSTANTIATE_TEST_SUITE_P (Builds, EditorHost, ::testing::Values (effectBuild, synthBuild),
                          [] (const auto& info) { return std::string (info.param.label); });
