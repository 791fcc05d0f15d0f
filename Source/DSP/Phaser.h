#pragma once

#include "FilterState.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

// One sample through n first-order allpass stages (4, 8 or 12) spread about g by
// row t of phaserSpread, with the last output fed back by 0.92 r. Updates
// allpass[0 .. n - 1], phaserFeedback and phaserG.
float phaserTick (FilterState& state, float x, float g, float r, int n, int t) noexcept;

// Largest cutoff step in one sample (1/8 octave) that the stages follow as they
// are. An LFO at 40 Hz sweeping 5 octaves moves the cutoff by 0.03 octave a sample;
// only audio-rate FM and stepped modulation go beyond.
inline constexpr float phaserMaxStepRatio = 1.0905077f;

// The first half of phaserTick: follows a cutoff jump (scales the stage states) and
// makes phaserFactor current for g, row t and n stages. Updates phaserG.
void phaserPrepareStages (FilterState& state, float g, int n, int t) noexcept;

// The second half, the plain way: the input with its feedback through the n stages,
// whose factors phaserPrepareStages has made current. Updates allpass and phaserFeedback.
inline float phaserChainPlain (FilterState& state, float x, float r, int n) noexcept
{
    float u = x + 0.92f * r * state.phaserFeedback;
    for (int i = 0; i < n; ++i)
    {
        const float a = state.phaserFactor[i];
        const float s = state.allpass[i];
        const float v = (u - s) * a;
        const float l = s + v;
        state.allpass[i] = l + v;
        u = 2.0f * l - u;
    }
    state.phaserFeedback = u;
    return (u + x) / 2.0f;
}

// The same, with each stage's output 2 l - u formed as (2 s + d 2a) - u, one step
// shorter along the chain through u. 2 s and 2 a are exact, so 2 s + d 2a is 2 (s + d a)
// = 2 l rounded once, the same number, as long as the values stay in the normal range
// (subnormal, flushed to zero or overflowing values can differ). Every stage checks
// that it is the same bits as 2 l; where any is not, the sample runs again from its
// saved states the plain way. The result is always phaserChainPlain's.
inline float phaserChain (FilterState& state, float x, float r, int n) noexcept
{
    float saved[12];
    std::memcpy (saved, state.allpass, sizeof saved);
    float u = x + 0.92f * r * state.phaserFeedback;
    bool same = true;
    for (int i = 0; i < n; ++i)
    {
        const float a = state.phaserFactor[i];
        const float s = state.allpass[i];
        const float d = u - s;
        const float v = d * a;
        const float l = s + v;
        state.allpass[i] = l + v;
        const float twiceL = (s + s) + d * (a + a);
        same = same & FilterState::sameBits (twiceL, 2.0f * l);
        u = twiceL - u;
    }
    if (! same)
    {
        std::memcpy (state.allpass, saved, sizeof saved);
        return phaserChainPlain (state, x, r, n);
    }
    state.phaserFeedback = u;
    return (u + x) / 2.0f;
}

namespace phaserDetail
{
// The two chains as two lanes. Each stage's output 2 l - u is latency bound along u;
// it is formed here as (2 s + d 2a) - u, which skips one step of that chain: 2 s and
// 2 a are exact, so 2 s + d 2a is 2 (s + d a) = 2 l rounded once, the same number,
// except where a value leaves the normal range (subnormal, flushed to zero, overflow).
// Every stage checks that it is the same bits as 2 l; if any stage of the sample is not,
// the sample runs again from its saved states the plain way, so the result is that of
// phaserChain on each state, always.
template <int n>
inline void chainPair (FilterState& a, FilterState& b, float& xa, float& xb, float ra, float rb) noexcept
{
    const float ua = xa + 0.92f * ra * a.phaserFeedback;
    const float ub = xb + 0.92f * rb * b.phaserFeedback;
#if defined(__SSE2__) || defined(_M_X64)
    float savedA[n], savedB[n];
    for (int i = 0; i < n; ++i)
    {
        savedA[i] = a.allpass[i];
        savedB[i] = b.allpass[i];
    }
    __m128 u = _mm_unpacklo_ps (_mm_set_ss (ua), _mm_set_ss (ub));
    const __m128 two = _mm_set1_ps (2.0f);
    __m128i same = _mm_set1_epi32 (-1);
    for (int i = 0; i < n; ++i)
    {
        const __m128 f = _mm_unpacklo_ps (_mm_load_ss (a.phaserFactor + i), _mm_load_ss (b.phaserFactor + i));
        const __m128 s = _mm_unpacklo_ps (_mm_load_ss (a.allpass + i), _mm_load_ss (b.allpass + i));
        const __m128 d = _mm_sub_ps (u, s);
        const __m128 v = _mm_mul_ps (d, f);
        const __m128 l = _mm_add_ps (s, v);
        const __m128 next = _mm_add_ps (l, v);
        _mm_store_ss (a.allpass + i, next);
        _mm_store_ss (b.allpass + i, _mm_shuffle_ps (next, next, _MM_SHUFFLE (1, 1, 1, 1)));
        const __m128 twiceL = _mm_add_ps (_mm_add_ps (s, s), _mm_mul_ps (d, _mm_add_ps (f, f)));
        same = _mm_and_si128 (same, _mm_cmpeq_epi32 (_mm_castps_si128 (twiceL), _mm_castps_si128 (_mm_mul_ps (two, l))));
        u = _mm_sub_ps (twiceL, u);
    }
    if ((_mm_movemask_ps (_mm_castsi128_ps (same)) & 3) != 3)
    {
        for (int i = 0; i < n; ++i)
        {
            a.allpass[i] = savedA[i];
            b.allpass[i] = savedB[i];
        }
        xa = phaserChainPlain (a, xa, ra, n);
        xb = phaserChainPlain (b, xb, rb, n);
        return;
    }
    const float outA = _mm_cvtss_f32 (u);
    const float outB = _mm_cvtss_f32 (_mm_shuffle_ps (u, u, _MM_SHUFFLE (1, 1, 1, 1)));
#else
    float outA = ua, outB = ub;
    for (int i = 0; i < n; ++i)
    {
        const float fa = a.phaserFactor[i], fb = b.phaserFactor[i];
        const float sa = a.allpass[i], sb = b.allpass[i];
        const float va = (outA - sa) * fa, vb = (outB - sb) * fb;
        const float la = sa + va, lb = sb + vb;
        a.allpass[i] = la + va;
        b.allpass[i] = lb + vb;
        outA = 2.0f * la - outA;
        outB = 2.0f * lb - outB;
    }
#endif
    a.phaserFeedback = outA;
    b.phaserFeedback = outB;
    xa = (outA + xa) / 2.0f;
    xb = (outB + xb) / 2.0f;
}
} // namespace phaserDetail

// phaserChain on two states at once (n is 4, 8 or 12): xa and xb in, their outputs out.
inline void phaserChainPair (FilterState& a, FilterState& b, float& xa, float& xb, float ra, float rb, int n) noexcept
{
    if (n == 4)
        phaserDetail::chainPair<4> (a, b, xa, xb, ra, rb);
    else if (n == 8)
        phaserDetail::chainPair<8> (a, b, xa, xb, ra, rb);
    else
        phaserDetail::chainPair<12> (a, b, xa, xb, ra, rb);
}
