#pragma once

// What the editor tests share: the host's event loop, a look at this process and its
// children in /proc, and a fixture that opens the editor as a host's plug-in window holds it.
#include "HostedPlugin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

inline void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

inline std::string readWhole (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// The fields of a /proc stat line after the process name: [0] is the state, [1] the parent.
inline std::vector<std::string> statFields (const std::string& statPath)
{
    const auto text = readWhole (statPath);
    std::istringstream rest (text.substr (std::min (text.size(), text.rfind (')') + 1)));
    return { std::istream_iterator<std::string> (rest), std::istream_iterator<std::string>() };
}

// The web view's browser process: a child of this process, started as the web view's fork.
inline pid_t browserChild()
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

class EditorHostFixture : public ::testing::TestWithParam<BuildUnderTest>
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

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

inline const auto bothBuilds = ::testing::Values (effectBuild, synthBuild);

inline std::string buildLabel (const ::testing::TestParamInfo<BuildUnderTest>& info)
{
    return info.param.label;
}
