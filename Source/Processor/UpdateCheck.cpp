#include "UpdateCheck.h"

#include "BuildFlags.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

//==============================================================================
void UpdateRequestCancel::cancel()
{
    const juce::ScopedLock sl (lock);
    cancelled = true;

    if (stream != nullptr)
        stream->cancel();
}

bool UpdateRequestCancel::isCancelled() const
{
    const juce::ScopedLock sl (lock);
    return cancelled;
}

bool UpdateRequestCancel::attach (juce::WebInputStream& s)
{
    const juce::ScopedLock sl (lock);

    if (cancelled)
        return false;

    stream = &s;
    return true;
}

void UpdateRequestCancel::detach()
{
    const juce::ScopedLock sl (lock);
    stream = nullptr;
}

//==============================================================================
namespace
{
// Keeps `cancel` from reaching the stream once the stream is gone.
struct AttachedStream
{
    explicit AttachedStream (UpdateRequestCancel& c) : cancel (c) {}
    ~AttachedStream() { cancel.detach(); }

    UpdateRequestCancel& cancel;

    JUCE_DECLARE_NON_COPYABLE (AttachedStream)
};

// Reads the body, but never more than the bound: false when it is longer or the
// transfer broke off.
bool readBoundedAnswer (juce::WebInputStream& stream, juce::MemoryBlock& body)
{
    if (stream.getTotalLength() > maxUpdateAnswerBytes)
        return false;

    char chunk[4096];

    for (;;)
    {
        const auto room = maxUpdateAnswerBytes + 1 - (int) body.getSize();

        if (room <= 0)
            return false;

        const auto got = stream.read (chunk, juce::jmin ((int) sizeof (chunk), room));

        if (got <= 0)
            break;

        body.append (chunk, (size_t) got);
    }

    return ! stream.isError();
}

juce::String versionFromAnswer (const juce::MemoryBlock& body)
{
    juce::var answer;
    const auto text = juce::String::createStringFromData (body.getData(), (int) body.getSize());

    if (juce::JSON::parse (text, answer).failed() || ! answer.isObject())
        return {};

    return answer.getProperty ("version", {}).toString().trim();
}
} // namespace

juce::String fetchLatestVersion (const juce::String& endpointBase, UpdateRequestCancel* cancel)
{
    const juce::URL url (endpointBase + "/version.php?product="
                         + juce::URL::addEscapeChars (updateProductWord, false));

    // Built by hand as URL::createInputStream would build it, so that the stream exists
    // before it connects and can be cancelled during the connection too.
    juce::WebInputStream stream (url, false);
    stream.withConnectionTimeout (updateConnectionTimeoutMs);
    stream.withNumRedirectsToFollow (5);

    UpdateRequestCancel unshared;
    auto& canceller = cancel != nullptr ? *cancel : unshared;

    if (! canceller.attach (stream))
        return {};

    const AttachedStream attached (canceller);

    if (! stream.connect (nullptr) || stream.isError() || stream.getStatusCode() != 200)
        return {};

    juce::MemoryBlock body;

    if (! readBoundedAnswer (stream, body) || canceller.isCancelled())
        return {};

    return versionFromAnswer (body);
}

juce::StringArray splitVersion (const juce::String& version)
{
    juce::StringArray parts;
    parts.addTokens (version.upToFirstOccurrenceOf ("-", false, false), ".", "");
    return parts;
}

bool isNewerVersion (const juce::String& candidate, const juce::String& current)
{
    if (candidate.isEmpty())
        return false;

    const auto a = splitVersion (candidate);
    const auto b = splitVersion (current);
    const auto n = juce::jmax (a.size(), b.size());

    for (int i = 0; i < n; ++i)
    {
        const auto x = i < a.size() ? a[i].getIntValue() : 0;
        const auto y = i < b.size() ? b[i].getIntValue() : 0;

        if (x != y)
            return x > y;
    }

    return false;
}

void runUpdateCheck (std::shared_ptr<VindrelProcessor::UpdateState> state, const juce::String& endpointBase,
                     UpdateRequestCancel* cancel)
{
    const auto fetched = fetchLatestVersion (endpointBase, cancel);

    {
        const juce::ScopedLock sl (state->lock);
        state->latestVersion = fetched.isNotEmpty() && isNewerVersion (fetched, versionText) ? fetched
                                                                                             : juce::String();
    }

    state->checking = false;
}

//==============================================================================
namespace
{
struct CheckHandle
{
    UpdateRequestCancel request;
    juce::WaitableEvent finished { true };
};

struct CheckThread
{
    std::shared_ptr<CheckHandle> handle;
    std::thread thread;
};

// Every check thread of this module, and the instances that have started one. The
// threads are joinable rather than detached: only a join proves that a thread has left
// the module's code, including the clean-up after its task.
struct CheckThreads
{
    ~CheckThreads()
    {
        // Only reached with instances still alive at exit; waiting here could deadlock
        // a loader, so the unfinished are cancelled and let go.
        for (auto& c : running)
        {
            c.handle->request.cancel();

            if (c.handle->finished.wait (0))
                c.thread.join();
            else
                c.thread.detach();
        }
    }

    void joinFinished()
    {
        for (auto it = running.begin(); it != running.end();)
        {
            if (it->handle->finished.wait (0))
            {
                it->thread.join();
                it = running.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }

    std::mutex lock;
    std::vector<const VindrelProcessor::UpdateState*> owners;
    std::vector<CheckThread> running;
};

CheckThreads& checkThreads()
{
    static CheckThreads threads;
    return threads;
}
} // namespace

bool launchUpdateCheck (std::shared_ptr<VindrelProcessor::UpdateState> state, const juce::String& endpointBase)
{
    auto& threads = checkThreads();
    const std::lock_guard<std::mutex> guard (threads.lock);

    threads.joinFinished();

    if (std::find (threads.owners.begin(), threads.owners.end(), state.get()) == threads.owners.end())
        threads.owners.push_back (state.get());

    // Room first: once the thread runs, storing it must not fail.
    threads.running.reserve (threads.running.size() + 1);

    auto handle = std::make_shared<CheckHandle>();

    try
    {
        std::thread thread ([state = std::move (state), endpointBase, handle]
                            {
                                runUpdateCheck (state, endpointBase, &handle->request);
                                handle->finished.signal();
                            });

        threads.running.push_back ({ std::move (handle), std::move (thread) });
        return true;
    }
    catch (const std::system_error&)
    {
        return false;
    }
}

void releaseUpdateChecks (const VindrelProcessor::UpdateState& state)
{
    auto& threads = checkThreads();
    std::vector<CheckThread> ending;

    {
        const std::lock_guard<std::mutex> guard (threads.lock);
        threads.owners.erase (std::remove (threads.owners.begin(), threads.owners.end(), &state),
                              threads.owners.end());

        // A check whose instance is gone can only be read by nobody, but it may go on
        // while other instances keep the module loaded.
        if (! threads.owners.empty())
        {
            threads.joinFinished();
            return;
        }

        ending.swap (threads.running);
    }

    for (auto& c : ending)
        c.handle->request.cancel();

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) updateShutdownWaitMs;

    for (auto& c : ending)
    {
        const auto now = juce::Time::getMillisecondCounter();
        const auto left = now < deadline ? (double) (deadline - now) : 0.0;

        // Past the bound the host's shut-down matters more than this thread.
        if (c.handle->finished.wait (left))
            c.thread.join();
        else
            c.thread.detach();
    }
}
