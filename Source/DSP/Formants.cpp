#include "Formants.h"

#include "DspPrimitives.h"
#include "DspTypes.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

namespace
{
#if defined(__SSE2__) || defined(_M_X64)
// prewarpTangent's continued fraction on two lanes, the same operations in its order.
__m128d tangentLanes (__m128d x) noexcept
{
    const __m128d y = _mm_mul_pd (x, x);
    const auto c = [] (double v) { return _mm_set1_pd (v); };
    const __m128d p = _mm_add_pd (c (2027025.0),
                                  _mm_mul_pd (y, _mm_add_pd (c (-270270.0), _mm_mul_pd (y, _mm_sub_pd (c (6930.0), _mm_mul_pd (c (36.0), y))))));
    const __m128d q = _mm_add_pd (c (2027025.0),
                                  _mm_mul_pd (y, _mm_add_pd (c (-945945.0),
                                                             _mm_mul_pd (y, _mm_add_pd (c (51975.0), _mm_mul_pd (y, _mm_add_pd (c (-630.0), y)))))));
    return _mm_div_pd (_mm_mul_pd (x, p), q);
}

// prewarp (sampleRate, f) for the first three lanes of f, written to g[0 .. 2]. The
// limits and the argument are prewarp's own float operations; lanes whose argument
// leaves the tangent's range go to std::tan as there.
void prewarpThree (float* g, __m128 f, float sampleRate) noexcept
{
    const __m128 ten = _mm_set1_ps (10.0f);
    // min (top, f) answers top < f ? top : f, as std::min (f, top): a NaN stays.
    const __m128 capped = _mm_min_ps (_mm_set1_ps (0.45f * sampleRate), f);
    const __m128 below = _mm_cmplt_ps (f, ten);
    const __m128 limited = _mm_or_ps (_mm_and_ps (below, ten), _mm_andnot_ps (below, capped));
    const __m128 arg = _mm_div_ps (_mm_mul_ps (_mm_set1_ps (dspPi), limited), _mm_set1_ps (sampleRate));

    const __m128 low = _mm_cvtpd_ps (tangentLanes (_mm_cvtps_pd (arg)));
    const __m128 high = _mm_cvtpd_ps (tangentLanes (_mm_cvtps_pd (_mm_movehl_ps (arg, arg))));
    float out[4], args[4];
    _mm_storeu_ps (out, _mm_movelh_ps (low, high));
    _mm_storeu_ps (args, arg);

    const __m128 inRange = _mm_and_ps (_mm_cmpge_ps (arg, _mm_setzero_ps()), _mm_cmple_ps (arg, _mm_set1_ps (prewarpTangentTop)));
    const int inRangeMask = _mm_movemask_ps (inRange);
    for (int j = 0; j < 3; ++j)
        g[j] = (inRangeMask & (1 << j)) != 0 ? out[j] : std::tan (args[j]);
}
#endif

// Limits written so that NaN lands on the lower end.
float limited (float v, float lo, float hi) noexcept
{
    return v > lo ? (v < hi ? v : hi) : lo;
}
} // namespace

void formantCoefficients (float* coef, float sampleRate, int v, float m, float s) noexcept
{
    v = std::clamp (v, 0, 4);
    const int w = std::min (v + 1, 4);
#if defined(__SSE2__) || defined(_M_X64)
    // The fourth lane is a spare with a harmless frequency.
    const __m128 hv = _mm_setr_ps (vowelFormantHz[v][0], vowelFormantHz[v][1], vowelFormantHz[v][2], 1000.0f);
    const __m128 hw = _mm_setr_ps (vowelFormantHz[w][0], vowelFormantHz[w][1], vowelFormantHz[w][2], 1000.0f);
    const __m128 f = _mm_mul_ps (_mm_set1_ps (s), _mm_add_ps (hv, _mm_mul_ps (_mm_sub_ps (hw, hv), _mm_set1_ps (m))));
    prewarpThree (coef, f, sampleRate);
    for (int j = 0; j < 3; ++j)
        coef[3 + j] = vowelFormantGain[v][j] + (vowelFormantGain[w][j] - vowelFormantGain[v][j]) * m;
#else
    for (int j = 0; j < 3; ++j)
    {
        const float f = s * (vowelFormantHz[v][j] + (vowelFormantHz[w][j] - vowelFormantHz[v][j]) * m);
        coef[j] = prewarp (sampleRate, f);
        coef[3 + j] = vowelFormantGain[v][j] + (vowelFormantGain[w][j] - vowelFormantGain[v][j]) * m;
    }
#endif
}

void formantTypeCoefficients (float* coef, float sampleRate, int type, float fc) noexcept
{
    if (type == VocalMorph)
    {
        const float p = limited (std::log2 (fc / 20.0f) / std::log2 (1000.0f), 0.0f, 0.999f);
        const float q = 4.0f * p;
        const int v = static_cast<int> (q);
        formantCoefficients (coef, sampleRate, v, q - static_cast<float> (v), 1.0f);
    }
    else
    {
        formantCoefficients (coef, sampleRate, type - FormantA, 0.0f, fc / 1000.0f);
    }
}
