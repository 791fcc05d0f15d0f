#include "DSP/FxUnit.h"
#include "DSP/DspTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
uint32_t bitsOf (float x)
{
    uint32_t u;
    std::memcpy (&u, &x, sizeof u);
    return u;
}

// The modulation types' LFO phase worked out in full at every sample.
struct PlainLfo
{
    float phase = 0.0f;

    void step (float timeMs, float sr)
    {
        if (std::isnan (timeMs))
            timeMs = 1.0f;
        const float u = std::clamp (std::log (std::max (timeMs, 1.0f)) / std::log (2000.0f), 0.0f, 1.0f);
        const float rate = 0.05f * std::exp2 (7.0f * u);
        phase += rate / sr;
        if (phase >= 1.0f)
            phase -= 1.0f;
    }
};

// Times that hold, move at every sample, jump back and forth, turn NaN and sit on
// the clamps: the unit keeps the step of the last time it saw and must never keep a
// stale one.
std::vector<float> timeSequence()
{
    std::vector<float> t;
    for (int n = 0; n < 3000; ++n)
        t.push_back (300.0f);
    for (int n = 0; n < 3000; ++n)
        t.push_back (1.0f + 1.37f * static_cast<float> (n));
    for (int n = 0; n < 2000; ++n)
        t.push_back (n % 2 == 0 ? 25.0f : 2600.0f);
    for (int n = 0; n < 500; ++n)
        t.push_back (n % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : 1.0f);
    for (int n = 0; n < 500; ++n)
        t.push_back (n < 250 ? 0.5f : 4000.0f);
    // Ends where it starts, so the next pass opens on the time the last one closed on.
    for (int n = 0; n < 100; ++n)
        t.push_back (300.0f);
    return t;
}

TEST (FxLfoStep, EveryTypesPhaseMatchesThePlainFormulaBitForBit)
{
    const FxType types[] = { FxType::Chorus, FxType::Flanger, FxType::Ensemble, FxType::Doubler };
    const std::vector<float> times = timeSequence();

    for (const auto type : types)
    {
        FxUnit unit;
        PlainLfo plain;
        // A new rate between the passes must not keep the old rate's step.
        for (const double sr : { 44100.0, 96000.0 })
        {
            unit.prepare (sr);
            plain.phase = unit.modPhase;
            unit.configure (static_cast<int32_t> (type), 0.5f, 0.5f, 300.0f);
            for (size_t n = 0; n < times.size(); ++n)
            {
                float l = 0.0f, r = 0.0f;
                unit.process (0.1f, -0.1f, times[n], l, r);
                plain.step (times[n], static_cast<float> (sr));
                ASSERT_EQ (bitsOf (unit.modPhase), bitsOf (plain.phase))
                    << "type " << static_cast<int> (type) << " rate " << sr << " sample " << n << " time " << times[n];
            }
        }
    }
}
} // namespace
