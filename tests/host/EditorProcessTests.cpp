// The host's process through the editor's life: what the web view opens, starts and loads
// there is closed, ended or kept as a host expects, however the host treats its signals.
#include "EditorHostSupport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <pthread.h>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

std::set<int> openDescriptors()
{
    std::set<int> fds;
    if (auto* dir = opendir ("/proc/self/fd"))
    {
        while (const auto* entry = readdir (dir))
            if (entry->d_name[0] != '.')
                fds.insert (std::atoi (entry->d_name));
        fds.erase (dirfd (dir));
        closedir (dir);
    }
    return fds;
}

std::string descriptorTarget (int fd)
{
    return juce::File ("/proc/self/fd/" + juce::String (fd)).getLinkedTarget().getFullPathName().toStdString();
}

long millisecondsOf (const std::function<void()>& run)
{
    const auto start = Clock::now();
    run();
    return (long) std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
}

// A line of /proc/<pid>/status such as "SigBlk:\t0000000000004000", as a signal set.
unsigned long long signalSetOf (pid_t pid, const std::string& field)
{
    std::istringstream lines (readWhole ("/proc/" + std::to_string (pid) + "/status"));
    for (std::string line; std::getline (lines, line);)
        if (line.rfind (field + ":", 0) == 0)
            return std::stoull (line.substr (field.size() + 1), nullptr, 16);
    return ~0ull;
}

constexpr unsigned long long bitOf (int signal)
{
    return 1ull << (signal - 1);
}

bool isReaped (pid_t pid)
{
    return ! juce::File ("/proc/" + juce::String (pid)).exists();
}

// A host that reaps every child of its own as soon as it ends.
void reapEveryChild (int)
{
    const auto savedErrno = errno;
    while (waitpid (-1, nullptr, WNOHANG) > 0) {}
    errno = savedErrno;
}

void doNothing (int) {}

volatile sig_atomic_t childrenEnded = 0;

void countChildEnded (int)
{
    childrenEnded = childrenEnded + 1;
}

// Kills a browser process that is still there when the time is up: a wait on it that would
// last for ever then ends, and the test tells.
class Watchdog
{
public:
    Watchdog (std::function<pid_t()> processToKill, std::chrono::seconds limit)
        : thread ([this, processToKill, limit]
                  {
                      std::unique_lock<std::mutex> lock (mutex);
                      if (! done.wait_for (lock, limit, [this] { return finished; }))
                      {
                          fired = true;
                          if (const auto pid = processToKill(); pid > 0)
                              kill (pid, SIGKILL);
                      }
                  })
    {
    }

    ~Watchdog()
    {
        if (thread.joinable())
            stop();
    }

    // True when its time ran out.
    bool stop()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        done.notify_one();
        thread.join();
        return fired;
    }

private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false, fired = false;
    std::thread thread;
};

// Signals one thread over and over until stopped.
class SignalStorm
{
public:
    SignalStorm (pthread_t target, int signal, std::chrono::microseconds interval)
        : thread ([this, target, signal, interval]
                  {
                      while (! stopping)
                      {
                          pthread_kill (target, signal);
                          ++sent;
                          std::this_thread::sleep_for (interval);
                      }
                  })
    {
    }

    ~SignalStorm()
    {
        if (thread.joinable())
            stop();
    }

    long stop()
    {
        stopping = true;
        thread.join();
        return sent;
    }

private:
    std::atomic<bool> stopping { false };
    std::atomic<long> sent { 0 };
    std::thread thread;
};

using EditorProcess = EditorHostFixture;
} // namespace

// JavaScriptCore, which the web view brings into the host's process, keeps a thread of its
// own waiting on a timer of about five seconds. The host runs on well past it once the last
// instance is gone, and a new instance opens its editor as the first one did.
TEST_P (EditorProcess, TheHostRunsOnAfterTheLastInstanceIsRemoved)
{
    open (1500);
    ASSERT_GT (browserChild(), 0);
    close();
    pump (200);
    plugin.reset();
    pump (8000);

    plugin = loadPlugin (GetParam());
    ASSERT_NE (plugin, nullptr);
    open (1500);
    EXPECT_TRUE (editor->isShowing());
    EXPECT_GT (browserChild(), 0);
}

// A session may open an editor hundreds of times: each close gives back every descriptor its
// web view opened, and none of them is left for what the host starts later to inherit.
TEST_P (EditorProcess, OpeningAndClosingLeavesNoDescriptorBehind)
{
    // The first opening leaves the plug-in's display connection and the like for good.
    open (1500);
    close();
    pump (300);
    const auto afterFirst = openDescriptors();

    for (int cycle = 0; cycle < 8; ++cycle)
    {
        open (500);
        ASSERT_GT (browserChild(), 0);
        if (cycle == 0)
        {
            for (const auto fd : openDescriptors())
            {
                if (afterFirst.count (fd) == 0)
                {
                    EXPECT_NE (fcntl (fd, F_GETFD) & FD_CLOEXEC, 0) << "descriptor " << fd << " on "
                                                                   << descriptorTarget (fd) << " is not close-on-exec";
                }
            }
        }
        close();
        pump (100);
    }
    pump (300);

    const auto afterAll = openDescriptors();
    EXPECT_EQ (afterAll, afterFirst);
    std::cout << "[          ] " << afterFirst.size() << " descriptors after the first close, " << afterAll.size()
              << " after 8 more\n";
}

// With no descriptor to spare the web view can't start: the editor opens without it, starts
// no browser process and leaves the host's own descriptors alone. With the limit back, the
// next editor has its web view again.
TEST_P (EditorProcess, WithoutDescriptorsToSpareTheEditorOpensWithoutItsWebView)
{
    open (1500);
    close();
    pump (300);

    // Any process started and ended meanwhile tells by its SIGCHLD; the web view reaps its own.
    struct sigaction counting {}, savedAction {};
    counting.sa_handler = countChildEnded;
    counting.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    ASSERT_EQ (sigaction (SIGCHLD, &counting, &savedAction), 0);
    childrenEnded = 0;

    rlimit saved {};
    ASSERT_EQ (getrlimit (RLIMIT_NOFILE, &saved), 0);
    const auto before = openDescriptors();
    std::map<int, std::string> targets;
    for (const auto fd : before)
        targets[fd] = descriptorTarget (fd);

    // Every free number under the limit taken, so the next pipe can't be made.
    rlimit tight = saved;
    tight.rlim_cur = (rlim_t) *before.rbegin() + 8;
    ASSERT_EQ (setrlimit (RLIMIT_NOFILE, &tight), 0);
    std::vector<int> fillers;
    for (int fd; (fd = ::open ("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        fillers.push_back (fd);

    open (500);
    const auto child = browserChild();
    close();
    pump (200);

    for (const auto fd : fillers)
        ::close (fd);
    ASSERT_EQ (setrlimit (RLIMIT_NOFILE, &saved), 0);
    const auto ended = childrenEnded;
    sigaction (SIGCHLD, &savedAction, nullptr);

    EXPECT_EQ (child, 0) << "a browser process runs without its pipes";
    EXPECT_EQ (ended, 0) << "a browser process was started without its pipes";
    for (const auto& [fd, target] : targets)
        EXPECT_EQ (descriptorTarget (fd), target) << "the host's descriptor " << fd;

    open (1500);
    EXPECT_GT (browserChild(), 0);
}

// Hosts that ignore SIGCHLD, or reap their children themselves: waitpid then never sees the
// browser process end, yet the editor closes as soon as that process has quit.
TEST_P (EditorProcess, ClosingIsQuickWhereTheHostReapsItsOwnChildren)
{
    struct Case
    {
        const char* label;
        void (*handler) (int);
    };

    for (const auto& c : { Case { "SIGCHLD ignored", SIG_IGN }, Case { "a reaper of the host's own", reapEveryChild } })
    {
        SCOPED_TRACE (c.label);
        struct sigaction hosts {}, saved {};
        hosts.sa_handler = c.handler;
        hosts.sa_flags = SA_RESTART;
        ASSERT_EQ (sigaction (SIGCHLD, &hosts, &saved), 0);

        open (1500);
        const auto child = browserChild();
        const auto took = millisecondsOf ([this] { close(); });
        pump (300);
        sigaction (SIGCHLD, &saved, nullptr);

        ASSERT_GT (child, 0);
        EXPECT_LT (took, 500) << "ms to close";
        EXPECT_TRUE (isReaped (child));
        std::cout << "[          ] " << c.label << ": closed in " << took << " ms\n";
    }
}

// A host thread that blocks SIGTERM passes its mask on to a process it forks. The browser
// process starts from the default mask and dispositions, and one that never quits (here it
// is stopped) is ended within a bounded time when the editor closes.
TEST_P (EditorProcess, ABrowserProcessThatNeverQuitsIsEndedOnClose)
{
    sigset_t term, saved;
    sigemptyset (&term);
    sigaddset (&term, SIGTERM);
    ASSERT_EQ (pthread_sigmask (SIG_BLOCK, &term, &saved), 0);
    open (1500);
    pthread_sigmask (SIG_SETMASK, &saved, nullptr);

    const auto child = browserChild();
    ASSERT_GT (child, 0);
    EXPECT_EQ (signalSetOf (child, "SigBlk") & bitOf (SIGTERM), 0u) << "the browser process blocks SIGTERM";
    EXPECT_EQ (signalSetOf (child, "SigIgn") & bitOf (SIGTERM), 0u) << "the browser process ignores SIGTERM";

    ASSERT_EQ (kill (child, SIGSTOP), 0);
    Watchdog watchdog ([child] { return child; }, std::chrono::seconds (15));
    const auto took = millisecondsOf ([this] { close(); });
    const auto watchdogKilled = watchdog.stop();

    EXPECT_FALSE (watchdogKilled) << "the close waited for the process until it was killed from outside";
    EXPECT_LT (took, 6000) << "ms to close";
    EXPECT_TRUE (isReaped (child));
    std::cout << "[          ] closed in " << took << " ms\n";
}

// Signals land on the message thread all the time in some hosts, and cut large writes to
// the browser process short. The rest of each message follows, so the page still loads,
// answers and reports what it shows, and its process lives on.
TEST_P (EditorProcess, ASignalStormOnTheMessageThreadLeavesTheBridgeWhole)
{
    const auto report = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("vindrel-view", ".json", false);
    setenv ("VINDREL_VIEW_REPORT", report.getFullPathName().toRawUTF8(), 1);

    struct sigaction noOp {}, saved {};
    noOp.sa_handler = doNothing;
    noOp.sa_flags = SA_RESTART;
    ASSERT_EQ (sigaction (SIGUSR2, &noOp, &saved), 0);

    SignalStorm storm (pthread_self(), SIGUSR2, std::chrono::microseconds (100));
    {
        // A message cut short can leave both sides waiting on each other for good.
        Watchdog watchdog (browserChild, std::chrono::seconds (20));
        open (500);
        EXPECT_FALSE (watchdog.stop()) << "the editor's opening waited on its browser process until that was killed";
    }
    for (int waited = 0; waited < 15000 && ! report.existsAsFile(); waited += 100)
        pump (100);
    // Long enough for every file of the page, the large images among them, to be served.
    pump (3000);
    const auto sent = storm.stop();
    pump (100);
    sigaction (SIGUSR2, &saved, nullptr);
    unsetenv ("VINDREL_VIEW_REPORT");

    EXPECT_TRUE (report.existsAsFile()) << "the page never reported what it shows";
    EXPECT_GT (browserChild(), 0) << "the browser process is gone";
    EXPECT_GT (sent, 1000);
    report.deleteFile();
}

INSTANTIATE_TEST_SUITE_P (Builds, EditorProcess, bothBuilds, buildLabel);
