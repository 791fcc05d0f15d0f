#pragma once

struct FilterState;

// Types 27 to 57 of the filter kernel. Called from FilterState::process inside its
// frame: fc and r are already limited, x has been through the drive step, and
// g = tan(pi * fc / sampleRate) for the types that read it (the frame skips the tangent
// for those that derive all their frequencies themselves). The frame's blow-up check
// applies to the result.
float processSpecialType (FilterState& state, int type, float x, float fc, float r, float g) noexcept;
