#include "FilterLadder.h"

#include "DspPrimitives.h"
#include "DspTypes.h"
#include "FilterState.h"

#include <cmath>

float ladderTick (FilterState& state, float x, float g, float r, int type) noexcept
{
    float* l = state.ladder;
    const float fb = 4.15f * r;
    const float W = std::sqrt (1.0f + fb); // keeps the passband level up as feedback grows
    const float G = g / (1.0f + g);
    const float G2 = G * G;
    const float G3 = G2 * G;

    // Solve the zero-delay feedback loop: the poles' response to their own states.
    const float S = (1.0f - G) * (G3 * l[0] + G2 * l[1] + G * l[2] + l[3]);
    const float u = softClip ((W * x - fb * S) / (1.0f + fb * G3 * G));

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

float diodeTick (FilterState& state, float x, float g, float r) noexcept
{
    float* l = state.ladder;
    const float fb = 8.4f * r;
    const float W = std::sqrt (1.0f + fb);
    const float G = g / (1.0f + g);
    const float G2 = G * G;

    const float S = (1.0f - G) * (G2 * l[0] + G * l[1] + l[2]);
    const float u = softClip (1.2f * (W * x - fb * S) / (1.0f + fb * G2 * G));

    // The second pole hears a clipped first pole; the first keeps its own clean state.
    const float y0 = onePoleStep (l[0], u, G);
    const float y1 = onePoleStep (l[1], softClip (y0), G);
    const float y2 = onePoleStep (l[2], y1, G);
    return 0.9f * W * y2;
}
