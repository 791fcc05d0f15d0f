#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Sets the normalised value of every toggle, choice and integer parameter to exactly the
// step of the value it holds, telling the host, wherever the two differ. A host may have
// left one between two steps (a toggle at 0.41 reads as off); a wholesale change of
// parameters that finds the value already in place writes nothing, and the host would
// go on showing and recording its own stale value.
void snapSteppedValues (juce::AudioProcessor& processor);
