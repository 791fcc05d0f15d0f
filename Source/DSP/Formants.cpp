#include "Formants.h"

#include "DspPrimitives.h"
#include "FilterState.h"

#include <algorithm>

void formantCoefficients (float* coef, float sampleRate, int v, float m, float s) noexcept
{
    v = std::clamp (v, 0, 4);
    const int w = std::min (v + 1, 4);
    for (int j = 0; j < 3; ++j)
    {
        const float f = s * (vowelFormantHz[v][j] + (vowelFormantHz[w][j] - vowelFormantHz[v][j]) * m);
        coef[j] = prewarp (sampleRate, f);
        coef[3 + j] = vowelFormantGain[v][j] + (vowelFormantGain[w][j] - vowelFormantGain[v][j]) * m;
    }
}

float formantBank (FilterState& state, float x, const float* coef, float r) noexcept
{
    const float k = 0.25f * (1.0f - r) + 0.03f;
    float sum = 0.0f;
    for (int j = 0; j < 3; ++j)
        sum += coef[3 + j] * svfBandpass (state.svf + 2 * j, x, coef[j], k);
    return 1.4f * sum;
}
