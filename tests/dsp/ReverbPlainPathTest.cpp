#include "DSP/Reverb.h"
#include "DSP/DspPrimitives.h"

#include <gtest/gtest.h>

#include "BitTestSupport.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// The reverb written the plain way: every line read and written through its own
// DelayLine, the sweep's sine and cosine taken at every sample. It takes its
// settings from a configured Reverb, so only the per-sample path is compared.
struct PlainReverb
{
    DelayLine lines[8], diffusers[8], preDelay;
    float dampState[8] {};
    float modPhase = 0.0f;

    void prepare (const Reverb& r)
    {
        for (int i = 0; i < 8; ++i)
        {
            lines[i].setSize (r.lines[i].mask - 3);
            diffusers[i].setSize (r.diffusers[i].mask - 3);
        }
        preDelay.setSize (r.preDelay.mask - 3);
        reset();
    }

    void reset()
    {
        for (int i = 0; i < 8; ++i)
        {
            lines[i].clear();
            diffusers[i].clear();
            dampState[i] = 0.0f;
        }
        preDelay.clear();
        modPhase = 0.0f;
    }

    void process (const Reverb& r, float inL, float inR, float& outL, float& outR)
    {
        const float sr = r.sampleRate;
        const float mid = preDelay.read (r.preDelaySamples);
        preDelay.write ((inL + inR) * 0.5f);
        const float side = (inL - inR) * 0.25f;

        const float c = r.diffusion;
        auto diffuse = [&] (int j, float x)
        {
            const float d = diffusers[j].read (r.diffuserLength[j]);
            const float w = x + c * d;
            diffusers[j].write (w);
            return d - c * w;
        };
        float aL = mid + side;
        for (int j = 0; j < 4; ++j)
            aL = diffuse (j, aL);
        float aR = mid - side;
        for (int j = 4; j < 8; ++j)
            aR = diffuse (j, aR);

        modPhase += 0.7f / sr;
        if (modPhase >= 1.0f)
            modPhase -= 1.0f;
        const float th = dspTwoPi * modPhase;

        float v[8];
        for (int i = 0; i < 8; ++i)
        {
            float d = r.lineLength[i];
            if (i == 0)
                d += 0.0006f * sr * std::sin (th);
            else if (i == 5)
                d += 0.0005f * sr * std::cos (1.3f * th);
            v[i] = onePoleSmooth (dampState[i], lines[i].read (d), r.dampCoef) * r.lineGain[i];
        }

        outL = 0.4f * (v[0] + v[2] + v[4] + v[6]);
        outR = 0.4f * (v[1] + v[3] + v[5] + v[7]);

        for (int span = 1; span < 8; span *= 2)
            for (int block = 0; block < 8; block += 2 * span)
                for (int j = block; j < block + span; ++j)
                {
                    const float a = v[j];
                    const float b = v[j + span];
                    v[j] = a + b;
                    v[j + span] = a - b;
                }

        for (int i = 0; i < 8; ++i)
            lines[i].write (((i & 1) == 0 ? 0.5f * aL : 0.5f * aR) + v[i] * 0.35355338f);
    }
};

struct PlainCase
{
    double sampleRate;
    int firstRow;
    int secondRow; // taken halfway through without a reset, so the lengths move under a tail
};

// The reverb's batched sweep, shared write positions and two-register line network
// give the plain path's samples bit for bit, through settings that change every
// block, a change of row under a running tail, and a reset.
TEST (ReverbPlainPath, EverySampleMatchesBitForBit)
{
    const PlainCase cases[] = {
        { 44100.0, 6, 6 }, { 48000.0, 0, 6 }, { 96000.0, 3, 1 }, { 22050.0, 2, 5 }, { 192000.0, 4, 0 },
    };

    for (const auto& pc : cases)
    {
        auto reverb = std::make_unique<Reverb>();
        auto plain = std::make_unique<PlainReverb>();
        reverb->prepare (pc.sampleRate);
        plain->prepare (*reverb);

        uint32_t seed = 7u;
        const int blocks = 700;
        int mismatches = 0;
        for (int block = 0; block < blocks && mismatches == 0; ++block)
        {
            if (block == blocks - 100)
            {
                reverb->reset();
                plain->reset();
            }
            const int row = block < blocks / 2 ? pc.firstRow : pc.secondRow;
            const float feedback = static_cast<float> (block % 11) / 10.0f;
            const float tone = static_cast<float> ((block * 3) % 7) / 6.0f;
            const float timeMs = 1.0f + static_cast<float> ((block * 13) % 41) * 97.5f;
            reverb->configure (reverbPresets[row], feedback, tone, timeMs);

            // Noise, a burst of silence and a lone impulse, so tails ring on their own too.
            for (int n = 0; n < 200; ++n)
            {
                seed = seed * 1664525u + 1013904223u;
                float l = static_cast<float> (seed >> 8) / 8388608.0f - 1.0f;
                seed = seed * 1664525u + 1013904223u;
                float r = static_cast<float> (seed >> 8) / 8388608.0f - 1.0f;
                if (block % 5 == 4)
                    l = r = (n == 0 ? 1.0f : 0.0f);

                float fastL = 0.0f, fastR = 0.0f, plainL = 0.0f, plainR = 0.0f;
                reverb->process (l, r, fastL, fastR);
                plain->process (*reverb, l, r, plainL, plainR);
                if (bitsOf (fastL) != bitsOf (plainL) || bitsOf (fastR) != bitsOf (plainR))
                {
                    ADD_FAILURE() << "rate " << pc.sampleRate << " block " << block << " sample " << n
                                  << ": " << fastL << " " << fastR << " against " << plainL << " " << plainR;
                    ++mismatches;
                    break;
                }
            }
        }
    }
}
} // namespace
