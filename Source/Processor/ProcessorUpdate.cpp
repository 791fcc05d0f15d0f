#include "VindrelProcessor.h"

#include "UpdateCheck.h"

void VindrelProcessor::startUpdateCheck()
{
    startUpdateCheck (updateEndpointBase);
}

void VindrelProcessor::startUpdateCheck (const juce::String& endpointBase)
{
    if (! updateCheckEnabled.load())
        return;

    // The exchange is the guard against two checks at once.
    if (updateState->checking.exchange (true))
        return;

    // When no thread can be started the flag stays set: no further check for this
    // processor, and the version found so far stays as it is.
    launchUpdateCheck (updateState, endpointBase);
}

juce::String VindrelProcessor::getLatestVersion() const
{
    const juce::ScopedLock sl (updateState->lock);
    return updateState->latestVersion;
}

void VindrelProcessor::releaseUpdateCheck()
{
    releaseUpdateChecks (*updateState);
}
