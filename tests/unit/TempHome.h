#pragma once

// Points HOME at a fresh folder for the life of the object, so preset files and the
// like never touch the real home; the folder goes with it.
#include <juce_core/juce_core.h>

#include <cstdlib>

struct TempHome
{
    TempHome()
    {
        if (const char* previous = std::getenv ("HOME"))
            savedHome = previous;
        home = juce::File::createTempFile ("vindrel-home");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~TempHome()
    {
        home.deleteRecursively();
        if (savedHome.isNotEmpty())
            setenv ("HOME", savedHome.toRawUTF8(), 1);
    }

    juce::File home;
    juce::String savedHome;
};
