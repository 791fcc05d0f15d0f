#include "DSP/Reverb.h"
#include "DSP/FxUnit.h"
#include "DSP/DspTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Two cascaded Butterworth lowpass biquads: keeps the measurement below 1 kHz,
// where the damping at tone 1 takes well under 0.01 dB a pass.
struct Lowpass
{
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z[2][2] {};

    Lowpass (double fc, double sr)
    {
        const double w = 2.0 * 3.141592653589793 * fc / sr;
        const double alpha = std::sin (w) / (2.0 * 0.7071067811865476);
        const double a0 = 1.0 + alpha;
        b0 = (1.0 - std::cos (w)) / 2.0 / a0;
        b1 = (1.0 - std::cos (w)) / a0;
        b2 = b0;
        a1 = -2.0 * std::cos (w) / a0;
        a2 = (1.0 - alpha) / a0;
    }

    double process (double x)
    {
        for (auto& s : z)
        {
            const double y = b0 * x + s[0];
            s[0] = b1 * x - a1 * y + s[1];
            s[1] = b2 * x - a2 * y;
            x = y;
        }
        return x;
    }
};

// The 60 dB time of an impulse response: Schroeder's backward integral of the
// band-limited energy, with a line fitted between -5 and -35 dB.
double measureDecaySeconds (const std::vector<float>& left, const std::vector<float>& right, double sr)
{
    Lowpass lpL (800.0, sr), lpR (800.0, sr);
    std::vector<double> energy (left.size());
    for (size_t n = 0; n < left.size(); ++n)
    {
        const double l = lpL.process (left[n]);
        const double r = lpR.process (right[n]);
        energy[n] = l * l + r * r;
    }

    std::vector<double> tail (energy.size() + 1, 0.0);
    for (size_t n = energy.size(); n-- > 0;)
        tail[n] = tail[n + 1] + energy[n];

    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (size_t n = 0; n < energy.size(); ++n)
    {
        const double db = 10.0 * std::log10 (tail[n] / tail[0]);
        if (db > -5.0 || db < -35.0)
            continue;
        const double t = static_cast<double> (n) / sr;
        sx += t; sy += db; sxx += t * t; sxy += t * db;
        ++count;
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    return -60.0 / slope;
}

struct DecayCase
{
    int row;
    float feedback;
    double expectedSeconds;
    double tolerance; // fraction of the expected time
};

TEST (ReverbDecay, EachRowFallsBySixtyDecibelsInItsTime)
{
    // T = (1.75 fb + 0.25) x the row's decay; at fb 3/7 that is the row's decay itself.
    const float middle = 3.0f / 7.0f;
    // Ambience at feedback 0 lasts only about seven trips through its lines, so the
    // fit sees the steps of the first trips: it gets twice the room.
    const DecayCase cases[] = {
        { 0, middle, 0.5, 0.03 }, { 1, middle, 0.9, 0.03 }, { 2, middle, 1.5, 0.03 },
        { 3, middle, 2.5, 0.03 }, { 4, middle, 3.0, 0.03 }, { 5, middle, 5.0, 0.03 },
        { 6, middle, 9.0, 0.03 },
        { 0, 0.0f, 0.125, 0.06 }, { 0, 1.0f, 1.0, 0.03 }, { 2, 0.0f, 0.375, 0.03 }, { 3, 1.0f, 5.0, 0.03 },
    };

    const double sr = 44100.0;
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (testing::Message() << "row " << tc.row << ", feedback " << tc.feedback);
        Reverb reverb;
        reverb.prepare (sr);
        reverb.configure (reverbPresets[tc.row], tc.feedback, 1.0f, 1.0f);

        const auto length = static_cast<size_t> ((tc.expectedSeconds + 0.3) * sr);
        std::vector<float> left (length), right (length);
        for (size_t n = 0; n < length; ++n)
            reverb.process (n == 0 ? 1.0f : 0.0f, n == 0 ? 1.0f : 0.0f, left[n], right[n]);

        // Every pass through a line loses the same dB per second and the Hadamard mix
        // is orthogonal, so the energy falls exponentially at the design rate. What is
        // left: the two swept lines (their gain is set for the unswept length, under
        // 1 % of it), the damping (below 0.01 dB a pass under 1 kHz at tone 1) and the
        // fit over the modes of one response, which wander by 1 to 2 %.
        const double measured = measureDecaySeconds (left, right, sr);
        EXPECT_NEAR (measured, tc.expectedSeconds, tc.tolerance * tc.expectedSeconds);
    }
}

struct PreDelayCase
{
    double sampleRate;
    float timeMs;
    int expectedPreDelay; // whole samples
};

TEST (ReverbPreDelay, ATenthOfTheTimeUpToTheLine)
{
    // Line 1 is not modulated, so the right output starts exactly at the pre-delay
    // plus line 1's length (the diffusers pass the first sample straight through).
    const PreDelayCase cases[] = {
        { 44100.0, 0.1f, 1 },       // below one sample: one sample
        { 44100.0, 100.0f, 441 },
        { 44100.0, 1000.0f, 4410 },
        { 44100.0, 4000.0f, 16381 }, // 400 ms asked, the line holds 371 ms
        { 96000.0, 1000.0f, 9600 },
        { 96000.0, 4000.0f, 32765 },
        { 192000.0, 4000.0f, 65533 },
    };
    const auto& row = reverbPresets[0];
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (testing::Message() << tc.sampleRate << " Hz, " << tc.timeMs << " ms");
        Reverb reverb;
        reverb.prepare (tc.sampleRate);
        reverb.configure (row, 0.5f, 0.5f, tc.timeMs);

        const int line1 = static_cast<int> (row.size * reverbLineMs[1] * 0.001 * tc.sampleRate);
        const int onset = tc.expectedPreDelay + line1;
        int firstL = -1;
        for (int n = 0; n <= onset; ++n)
        {
            float l = 0.0f, r = 0.0f;
            reverb.process (n == 0 ? 1.0f : 0.0f, n == 0 ? 1.0f : 0.0f, l, r);
            if (n < onset)
                ASSERT_EQ (r, 0.0f) << n;
            else
                EXPECT_NE (r, 0.0f);
            if (firstL < 0 && std::abs (l) > 0.0f)
                firstL = n;
        }

        // The left starts on line 0, shorter, but swept by up to 0.6 ms.
        const int line0 = static_cast<int> (row.size * reverbLineMs[0] * 0.001 * tc.sampleRate);
        const int sweep = static_cast<int> (0.0006 * tc.sampleRate) + 2;
        EXPECT_GE (firstL, tc.expectedPreDelay + line0 - sweep);
        EXPECT_LE (firstL, tc.expectedPreDelay + line0 + sweep);
    }
}

TEST (ReverbConfigure, CathedralLengthsAt44k)
{
    Reverb reverb;
    reverb.prepare (44100.0);
    reverb.configure (reverbPresets[6], 0.5f, 0.5f, 100.0f);
    EXPECT_EQ (reverb.lines[7].buffer.size(), 16384u);
    EXPECT_NEAR (reverb.lineLength[7], 2.2 * 73.7 * 44.1, 0.05);
    // The diffusers grow with the size only up to 1.5: 1.25 x their base lengths.
    for (int j = 0; j < 8; ++j)
        EXPECT_NEAR (reverb.diffuserLength[j], 1.25 * reverbDiffuserMs[j] * 44.1, 0.01) << j;
}

TEST (ReverbStability, EveryRowStaysFiniteAndBounded)
{
    uint32_t seed = 1u;
    auto noise = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float> (seed >> 8) / 8388608.0f - 1.0f;
    };

    for (double sr : { 44100.0, 96000.0 })
        for (int row = 0; row < numReverbPresets; ++row)
            for (float feedback : { 0.0f, 1.0f })
                for (float tone : { 0.0f, 1.0f })
                {
                    SCOPED_TRACE (testing::Message() << sr << " Hz, row " << row << ", feedback "
                                                     << feedback << ", tone " << tone);
                    Reverb reverb;
                    reverb.prepare (sr);
                    reverb.configure (reverbPresets[row], feedback, tone, 300.0f);

                    // Half a second of full-scale noise, then a second of silence.
                    const int driven = static_cast<int> (0.5 * sr);
                    const int total = static_cast<int> (1.5 * sr);
                    float peak = 0.0f;
                    bool finite = true;
                    for (int n = 0; n < total; ++n)
                    {
                        const float a = n < driven ? noise() : 0.0f;
                        const float b = n < driven ? noise() : 0.0f;
                        float l = 0.0f, r = 0.0f;
                        reverb.process (a, b, l, r);
                        finite = finite && std::isfinite (l) && std::isfinite (r);
                        peak = std::max ({ peak, std::abs (l), std::abs (r) });
                    }
                    EXPECT_TRUE (finite);
                    // Full-scale noise peaks near 1.2 in the longest rows.
                    EXPECT_LT (peak, 4.0f);
                }
}

TEST (ReverbClearing, AChangeBetweenReverbTypesStartsFromSilence)
{
    FxUnit unit;
    unit.prepare (44100.0);
    unit.configure (static_cast<int> (FxType::LargeHall), 1.0f, 1.0f, 300.0f);
    float l = 0.0f, r = 0.0f;
    for (int n = 0; n < 22050; ++n)
        unit.process (n % 100 == 0 ? 1.0f : 0.0f, 0.0f, 300.0f, l, r);
    ASSERT_NE (l, 0.0f);

    unit.configure (static_cast<int> (FxType::Cathedral), 1.0f, 1.0f, 300.0f);
    for (int n = 0; n < 22050; ++n)
    {
        unit.process (0.0f, 0.0f, 300.0f, l, r);
        ASSERT_EQ (l, 0.0f) << n;
        ASSERT_EQ (r, 0.0f) << n;
    }
}
} // namespace
