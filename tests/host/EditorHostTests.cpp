// The editor as a VST3 host opens it: a window on the desktop with the plug-in's web view
// inside, opened at the stored zoom, resized by the host, closed again at any moment.
#include "EditorHostSupport.h"

#include <csignal>

namespace
{
// User plus system time of this process, in clock ticks.
long cpuTicks()
{
    const auto f = statFields ("/proc/self/stat");
    return f.size() > 12 ? std::stol (f[11]) + std::stol (f[12]) : -1;
}

// This process's CPU time over a second of the host's event loop.
long ticksOverASecond()
{
    const auto before = cpuTicks();
    pump (1000);
    return cpuTicks() - before;
}

class EditorHost : public EditorHostFixture
{
protected:
    void storeZoom (int percent)
    {
        auto state = pluginStateXml (*plugin);
        ASSERT_NE (state, nullptr);
        state->setAttribute ("uiScale", percent);
        setPluginStateXml (*plugin, state->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
    }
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

INSTANTIATE_TEST_SUITE_P (Builds, EditorHost, bothBuilds, buildLabel);
