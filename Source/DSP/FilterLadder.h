#pragma once

// The ladder kernels, inline so that the two channels of a filter can run them side by
// side in one function.

#include "DspPrimitives.h"
#include "DspTypes.h"
#include "FilterState.h"

#include <cmath>

namespace ladderDetail
{
// The coefficients are a pure function of (kind, g, r): kept in the state, worked out
// again only when one of them changes, with the same expressions as before.
inline void refreshLadderCoefficients (FilterState::LadderCoefficients& c, int kind, float g, float r) noexcept
{
    c.kind = kind;
    c.keyG = g;
    c.keyR = r;
    c.fb = (kind == 0 ? 4.15f : 8.4f) * r;
    c.W = std::sqrt (1.0f + c.fb); // keeps the passband level up as feedback grows
    c.G = g / (1.0f + g);
    c.G2 = c.G * c.G;
    c.G3 = c.G2 * c.G;
    c.denominator = kind == 0 ? 1.0f + c.fb * c.G3 * c.G : 1.0f + c.fb * c.G2 * c.G;
}

VINDREL_FILTER_INLINE const FilterState::LadderCoefficients& ladderCoefficients (FilterState& state, int kind, float g, float r) noexcept
{
    auto& c = state.ladderCoef;
    if (! (c.kind == kind && FilterState::sameBits (g, c.keyG) && FilterState::sameBits (r, c.keyR)))
        refreshLadderCoefficients (c, kind, g, r);
    return c;
}
} // namespace ladderDetail

// One sample through the four-pole ladder on state.ladder (types 21 to 24); the
// type picks the output tap.
VINDREL_FILTER_INLINE float ladderTick (FilterState& state, float x, float g, float r, int type) noexcept
{
    float* l = state.ladder;
    const auto& c = ladderDetail::ladderCoefficients (state, 0, g, r);
    const float fb = c.fb, W = c.W, G = c.G, G2 = c.G2, G3 = c.G3;

    // Solve the zero-delay feedback loop: the poles' response to their own states.
    const float S = (1.0f - G) * (G3 * l[0] + G2 * l[1] + G * l[2] + l[3]);
    const float u = softClip ((W * x - fb * S) / c.denominator);

    const float y0 = onePoleStep (l[0], u, G);
    const float y1 = onePoleStep (l[1], y0, G);
    const float y2 = onePoleStep (l[2], y1, G);
    const float y3 = onePoleStep (l[3], y2, G);

    switch (type)
    {
        case MoogLp12: return W * y1;
        case MoogBp:   return 2.0f * W * (y0 - y1);
        case MoogHp:   return W * (u - 4.0f * y0 + 6.0f * y1 - 4.0f * y2 + y3);
        default:       return W * y3;
    }
}

// One sample through the three-pole diode ladder on state.ladder[0..2] (type 25).
VINDREL_FILTER_INLINE float diodeTick (FilterState& state, float x, float g, float r) noexcept
{
    float* l = state.ladder;
    const auto& c = ladderDetail::ladderCoefficients (state, 1, g, r);
    const float fb = c.fb, W = c.W, G = c.G, G2 = c.G2;

    const float S = (1.0f - G) * (G2 * l[0] + G * l[1] + l[2]);
    const float u = softClip (1.2f * (W * x - fb * S) / c.denominator);

    // The second pole hears a clipped first pole; the first keeps its own clean state.
    const float y0 = onePoleStep (l[0], u, G);
    const float y1 = onePoleStep (l[1], softClip (y0), G);
    const float y2 = onePoleStep (l[2], y1, G);
    return 0.9f * W * y2;
}
