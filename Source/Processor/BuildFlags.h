#pragma once

// Chooses the synth build; a constant of the build, distinct from the run-time `mode`.
#ifndef VINDREL_IS_SYNTH
 #define VINDREL_IS_SYNTH 0
#endif

inline constexpr bool isSynth = VINDREL_IS_SYNTH != 0;
inline constexpr const char* productName = isSynth ? "Vindrel Synth" : "Vindrel";
inline constexpr const char* versionText = "0.1.8";
