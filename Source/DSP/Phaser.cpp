#include "Phaser.h"

#include "FilterState.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

// A trapezoidal allpass stage with coefficient g holds the energy s^2 / g in its state
// s. When g jumps the state stays and its energy does not: a fall of 8 octaves
// multiplies it by 256, and audio-rate FM pumps the fed-back loop until it runs away.
// A cutoff step larger than phaserMaxStepRatio is therefore taken as a jump, and the
// states are scaled so that their energy changes no more than a step of g by that
// ratio would change it. The loop stays bounded under any FM, and every slower sweep
// runs exactly as before.
namespace
{
float stageCoefficient (float g, float spread) noexcept
{
    return std::min (30.0f, g * spread);
}

void followCutoffJump (FilterState& state, float lastG, float g, int n, int t) noexcept
{
    // Sweeps are told from jumps on the cutoff itself (atan(g) = pi fc / sr): near the
    // top the tangent turns a slow sweep into large steps of g.
    const float cutoffStep = std::atan (g) / std::atan (lastG);
    if (cutoffStep <= phaserMaxStepRatio && cutoffStep * phaserMaxStepRatio >= 1.0f)
        return;

    const float followedG = lastG * std::clamp (g / lastG, 1.0f / phaserMaxStepRatio, phaserMaxStepRatio);
    for (int i = 0; i < n; ++i)
    {
        const float spread = state.phaserSpread[t][i];
        state.allpass[i] *= std::sqrt (stageCoefficient (g, spread) / stageCoefficient (followedG, spread));
    }
}
// gi / (1 + gi) for every stage, four stages at a time: the same operations in the
// same order as one stage at a time, so the same factors (n is 4, 8 or 12).
void fillStageFactors (FilterState& state, float g, int n, int t) noexcept
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 vg = _mm_set1_ps (g);
    const __m128 limit = _mm_set1_ps (30.0f);
    const __m128 one = _mm_set1_ps (1.0f);
    for (int i = 0; i < n; i += 4)
    {
        // min (v, 30) answers v < 30 ? v : 30, like stageCoefficient: NaN gives 30.
        const __m128 gi = _mm_min_ps (_mm_mul_ps (vg, _mm_loadu_ps (state.phaserSpread[t] + i)), limit);
        _mm_storeu_ps (state.phaserFactor + i, _mm_div_ps (gi, _mm_add_ps (one, gi)));
    }
#else
    for (int i = 0; i < n; ++i)
    {
        const float gi = stageCoefficient (g, state.phaserSpread[t][i]);
        state.phaserFactor[i] = gi / (1.0f + gi);
    }
#endif
}
} // namespace

void phaserPrepareStages (FilterState& state, float g, int n, int t) noexcept
{
    const float lastG = state.phaserG;
    state.phaserG = g;
    // A cutoff step is never larger than the step of g, so only a large step of g needs
    // the closer look. Written so that a NaN on either side counts as no jump.
    if (lastG > 0.0f && (g > lastG * phaserMaxStepRatio || g * phaserMaxStepRatio < lastG))
        followCutoffJump (state, lastG, g, n, t);

    // The stage factors are a pure function of g, the row and the stage count: a steady
    // cutoff costs no division per stage.
    const int key = 16 * t + n;
    const bool factorsKnown = key == state.phaserKey && FilterState::sameBits (g, state.phaserKeyG);
    state.phaserKey = key;
    state.phaserKeyG = g;

    if (! factorsKnown)
        fillStageFactors (state, g, n, t);
}

float phaserTick (FilterState& state, float x, float g, float r, int n, int t) noexcept
{
    phaserPrepareStages (state, g, n, t);
    return phaserChain (state, x, r, n);
}
