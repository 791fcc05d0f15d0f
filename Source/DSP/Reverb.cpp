#include "Reverb.h"

#include "DspPrimitives.h"

#include <algorithm>
#include <cmath>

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
}

void Reverb::reset() noexcept
{
    for (auto& line : lines)
        line.clear();
    for (auto& d : diffusers)
        d.clear();
    preDelay.clear();
    std::fill (std::begin (dampState), std::end (dampState), 0.0f);
    modPhase = 0.0f;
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

void Reverb::process (float inL, float inR, float& outL, float& outR) noexcept
{
    const float sr = sampleRate;

    const float mid = preDelay.read (preDelayTap);
    preDelay.write ((inL + inR) * 0.5f);

    // The side part skips the pre-delay so the stereo image arrives with the onset.
    const float side = (inL - inR) * 0.25f;

    const float c = diffusion;
    auto diffuse = [this, c] (int j, float x) noexcept
    {
        const float d = diffusers[j].read (diffuserTap[j]);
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
        // The unswept lines read lineLength + 0, which is lineLength itself.
        float r;
        if (i == 0)
            r = lines[i].read (lineLength[i] + 0.0006f * sr * std::sin (th));
        else if (i == 5)
            r = lines[i].read (lineLength[i] + 0.0005f * sr * std::cos (1.3f * th));
        else
            r = lines[i].read (lineTap[i]);
        v[i] = onePoleSmooth (dampState[i], r, dampCoef) * lineGain[i];
    }

    outL = 0.4f * (v[0] + v[2] + v[4] + v[6]);
    outR = 0.4f * (v[1] + v[3] + v[5] + v[7]);

    // Walsh-Hadamard in natural order; the 1/sqrt(8) keeps the mix orthogonal.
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
    {
        const float mixed = v[i] * 0.35355338f;
        lines[i].write (((i & 1) == 0 ? 0.5f * aL : 0.5f * aR) + mixed);
    }
}
