#include "DSP/FxUnit.h"
#include "DSP/DspPrimitives.h"
#include "DSP/DspTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
uint32_t bitsOf (float x)
{
    uint32_t u;
    std::memcpy (&u, &x, sizeof u);
    return u;
}

void advance (float& phase, float increment)
{
    phase += increment;
    if (phase >= 1.0f)
        phase -= 1.0f;
}

// The tape delay written the plain way, the wobble's sines taken at every sample.
// Settings come from the unit; its lines and phases are the model's own.
struct PlainTape
{
    DelayLine left, right;
    float low[2] {};
    float wow = 0.0f, flutter = 0.0f;

    void prepare (double sr)
    {
        left.setSize (8 + static_cast<int> (4.2 * sr));
        right.setSize (8 + static_cast<int> (4.2 * sr));
        clear();
        wow = flutter = 0.0f;
    }

    void clear()
    {
        left.clear();
        right.clear();
        low[0] = low[1] = 0.0f;
    }

    void process (const FxUnit& u, float inL, float inR, float timeMs, float& outL, float& outR)
    {
        if (std::isnan (timeMs))
            timeMs = 1.0f;
        const float sr = u.sampleRate;
        const float d = std::max (timeMs * 0.001f * sr, 1.0f);
        advance (wow, 0.55f / sr);
        advance (flutter, 6.3f / sr);
        const float t = d * (1.0f + 0.0035f * std::sin (dspTwoPi * wow)) + 0.0002f * sr * std::sin (dspTwoPi * flutter);
        const float rL = left.read (t);
        const float rR = right.read (1.003f * t);
        left.write (softClip (inL + 1.02f * u.feedback * onePoleSmooth (low[0], rL, u.toneCoef)));
        right.write (softClip (inR + 1.02f * u.feedback * onePoleSmooth (low[1], rR, u.toneCoef)));
        outL = rL;
        outR = rR;
    }
};

// The tape delay's wobble, worked out a batch ahead, gives the plain path's samples
// bit for bit: under a moving and a NaN time, across stretches of another type (the
// phases wait, the lines clear) and after a new rate.
TEST (FxTapePlainPath, EverySampleMatchesBitForBit)
{
    auto unit = std::make_unique<FxUnit>();
    auto plain = std::make_unique<PlainTape>();
    const int32_t tape = static_cast<int32_t> (FxType::TapeDelay);
    uint32_t seed = 3u;

    for (const double sr : { 44100.0, 96000.0 })
    {
        unit->prepare (sr);
        plain->prepare (sr);
        for (int block = 0; block < 300; ++block)
        {
            // Every seventh block another type: the unit clears on the way in and out.
            const bool other = block % 7 == 3;
            const int32_t type = other ? static_cast<int32_t> (FxType::StereoDelay) : tape;
            if (type != unit->lastType)
                plain->clear();
            const float feedback = static_cast<float> (block % 9) / 8.0f;
            unit->configure (type, feedback, static_cast<float> (block % 5) / 4.0f, 300.0f);

            for (int n = 0; n < 100; ++n)
            {
                seed = seed * 1664525u + 1013904223u;
                const float l = static_cast<float> (seed >> 8) / 8388608.0f - 1.0f;
                seed = seed * 1664525u + 1013904223u;
                const float r = static_cast<float> (seed >> 8) / 8388608.0f - 1.0f;
                float timeMs = 40.0f + static_cast<float> ((block * 100 + n) % 3000);
                if (block % 11 == 5 && n % 4 == 0)
                    timeMs = std::numeric_limits<float>::quiet_NaN();

                float fastL = 0.0f, fastR = 0.0f;
                unit->process (l, r, timeMs, fastL, fastR);
                if (other)
                    continue;
                float plainL = 0.0f, plainR = 0.0f;
                plain->process (*unit, l, r, timeMs, plainL, plainR);
                ASSERT_EQ (bitsOf (fastL), bitsOf (plainL)) << "rate " << sr << " block " << block << " sample " << n;
                ASSERT_EQ (bitsOf (fastR), bitsOf (plainR)) << "rate " << sr << " block " << block << " sample " << n;
            }
        }
    }
}
} // namespace
