#pragma once

#include "VindrelProcessor.h"

#include <juce_core/juce_core.h>

#include <memory>

// The endpoint's base address (scheme, host and path prefix) is a build setting.
inline constexpr const char* updateEndpointBase = VINDREL_UPDATE_BASE_URL;

// The word sent as "product"; the synth build asks the same question as the effect build.
inline constexpr const char* updateProductWord = "Vindrel";

inline constexpr int updateConnectionTimeoutMs = 15000;

// A longer answer is not a version reply; it is dropped rather than held in memory.
inline constexpr int maxUpdateAnswerBytes = 64 * 1024;

// How long the last instance to go away waits for running checks after cancelling them.
inline constexpr int updateShutdownWaitMs = 2000;

// Lets another thread end one request while it connects or reads.
class UpdateRequestCancel
{
public:
    void cancel();
    bool isCancelled() const;

    // The request registers its stream for the time it is open; false when it was
    // cancelled before it began, so it must not connect at all.
    bool attach (juce::WebInputStream& stream);
    void detach();

private:
    juce::CriticalSection lock;
    juce::WebInputStream* stream = nullptr;
    bool cancelled = false;
};

// The version text the endpoint reports, trimmed, or empty on any failure.
juce::String fetchLatestVersion (const juce::String& endpointBase = updateEndpointBase,
                                 UpdateRequestCancel* cancel = nullptr);

// The parts of a version before any "-" suffix; empty parts count ("1..2" has three).
juce::StringArray splitVersion (const juce::String& version);

// Compares part by part as integers; a missing part counts as 0.
bool isNewerVersion (const juce::String& candidate, const juce::String& current);

// The body of the background task: fetch, compare, store, clear the running flag.
void runUpdateCheck (std::shared_ptr<VindrelProcessor::UpdateState> state,
                     const juce::String& endpointBase = updateEndpointBase,
                     UpdateRequestCancel* cancel = nullptr);

// Starts runUpdateCheck on its own thread; false when no thread could be started.
bool launchUpdateCheck (std::shared_ptr<VindrelProcessor::UpdateState> state, const juce::String& endpointBase);

// Called as the instance owning `state` goes away. When no instance that has started
// a check is left, every running check is cancelled and waited for (within
// updateShutdownWaitMs), so that no check thread runs on once the module's code may
// be unloaded.
void releaseUpdateChecks (const VindrelProcessor::UpdateState& state);
