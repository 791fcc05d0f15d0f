#pragma once

#include "DspPrimitives.h"
#include "FilterState.h"

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

// Three formants per vowel, index 0 to 4 = A, E, I, O, U.
inline constexpr float vowelFormantHz[5][3] = {
    { 800.0f, 1150.0f, 2900.0f },
    { 400.0f, 1700.0f, 2600.0f },
    { 270.0f, 2140.0f, 2950.0f },
    { 450.0f, 800.0f, 2830.0f },
    { 325.0f, 700.0f, 2530.0f },
};

inline constexpr float vowelFormantGain[5][3] = {
    { 1.0f, 0.5f, 0.2f },
    { 1.0f, 0.35f, 0.2f },
    { 1.0f, 0.25f, 0.2f },
    { 1.0f, 0.35f, 0.1f },
    { 1.0f, 0.25f, 0.1f },
};

// Three parallel formant bandpasses on svf stages 0 to 2: vowel v (0 to 4) moved by
// m (0 to 1) towards vowel v + 1, every formant frequency scaled by s. Split in two so
// that a steady cutoff costs no tangent: formantCoefficients writes the g of each
// formant to coef[0 .. 2] and its weight to coef[3 .. 5], formantBank runs the bank.
void formantCoefficients (float* coef, float sampleRate, int v, float m, float s) noexcept;

// The coefficients of a formant type (FormantA .. FormantU, VocalMorph) at the limited
// cutoff fc: the vowels scale with fc / 1 kHz, the morph moves through them over fc.
void formantTypeCoefficients (float* coef, float sampleRate, int type, float fc) noexcept;

// The three bands as three lanes: per lane svfBandpass's operations in its order, the
// weighted sum taken band by band as before.
inline float formantBank (FilterState& state, float x, const float* coef, float r) noexcept
{
    const float k = 0.25f * (1.0f - r) + 0.03f;
#if defined(__SSE2__) || defined(_M_X64)
    float* st = state.svf;
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 two = _mm_set1_ps (2.0f);
    const __m128 kv = _mm_set1_ps (k);
    const __m128 g = _mm_setr_ps (coef[0], coef[1], coef[2], 0.0f);
    const __m128 a1 = _mm_div_ps (one, _mm_add_ps (one, _mm_mul_ps (g, _mm_add_ps (g, kv))));
    const __m128 a2 = _mm_mul_ps (g, a1);
    const __m128 a3 = _mm_mul_ps (g, a2);
    // Stages 0 .. 2 as (ic1, ic2) pairs: gathered into an ic1 and an ic2 vector.
    const __m128 lo = _mm_loadu_ps (st);
    const __m128 hi = _mm_setr_ps (st[4], st[5], 0.0f, 0.0f);
    const __m128 ic1 = _mm_shuffle_ps (lo, hi, _MM_SHUFFLE (2, 0, 2, 0));
    const __m128 ic2 = _mm_shuffle_ps (lo, hi, _MM_SHUFFLE (3, 1, 3, 1));
    const __m128 u = _mm_sub_ps (_mm_set1_ps (x), ic2);
    const __m128 band = _mm_add_ps (_mm_mul_ps (a1, ic1), _mm_mul_ps (a2, u));
    const __m128 low = _mm_add_ps (_mm_add_ps (ic2, _mm_mul_ps (a2, ic1)), _mm_mul_ps (a3, u));
    const __m128 next1 = _mm_sub_ps (_mm_mul_ps (two, band), ic1);
    const __m128 next2 = _mm_sub_ps (_mm_mul_ps (two, low), ic2);
    _mm_storeu_ps (st, _mm_unpacklo_ps (next1, next2));
    float rest[4];
    _mm_storeu_ps (rest, _mm_unpackhi_ps (next1, next2));
    st[4] = rest[0];
    st[5] = rest[1];
    float weighted[4];
    _mm_storeu_ps (weighted, _mm_mul_ps (_mm_setr_ps (coef[3], coef[4], coef[5], 0.0f), _mm_mul_ps (kv, band)));
    float sum = 0.0f;
    for (int j = 0; j < 3; ++j)
        sum += weighted[j];
#else
    float sum = 0.0f;
    for (int j = 0; j < 3; ++j)
        sum += coef[3 + j] * svfBandpass (state.svf + 2 * j, x, coef[j], k);
#endif
    return 1.4f * sum;
}
