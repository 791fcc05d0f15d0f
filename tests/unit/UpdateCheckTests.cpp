// The update check against a local stand-in for the endpoint (tests/support/update_server.py),
// started by each test on 127.0.0.1 at a free port.
#include <gtest/gtest.h>

#include "Processor/BuildFlags.h"
#include "Processor/UpdateCheck.h"
#include "Processor/VindrelProcessor.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <future>
#include <memory>

namespace
{
// Polls the condition on the calling thread until it holds or the time is up. The condition is
// tested before the clock, so one that already holds returns at once, and the deadline is only
// looked at between calls: a condition that blocks can overrun it.
template <typename Condition>
bool eventually (Condition&& condition, double timeoutMs = 10000.0)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

        juce::Thread::sleep (10);
    }

    return true;
}

juce::File updateServerScript()
{
    auto root = juce::SystemStats::getEnvironmentVariable ("VINDREL_TEST_SOURCE_DIR", {});

    // Without the variable, the root is found from this source file by three steps up: tests/unit,
    // tests, then the root itself.
    if (root.isEmpty())
        root = juce::File (__FILE__).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName();

    return juce::File (root).getChildFile ("tests/support/update_server.py");
}

// The request line the server should log for a base address made by UpdateServer::base. For "rc"
// it is "GET /rc/version.php?product=Vindrel HTTP/1.1": the answer's name is the path, and
// fetchLatestVersion adds the rest.
juce::String requestLineFor (const juce::String& answer)
{
    return "GET /" + answer + "/version.php?product=Vindrel HTTP/1.1";
}

// The server process and its work folder, for one test.
class UpdateServer
{
public:
    // Starts the script and waits until it has written its port. A constructor cannot use the
    // fatal asserts, so a failed start just leaves port at 0, and each test asserts isListening()
    // before it goes on.
    UpdateServer()
    {
        // A unique folder: tests run in parallel processes, and a "next free name" races.
        dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("vindrel-update-server-" + juce::Uuid().toString());
        dir.createDirectory();

        // The 0 asks for neither output stream, so the child cannot stall on a full pipe that
        // nobody reads. Its errors are read from a file instead, see errors().
        if (process.start (juce::StringArray { "python3", updateServerScript().getFullPathName(),
                                               dir.getFullPathName() },
                           0))
        {
            const auto portFile = dir.getChildFile ("port");
            eventually ([&] { return portFile.existsAsFile(); });
            // If the wait timed out, the text is empty and reads as 0, the same value as for a
            // process that never started.
            port = portFile.loadFileAsString().getIntValue();
        }
    }

    ~UpdateServer()
    {
        // The process has to be gone before its folder is deleted, or it could still be writing
        // its log there.
        process.kill();
        process.waitForProcessToFinish (5000);
        dir.deleteRecursively();
    }

    bool isListening() const { return port > 0; }

    juce::String base (const juce::String& answer) const
    {
        return "http://127.0.0.1:" + juce::String (port) + "/" + answer;
    }

    // Reads the whole file again at each call, so polling sees new lines. Before the first entry
    // the list is simply empty.
    juce::StringArray log() const
    {
        juce::StringArray lines;
        lines.addLines (dir.getChildFile ("requests.log").loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    // Keeps the request lines only, without their prefix, in the order they were logged. The log
    // grows over the whole test, so a list or count taken here covers every check made so far.
    juce::StringArray requests() const
    {
        juce::StringArray lines;

        for (const auto& line : log())
            if (line.startsWith ("REQUEST "))
                lines.add (line.fromFirstOccurrenceOf ("REQUEST ", false, false));

        return lines;
    }

    bool waitForLogLine (const juce::String& line) const
    {
        // contains() compares whole lines, so the text passed in must include the "REQUEST " or
        // "CLOSED " prefix.
        return eventually ([&] { return log().contains (line); });
    }

    juce::String errors() const { return dir.getChildFile ("server.err").loadFileAsString(); }

private:
    juce::File dir;
    juce::ChildProcess process;
    int port = 0;
};

// A loopback port that nothing listens on.
int closedPort()
{
    juce::StreamingSocket socket;
    // Port 0 lets the system choose a free one.
    if (! socket.createListener (0, "127.0.0.1"))
        return 0;

    // The number must be read while the socket is open; after close() there is no bound port to
    // ask for.
    const auto port = socket.getBoundPort();
    socket.close();
    return port;
}

double millisecondsToRun (const std::function<void()>& work)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    work();
    return juce::Time::getMillisecondCounterHiRes() - start;
}
} // namespace

//==============================================================================
struct VersionPair
{
    const char* candidate;
    const char* current;
    bool newer;
};

TEST (UpdateVersion, ComparesPartByPartAsIntegers)
{
    const VersionPair cases[] = {
        { "0.1.10", "0.1.8", true }, // 10 > 8: not a text comparison
        { "0.2", "0.1.8", true },
        { "0.1.8.1", "0.1.8", true },
        { "0.1.9-rc1", "0.1.8", true },
        { "1.x", "0.1.8", true }, // decided by the first part
        { "1", "0.1.8", true },
        { "0.1.8", "0.1.8", false },
        { "0.1.8-beta", "0.1.8", false }, // the suffix is not compared
        { "0.1.8.0", "0.1.8", false },    // a missing part counts as 0
        { "0.0.9", "0.1.8", false },
        { "0.1.7.99", "0.1.8", false },
        { "", "0.1.8", false },
        { "1..2", "1.0.1", true }, // the empty middle part reads as 0
        { "version", "0.1.8", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isNewerVersion (c.candidate, c.current), c.newer) << c.candidate << " against " << c.current;
}

TEST (UpdateVersion, SplitsBeforeTheFirstDashAndKeepsEmptyParts)
{
    // Only the first dash cuts, which drops "beta-2" whole. Empty text gives no parts at all, not
    // one empty part, while the gap in "1..2" keeps its place so that the 2 stays third.
    const std::pair<const char*, juce::StringArray> cases[] = {
        { "0.1.9-rc1", { "0", "1", "9" } },
        { "0.1.8-beta-2", { "0", "1", "8" } },
        { "1..2", { "1", "", "2" } },
        { "7", { "7" } },
        { "", {} },
    };

    for (const auto& [text, parts] : cases)
        EXPECT_EQ (splitVersion (text), parts) << text;
}

//==============================================================================
struct FetchCase
{
    const char* answer;   // the server's answer, by name (tests/support/update_server.py)
    const char* expected; // what fetchLatestVersion gives
};

// GoogleTest finds this by the argument's type and uses it to print the parameter. Otherwise it
// would print the struct's raw bytes, which are pointers.
void PrintTo (const FetchCase& c, std::ostream* os) { *os << c.answer; }

class UpdateFetch : public ::testing::TestWithParam<FetchCase>
{
protected:
    // A fatal failure in SetUp keeps the test body from running. GoogleTest builds a new fixture
    // for each test, so every answer gets its own server and an empty log.
    void SetUp() override { ASSERT_TRUE (server.isListening()) << server.errors(); }

    UpdateServer server;
};

TEST_P (UpdateFetch, ReadsOnlyAVersionObjectFromAStatus200Answer)
{
    const auto& c = GetParam();

    EXPECT_EQ (fetchLatestVersion (server.base (c.answer)), juce::String (c.expected));

    // One GET of the address as given, with the product in the query.
    const auto requests = server.requests();
    ASSERT_FALSE (requests.isEmpty()) << server.errors();
    // Only the first entry is compared, since following a redirect can add further requests to the
    // log.
    EXPECT_EQ (requests[0], requestLineFor (c.answer));
}

// The last argument names each test after its answer. GoogleTest wants such names unique and made
// of letters, digits and underscores, so a new answer's name has to keep to that.
INSTANTIATE_TEST_SUITE_P (UpdateAnswers, UpdateFetch,
                          ::testing::Values (FetchCase { "padded", "0.2.0" }, // trimmed
                                             FetchCase { "numeric", "1" },
                                             FetchCase { "rc", "0.1.9-rc1" },
                                             FetchCase { "same", "0.1.8" }, // comparing is the task's job
                                             FetchCase { "empty", "" },
                                             FetchCase { "noversion", "" },
                                             FetchCase { "array", "" },
                                             FetchCase { "notjson", "" },
                                             FetchCase { "status404", "" }, // its body would be valid
                                             FetchCase { "redirect", "0.2.0" },
                                             FetchCase { "atlimit", "0.2.0" },        // 64 KiB exactly
                                             FetchCase { "overlimit", "" },           // one byte more
                                             FetchCase { "overlimitunsized", "" }),   // no length, 256 KiB
                          [] (const auto& param) { return std::string (param.param.answer); });

TEST (UpdateFetchFailure, ARefusedConnectionGivesNothing)
{
    const auto port = closedPort();
    ASSERT_NE (port, 0);
    // A failed connection gives the same empty string as an answer without a version; callers
    // cannot tell the two apart.
    EXPECT_EQ (fetchLatestVersion ("http://127.0.0.1:" + juce::String (port)), juce::String());
}

TEST (UpdateFetchCancel, CancellingEndsARequestThatNeverFinishes)
{
    UpdateServer server;
    ASSERT_TRUE (server.isListening()) << server.errors();

    UpdateRequestCancel cancel;
    // The fetch blocks, so it needs its own thread to be cancelled from here. The future is
    // declared last on purpose: its destructor waits for that thread, which uses the server and
    // cancel by reference.
    auto result = std::async (std::launch::async, [&] { return fetchLatestVersion (server.base ("stalled"), &cancel); });

    // Makes sure the request is really under way, so that cancel() has to break off a running one;
    // the next test covers cancelling beforehand.
    ASSERT_TRUE (server.waitForLogLine ("REQUEST " + requestLineFor ("stalled")));
    cancel.cancel();

    ASSERT_EQ (result.wait_for (std::chrono::seconds (5)), std::future_status::ready);
    EXPECT_EQ (result.get(), juce::String());
    // The server's own entry shows that the connection was closed, and not just that the client
    // stopped waiting.
    EXPECT_TRUE (server.waitForLogLine ("CLOSED stalled"));
}

TEST (UpdateFetchCancel, ACancelledRequestIsNeverSent)
{
    UpdateServer server;
    ASSERT_TRUE (server.isListening()) << server.errors();

    UpdateRequestCancel cancel;
    // The cancelled state stays set, so a fetch that is handed this object later gives up before
    // it sends anything.
    cancel.cancel();

    EXPECT_EQ (fetchLatestVersion (server.base ("padded"), &cancel), juce::String());
    EXPECT_TRUE (server.requests().isEmpty());
}

//==============================================================================
// A processor asking the local server, as the editor's construction would.
class UpdateCheckProcessor : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (server.isListening()) << server.errors(); }

    void check (const juce::String& answer) { processor->startUpdateCheck (server.base (answer)); }

    // Wait for this before reading the result: until the check has ended, getLatestVersion() may
    // still give the earlier one.
    bool waitUntilIdle() { return eventually ([&] { return ! processor->isUpdateCheckRunning(); }); }

    // Declared before the processor, so it is destroyed after it: the processor can end a running
    // check while the server is still there.
    UpdateServer server;
    std::unique_ptr<VindrelProcessor> processor = std::make_unique<VindrelProcessor>();
};

TEST_F (UpdateCheckProcessor, StoresANewerVersionAsFetchedSuffixIncluded)
{
    EXPECT_EQ (processor->getLatestVersion(), juce::String());
    EXPECT_FALSE (processor->isUpdateCheckRunning());

    check ("rc");
    ASSERT_TRUE (waitUntilIdle());
    // The comparison sees 0.1.9 against 0.1.8, as the suffix is cut off for it, but the stored
    // text is the fetched one in full.
    EXPECT_EQ (processor->getLatestVersion(), "0.1.9-rc1");
}

TEST_F (UpdateCheckProcessor, ACheckThatFindsNothingNewerClearsAnEarlierResult)
{
    // The cases below depend on this: "same" answers 0.1.8 and counts as not newer only while the
    // program's version is 0.1.8. A new version number means adjusting the server's answers too.
    ASSERT_EQ (juce::String (versionText), "0.1.8");

    check ("padded");
    ASSERT_TRUE (waitUntilIdle());
    ASSERT_EQ (processor->getLatestVersion(), "0.2.0");

    check ("same");
    ASSERT_TRUE (waitUntilIdle());
    EXPECT_EQ (processor->getLatestVersion(), juce::String());

    // Puts a result back in place, so that the failed fetch after it has something to clear.
    check ("numeric"); // 1 is newer than 0.1.8
    ASSERT_TRUE (waitUntilIdle());
    EXPECT_EQ (processor->getLatestVersion(), "1");

    check ("status404");
    ASSERT_TRUE (waitUntilIdle());
    EXPECT_EQ (processor->getLatestVersion(), juce::String());
}

TEST_F (UpdateCheckProcessor, ASwitchedOffCheckSendsNoRequest)
{
    processor->setUpdateCheckEnabled (false);
    check ("rc");
    EXPECT_FALSE (processor->isUpdateCheckRunning());

    // Switched on again, the next start asks; the switched-off one never did.
    processor->setUpdateCheckEnabled (true);
    check ("padded");
    ASSERT_TRUE (waitUntilIdle());
    // The log covers both starts, so a list with just this one entry proves that "rc" was never
    // requested.
    EXPECT_EQ (server.requests(), juce::StringArray { requestLineFor ("padded") });
    EXPECT_EQ (processor->getLatestVersion(), "0.2.0");
}

TEST_F (UpdateCheckProcessor, NoSecondRequestWhileOneRuns)
{
    check ("delayed");
    // Once the server has the request, the check is certain to be in flight when the next two
    // starts arrive.
    ASSERT_TRUE (server.waitForLogLine ("REQUEST " + requestLineFor ("delayed")));

    // Starts during a running check are dropped, not queued: after the wait the log still holds
    // one request, and the version is the delayed answer's.
    check ("rc");
    check ("rc");
    EXPECT_TRUE (processor->isUpdateCheckRunning());

    ASSERT_TRUE (waitUntilIdle());
    EXPECT_EQ (server.requests(), juce::StringArray { requestLineFor ("delayed") });
    EXPECT_EQ (processor->getLatestVersion(), "0.2.0");

    // Once it has ended, the next start asks again.
    check ("rc");
    ASSERT_TRUE (waitUntilIdle());
    // The delayed request and this one; the two dropped starts left no trace.
    EXPECT_EQ (server.requests().size(), 2);
    EXPECT_EQ (processor->getLatestVersion(), "0.1.9-rc1");
}

TEST_F (UpdateCheckProcessor, DestructionCancelsAnAnswerThatNeverEnds)
{
    check ("stalled");
    // Without this wait the processor might be destroyed before the request was sent, which is the
    // case the next test covers.
    ASSERT_TRUE (server.waitForLogLine ("REQUEST " + requestLineFor ("stalled")));

    // The bound is about two seconds; the connection's own limits are far longer.
    EXPECT_LT (millisecondsToRun ([&] { processor.reset(); }), 5000.0);

    // The request was ended, not left behind.
    EXPECT_TRUE (server.waitForLogLine ("CLOSED stalled"));
}

TEST_F (UpdateCheckProcessor, DestructionRightAfterTheStartIsSafe)
{
    // Caught at different moments: before the stream exists, while it connects, while the
    // server still waits to answer.
    for (int i = 0; i < 8; ++i)
    {
        auto p = std::make_unique<VindrelProcessor>();
        p->startUpdateCheck (server.base ("delayed"));
        // Pauses of 0, 3, 6 and so on up to 21 ms move the destruction through the stages of the
        // request.
        juce::Thread::sleep (i * 3);
        EXPECT_LT (millisecondsToRun ([&] { p.reset(); }), 5000.0) << "round " << i;
    }
}

//==============================================================================
// The check threads of the module, seen through the states they write into.
class UpdateCheckThreads : public ::testing::Test
{
protected:
    using State = VindrelProcessor::UpdateState;

    void SetUp() override { ASSERT_TRUE (server.isListening()) << server.errors(); }

    // Does what a processor does before a check: checking must be true before the launch, or
    // waitUntilIdle could see an idle state before the thread had begun. The thread shares
    // ownership of the state, which the tests follow through use_count().
    static std::shared_ptr<State> launched (const juce::String& base)
    {
        auto state = std::make_shared<State>();
        state->checking = true;
        EXPECT_TRUE (launchUpdateCheck (state, base));
        return state;
    }

    static bool waitUntilIdle (const State& state)
    {
        return eventually ([&] { return ! state.checking.load(); });
    }

    UpdateServer server;
};

TEST_F (UpdateCheckThreads, TheLastInstanceToGoEndsTheRequestAndWaitsForItsThread)
{
    auto state = launched (server.base ("stalled"));
    ASSERT_TRUE (server.waitForLogLine ("REQUEST " + requestLineFor ("stalled")));

    EXPECT_LT (millisecondsToRun ([&] { releaseUpdateChecks (*state); }), 5000.0);

    // The task has ended and its thread has let go of the state: nothing of the check
    // runs on once the release has returned.
    EXPECT_FALSE (state->checking.load());
    // Only the test's own pointer is left. The release takes the state by reference, so it adds no
    // owner itself.
    EXPECT_EQ (state.use_count(), 1);
}

TEST_F (UpdateCheckThreads, ACheckOutlivesItsInstanceWhileAnotherInstanceRemains)
{
    auto remaining = launched (server.base ("padded"));
    // This check is finished, but its state has not been released, so it still counts as an
    // instance and the release of the other one is not the last.
    ASSERT_TRUE (waitUntilIdle (*remaining));

    auto leaving = launched (server.base ("delayed"));
    ASSERT_TRUE (server.waitForLogLine ("REQUEST " + requestLineFor ("delayed")));
    releaseUpdateChecks (*leaving);

    // Not cancelled: the answer still arrives and is stored in the state it kept alive.
    ASSERT_TRUE (waitUntilIdle (*leaving));
    // Read only after checking has gone false, when the task has stored its result.
    EXPECT_EQ (leaving->latestVersion, "0.2.0");

    // The last release waits for the threads. Without it, the one that served the other state
    // could still hold its pointer for a moment after checking went false, and the count below
    // could be 2.
    releaseUpdateChecks (*remaining);
    EXPECT_EQ (leaving.use_count(), 1);
}
