#include "Reverb.h"

#include "DspPrimitives.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

void Reverb::prepare (double newSampleRate)
{
    sampleRate = static_cast<float> (newSampleRate);

    // A quarter second per line holds the longest row (2.2 x 73.7 ms) with room to spare.
    const auto lineSize = 64 + static_cast<int> (newSampleRate / 4.0);
    for (auto& line : lines)
        line.setSize (lineSize);

    const auto diffuserSize = 8 + static_cast<int> (0.02 * newSampleRate);
    for (auto& d : diffusers)
        d.setSize (diffuserSize);

    preDelay.setSize (8 + static_cast<int> (newSampleRate / 4.0));

    splitTaps();
    reset();
}

void Reverb::splitTaps() noexcept
{
    for (int i = 0; i < 8; ++i)
    {
        lineTap[i] = lines[i].tapAt (lineLength[i]);
        diffuserTap[i] = diffusers[i].tapAt (diffuserLength[i]);
    }
    preDelayTap = preDelay.tapAt (preDelaySamples);
    splitSweep();
}

void Reverb::splitSweep() noexcept
{
    for (int k = sweepIndex; k < sweepBatch; ++k)
    {
        sweepTap[0][k] = lines[0].tapAt (lineLength[0] + sweepOffset[0][k]);
        sweepTap[1][k] = lines[5].tapAt (lineLength[5] + sweepOffset[1][k]);
    }
}

void Reverb::reset() noexcept
{
    for (auto& line : lines)
        line.clear();
    for (auto& d : diffusers)
        d.clear();
    preDelay.clear();
    std::fill (std::begin (dampState), std::end (dampState), 0.0f);
    linePos = 0;
    diffuserPos = 0;
    modPhase = 0.0f;
    sweepIndex = sweepBatch;
}

void Reverb::computeSweepAhead() noexcept
{
    const float sr = sampleRate;
    for (int k = 0; k < sweepBatch; ++k)
    {
        modPhase += 0.7f / sr;
        if (modPhase >= 1.0f)
            modPhase -= 1.0f;
        const float th = dspTwoPi * modPhase;
        sweepOffset[0][k] = 0.0006f * sr * std::sin (th);
        sweepOffset[1][k] = 0.0005f * sr * std::cos (1.3f * th);
    }
    sweepIndex = 0;
    splitSweep();
}

void Reverb::configure (const ReverbPreset& row, float feedback, float tone, float timeMs) noexcept
{
    const float sr = sampleRate;
    const float decay = std::max (0.05f, (1.75f * feedback + 0.25f) * row.decaySeconds);

    for (int i = 0; i < 8; ++i)
    {
        float length = row.size * reverbLineMs[i] * 0.001f * sr;
        // Keep room below the line's end for the modulated reads.
        if (length < 8.0f)
            length = 8.0f;
        else
            length = std::min (length, static_cast<float> (lines[i].mask - 18));

        lineLength[i] = length;
        // Same 60 dB time through every line whatever its length.
        lineGain[i] = std::pow (10.0f, -3.0f * length / (decay * sr));
    }

    const float dampHz = std::min (1500.0f * std::exp2 (3.7f * tone), 0.45f * sr);
    dampCoef = 1.0f - std::exp (-dspTwoPi * dampHz / sr);

    float pre = 0.1f * timeMs * 0.001f * sr;
    if (! (pre >= 1.0f)) // also catches NaN
        pre = 1.0f;
    preDelaySamples = std::min (pre, static_cast<float> (preDelay.mask - 2));

    diffusion = row.diffusion;

    const float diffuserScale = 0.5f + 0.5f * std::min (row.size, 1.5f);
    for (int j = 0; j < 8; ++j)
        diffuserLength[j] = diffuserScale * reverbDiffuserMs[j] * 0.001f * sr;

    splitTaps();
}

namespace
{
// Samples ahead of the line positions at which the lines are prefetched.
constexpr int32_t prefetchAhead = 64;

// DelayLine::read (Tap) on a line whose write position is pos.
inline float readAt (const float* line, int32_t mask, int32_t pos, DelayLine::Tap t) noexcept
{
    const float a = line[(pos - t.whole) & mask];
    const float b = line[(pos - t.whole - 1) & mask];
    return a + (b - a) * t.fraction;
}
} // namespace

void Reverb::process (float inL, float inR, float& outL, float& outR) noexcept
{
    const float mid = preDelay.read (preDelayTap);
    preDelay.write ((inL + inR) * 0.5f);

    // The side part skips the pre-delay so the stereo image arrives with the onset.
    const float side = (inL - inR) * 0.25f;

    // Both chains at once, stage by stage: diffuser j is on the left, j + 4 on the right.
    const float c = diffusion;
    const int32_t dMask = diffusers[0].mask;
    const int32_t dPos = diffuserPos;
    float aL = mid + side;
    float aR = mid - side;
    for (int j = 0; j < 4; ++j)
    {
        float* left = diffusers[j].buffer.data();
        float* right = diffusers[j + 4].buffer.data();
        const float dL = readAt (left, dMask, dPos, diffuserTap[j]);
        const float dR = readAt (right, dMask, dPos, diffuserTap[j + 4]);
        const float wL = aL + c * dL;
        const float wR = aR + c * dR;
        left[dPos] = wL;
        right[dPos] = wR;
        aL = dL - c * wL;
        aR = dR - c * wR;
    }
    diffuserPos = (dPos + 1) & dMask;

    if (sweepIndex == sweepBatch)
        computeSweepAhead();
    // The unswept lines read lineLength + 0, which is lineLength itself: their fixed
    // taps. Lines 0 and 5 take the batch's.
    DelayLine::Tap tap[8];
    std::copy (std::begin (lineTap), std::end (lineTap), tap);
    tap[0] = sweepTap[0][sweepIndex];
    tap[5] = sweepTap[1][sweepIndex];
    ++sweepIndex;

    const int32_t mask = lines[0].mask;
    const int32_t pos = linePos;
    float* data[8];
    float a[8], b[8];
    for (int i = 0; i < 8; ++i)
    {
        data[i] = lines[i].buffer.data();
        a[i] = data[i][(pos - tap[i].whole) & mask];
        b[i] = data[i][(pos - tap[i].whole - 1) & mask];
#if defined(__SSE2__) || defined(_M_X64)
        // Eight lines of 64 KB and more do not stay in the first-level cache next to the
        // rest of the engine: ask early for what this line's read and write reach a few
        // cache lines from now. A hint only; no sample depends on it.
        _mm_prefetch (reinterpret_cast<const char*> (data[i] + ((pos + prefetchAhead - tap[i].whole) & mask)), _MM_HINT_T0);
        _mm_prefetch (reinterpret_cast<const char*> (data[i] + ((pos + prefetchAhead) & mask)), _MM_HINT_T0);
#endif
    }

    alignas (16) float w[8];
#if defined(__SSE2__) || defined(_M_X64)
    // Eight lanes in two registers, each lane the scalar code's operations in its order.
    const __m128 a0 = _mm_setr_ps (a[0], a[1], a[2], a[3]);
    const __m128 a1 = _mm_setr_ps (a[4], a[5], a[6], a[7]);
    const __m128 b0 = _mm_setr_ps (b[0], b[1], b[2], b[3]);
    const __m128 b1 = _mm_setr_ps (b[4], b[5], b[6], b[7]);
    const __m128 f0 = _mm_setr_ps (tap[0].fraction, tap[1].fraction, tap[2].fraction, tap[3].fraction);
    const __m128 f1 = _mm_setr_ps (tap[4].fraction, tap[5].fraction, tap[6].fraction, tap[7].fraction);
    const __m128 r0 = _mm_add_ps (a0, _mm_mul_ps (_mm_sub_ps (b0, a0), f0));
    const __m128 r1 = _mm_add_ps (a1, _mm_mul_ps (_mm_sub_ps (b1, a1), f1));

    const __m128 k = _mm_set1_ps (dampCoef);
    __m128 s0 = _mm_loadu_ps (dampState);
    __m128 s1 = _mm_loadu_ps (dampState + 4);
    s0 = _mm_add_ps (s0, _mm_mul_ps (_mm_sub_ps (r0, s0), k));
    s1 = _mm_add_ps (s1, _mm_mul_ps (_mm_sub_ps (r1, s1), k));
    _mm_storeu_ps (dampState, s0);
    _mm_storeu_ps (dampState + 4, s1);
    const __m128 v0 = _mm_mul_ps (s0, _mm_loadu_ps (lineGain));
    const __m128 v1 = _mm_mul_ps (s1, _mm_loadu_ps (lineGain + 4));

    // ((v0 + v2) + v4) + v6 in lane 0, the odd lines in lane 1.
    __m128 sum = _mm_add_ps (v0, _mm_movehl_ps (v0, v0));
    sum = _mm_add_ps (sum, v1);
    sum = _mm_add_ps (sum, _mm_movehl_ps (v1, v1));
    sum = _mm_mul_ps (_mm_set1_ps (0.4f), sum);
    outL = _mm_cvtss_f32 (sum);
    outR = _mm_cvtss_f32 (_mm_shuffle_ps (sum, sum, _MM_SHUFFLE (1, 1, 1, 1)));

    // The Hadamard's three passes as sums and differences of gathered pairs: after
    // each pass the lanes are reordered so the next pass's pairs line up.
    const __m128 e1 = _mm_shuffle_ps (v0, v1, _MM_SHUFFLE (2, 0, 2, 0)); // v0 v2 v4 v6
    const __m128 o1 = _mm_shuffle_ps (v0, v1, _MM_SHUFFLE (3, 1, 3, 1)); // v1 v3 v5 v7
    const __m128 p1 = _mm_add_ps (e1, o1);                               // 0 2 4 6
    const __m128 m1 = _mm_sub_ps (e1, o1);                               // 1 3 5 7
    const __m128 e2 = _mm_shuffle_ps (p1, m1, _MM_SHUFFLE (2, 0, 2, 0)); // 0 4 1 5
    const __m128 o2 = _mm_shuffle_ps (p1, m1, _MM_SHUFFLE (3, 1, 3, 1)); // 2 6 3 7
    const __m128 p2 = _mm_add_ps (e2, o2);                               // 0 4 1 5
    const __m128 m2 = _mm_sub_ps (e2, o2);                               // 2 6 3 7
    const __m128 e3 = _mm_shuffle_ps (p2, m2, _MM_SHUFFLE (2, 0, 2, 0)); // 0 1 2 3
    const __m128 o3 = _mm_shuffle_ps (p2, m2, _MM_SHUFFLE (3, 1, 3, 1)); // 4 5 6 7
    const __m128 h0 = _mm_add_ps (e3, o3);
    const __m128 h1 = _mm_sub_ps (e3, o3);

    const __m128 scale = _mm_set1_ps (0.35355338f);
    const __m128 feed = _mm_setr_ps (0.5f * aL, 0.5f * aR, 0.5f * aL, 0.5f * aR);
    _mm_store_ps (w, _mm_add_ps (feed, _mm_mul_ps (h0, scale)));
    _mm_store_ps (w + 4, _mm_add_ps (feed, _mm_mul_ps (h1, scale)));
#else
    float v[8];
    for (int i = 0; i < 8; ++i)
    {
        const float r = a[i] + (b[i] - a[i]) * tap[i].fraction;
        v[i] = onePoleSmooth (dampState[i], r, dampCoef) * lineGain[i];
    }

    outL = 0.4f * (v[0] + v[2] + v[4] + v[6]);
    outR = 0.4f * (v[1] + v[3] + v[5] + v[7]);

    // Walsh-Hadamard in natural order; the 1/sqrt(8) keeps the mix orthogonal.
    for (int span = 1; span < 8; span *= 2)
        for (int block = 0; block < 8; block += 2 * span)
            for (int j = block; j < block + span; ++j)
            {
                const float x = v[j];
                const float y = v[j + span];
                v[j] = x + y;
                v[j + span] = x - y;
            }

    for (int i = 0; i < 8; ++i)
        w[i] = ((i & 1) == 0 ? 0.5f * aL : 0.5f * aR) + v[i] * 0.35355338f;
#endif

    for (int i = 0; i < 8; ++i)
        data[i][pos] = w[i];
    linePos = (pos + 1) & mask;
}
