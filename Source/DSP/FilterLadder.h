#pragma once

struct FilterState;

// One sample through the four-pole ladder on state.ladder (types 21 to 24); the
// type picks the output tap.
float ladderTick (FilterState& state, float x, float g, float r, int type) noexcept;

// One sample through the three-pole diode ladder on state.ladder[0..2] (type 25).
float diodeTick (FilterState& state, float x, float g, float r) noexcept;
