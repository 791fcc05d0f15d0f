#pragma once

struct FilterState;

// One sample through n first-order allpass stages (4, 8 or 12) spread about g by
// row t of phaserSpread, with the last output fed back by 0.92 r. Updates
// allpass[0 .. n - 1], phaserFeedback and phaserG.
float phaserTick (FilterState& state, float x, float g, float r, int n, int t) noexcept;

// Largest cutoff step in one sample (1/8 octave) that the stages follow as they
// are. An LFO at 40 Hz sweeping 5 octaves moves the cutoff by 0.03 octave a sample;
// only audio-rate FM and stepped modulation go beyond.
inline constexpr float phaserMaxStepRatio = 1.0905077f;
