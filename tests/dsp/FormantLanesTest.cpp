// The formant coefficients and the formant bank work their three bands as lanes of one
// vector. They must give what one band at a time gives, to the bit, over every input
// they can meet and beyond it (NaN and infinite scales, out-of-range vowels).
#include <DSP/DspPrimitives.h>
#include <DSP/FilterState.h>
#include <DSP/Formants.h>

#include <gtest/gtest.h>

#include "BitTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// One band at a time, as the formulas read.
void formantCoefficientsOneByOne (float* coef, float sampleRate, int v, float m, float s)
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

float formantBankOneByOne (float* svf, float x, const float* coef, float r)
{
    const float k = 0.25f * (1.0f - r) + 0.03f;
    float sum = 0.0f;
    for (int j = 0; j < 3; ++j)
        sum += coef[3 + j] * svfBandpass (svf + 2 * j, x, coef[j], k);
    return 1.4f * sum;
}

constexpr uint32_t noiseSeed = 2029;
} // namespace

TEST (FormantLanes, CoefficientsMatchOneBandAtATimeToTheBit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float scales[] = { 0.0f, -1.0f, 1.0e-6f, 0.01f, 0.02f, 0.35f, 1.0f, 2.7f, 9.0f, 21.6f, 97.2f, 1.0e6f, nan, inf, -inf };
    const float moves[] = { 0.0f, 0.25f, 0.5f, 0.999f, 1.0f, -0.5f, nan };
    for (float rate : { 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f })
        for (int v = -1; v <= 5; ++v)
            for (float m : moves)
                for (float s : scales)
                {
                    float lanes[6], single[6];
                    formantCoefficients (lanes, rate, v, m, s);
                    formantCoefficientsOneByOne (single, rate, v, m, s);
                    for (int j = 0; j < 6; ++j)
                        ASSERT_EQ (bitsOf (lanes[j]), bitsOf (single[j]))
                            << "rate " << rate << ", vowel " << v << ", move " << m << ", scale " << s << ", entry " << j;
                }

    // A fine sweep of the scale over the range the formant types use: fc / 1 kHz for
    // fc from 10 Hz to 0.45 of the rate.
    for (float rate : { 44100.0f, 48000.0f })
        for (float s = 0.01f; s < 0.45f * rate / 1000.0f; s *= 1.0007f)
            for (int v = 0; v < 5; ++v)
            {
                float lanes[6], single[6];
                formantCoefficients (lanes, rate, v, 0.0f, s);
                formantCoefficientsOneByOne (single, rate, v, 0.0f, s);
                for (int j = 0; j < 3; ++j)
                    ASSERT_EQ (bitsOf (lanes[j]), bitsOf (single[j])) << "rate " << rate << ", vowel " << v << ", scale " << s;
            }
}

TEST (FormantLanes, BankMatchesOneBandAtATimeToTheBit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    TestNoise noise { noiseSeed };
    FilterState state;
    state.prepare (48000.0);
    float svf[12] {};
    for (int n = 0; n < 20000; ++n)
    {
        float coef[6];
        for (int j = 0; j < 3; ++j)
        {
            coef[j] = 0.5f * (noise.next() + 1.0f) * (j == 2 ? 6.0f : 1.0f);
            coef[3 + j] = noise.next();
        }
        float x = noise.next();
        const float r = n % 7 == 0 ? 1.0f : 0.5f * (noise.next() + 1.0f);
        if (n % 1000 == 500)
            x = inf;
        if (n % 1000 == 700)
            coef[1] = nan;
        if (n % 1000 == 0) // start again from fresh states now and then, as a reset does
            for (int i = 0; i < 12; ++i)
                state.svf[i] = svf[i] = 0.25f * noise.next();

        const float a = formantBank (state, x, coef, r);
        const float b = formantBankOneByOne (svf, x, coef, r);
        ASSERT_EQ (bitsOf (a), bitsOf (b)) << "sample " << n;
        for (int i = 0; i < 12; ++i)
            ASSERT_EQ (bitsOf (state.svf[i]), bitsOf (svf[i])) << "sample " << n << ", state " << i;
        if (! std::isfinite (a)) // the kernel resets here; so do both copies
            for (int i = 0; i < 12; ++i)
                state.svf[i] = svf[i] = 0.0f;
    }
}
