#include "DSP/FxUnit.h"
#include "DSP/DspPrimitives.h"
#include "DSP/DspTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

int fx (FxType t) { return static_cast<int> (t); }

struct Output
{
    std::vector<float> left, right;
    const std::vector<float>& channel (int c) const { return c == 0 ? left : right; }
};

// Deterministic noise in -1..1.
struct Noise
{
    uint32_t state = 12345u;
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float> (state >> 8) / 8388608.0f - 1.0f;
    }
};

Output runImpulse (FxUnit& unit, float impulseL, float impulseR, float timeMs, int numSamples)
{
    Output out;
    out.left.resize (static_cast<size_t> (numSamples));
    out.right.resize (static_cast<size_t> (numSamples));
    for (int n = 0; n < numSamples; ++n)
    {
        const float inL = n == 0 ? impulseL : 0.0f;
        const float inR = n == 0 ? impulseR : 0.0f;
        unit.process (inL, inR, timeMs, out.left[(size_t) n], out.right[(size_t) n]);
    }
    return out;
}

void runNoise (FxUnit& unit, float timeMs, int numSamples, Noise& noise)
{
    float l = 0.0f, r = 0.0f;
    for (int n = 0; n < numSamples; ++n)
    {
        const float a = noise.next();
        const float b = noise.next();
        unit.process (a, b, timeMs, l, r);
    }
}

// The tone filter's coefficient at tone 1 and 44.1 kHz, and the Dub high-pass split.
const float toneOne = 1.0f - (float) std::exp (-twoPi * 400.0 * std::exp2 (5.6) / 44100.0);
const float dubHigh = 1.0f - (float) std::exp (-twoPi * 120.0 / 44100.0);

constexpr int D = 4410; // 100 ms at 44.1 kHz

struct Echo
{
    int channel;
    int index;     // first sample of the echo (centre for a modulated one)
    int window;    // samples either side that the echo may spread over
    float amplitude; // sum of the samples inside the window
};

struct ImpulseCase
{
    const char* name;
    FxType type;
    float timeMs;
    float feedback;
    float tone;
    float impulseL, impulseR;
    float tolerance;
    std::vector<Echo> echoes;
};

std::ostream& operator<< (std::ostream& os, const ImpulseCase& c) { return os << c.name; }

const float F = 0.5f;
const float c = toneOne;

const std::vector<ImpulseCase> impulseCases = {
    { "StereoDelay", FxType::StereoDelay, 100.0f, F, 1.0f, 1.0f, 0.5f, 1e-6f,
      { { 0, D, 0, 1.0f }, { 0, 2 * D, 0, F * c }, { 1, D, 0, 0.5f }, { 1, 2 * D, 0, 0.5f * F * c } } },
    // Below one sample the delay stays at one sample.
    { "StereoDelayShortest", FxType::StereoDelay, 0.01f, 0.0f, 1.0f, 1.0f, 1.0f, 1e-6f,
      { { 0, 1, 0, 1.0f }, { 1, 1, 0, 1.0f } } },
    // Only the left line takes the (mono) input: left at D, right at 2D, left at 3D.
    { "PingPongLeftIn", FxType::PingPong, 100.0f, F, 1.0f, 1.0f, 0.0f, 1e-6f,
      { { 0, D, 0, 0.5f }, { 1, 2 * D, 0, 0.5f * F * c }, { 0, 3 * D, 0, 0.5f * F * c * F * c } } },
    { "PingPongRightIn", FxType::PingPong, 100.0f, F, 1.0f, 0.0f, 1.0f, 1e-6f,
      { { 0, D, 0, 0.5f }, { 1, 2 * D, 0, 0.5f * F * c } } },
    // Right line at 1.5 D; 30 % of each side's repeat crosses over.
    { "CrossDelayLeftIn", FxType::CrossDelay, 100.0f, F, 1.0f, 1.0f, 0.0f, 1e-6f,
      { { 0, D, 0, 1.0f }, { 0, 2 * D, 0, 0.7f * F * c }, { 1, D + 3 * D / 2, 0, 0.3f * F * c } } },
    { "CrossDelayRightIn", FxType::CrossDelay, 100.0f, F, 1.0f, 0.0f, 1.0f, 1e-6f,
      { { 1, 3 * D / 2, 0, 1.0f }, { 1, 3 * D, 0, 0.7f * F * c }, { 0, 3 * D / 2 + D, 0, 0.3f * F * c } } },
    // Wow (0.35 % of D) and flutter (0.2 ms) move the echo; the line stores softClip (1) = 7/9.
    { "TapeDelay", FxType::TapeDelay, 100.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.02f,
      { { 0, D, 27, 7.0f / 9.0f }, { 1, 4423, 27, 7.0f / 9.0f } } },
    { "DubDelay", FxType::DubDelay, 100.0f, F, 1.0f, 1.0f, 0.5f, 1e-6f,
      { { 0, D, 0, softClip (1.0f) },
        { 0, 2 * D, 0, softClip (1.1f * F * (1.0f - dubHigh) * 0.5f * c * softClip (1.0f)) },
        { 1, D, 0, softClip (0.5f) },
        { 1, 2 * D, 0, softClip (1.1f * F * (1.0f - dubHigh) * 0.5f * c * softClip (0.5f)) } } },
    // Mirrored taps; the echo of the main tap comes back through the taps too, but
    // the taps themselves do not feed back (that would add 0.45 F c more at 4 D / 3).
    { "MultiTap", FxType::MultiTap, 100.0f, F, 1.0f, 1.0f, 1.0f, 1e-6f,
      { { 0, D / 3, 0, 0.45f }, { 0, 2 * D / 3, 0, 0.7f }, { 0, D, 0, 1.0f },
        { 0, D + D / 3, 0, 0.45f * F * c }, { 0, D + 2 * D / 3, 0, 0.7f * F * c }, { 0, 2 * D, 0, F * c },
        { 1, D / 3, 0, 0.7f }, { 1, 2 * D / 3, 0, 0.45f }, { 1, D, 0, 1.0f },
        { 1, D + D / 3, 0, 0.7f * F * c } } },
    // 40 ms plus 120 ms over the first 2 s of the time; the right side 7 % later.
    { "SlapbackAt1ms", FxType::Slapback, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1e-5f,
      { { 0, 1766, 1, 1.0f }, { 1, 1890, 1, 1.0f } } },
    { "SlapbackAt100ms", FxType::Slapback, 100.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1e-5f,
      { { 0, 2028, 1, 1.0f }, { 1, 2170, 1, 1.0f } } },
    { "SlapbackAt2000ms", FxType::Slapback, 2000.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1e-5f,
      { { 0, 7056, 1, 1.0f }, { 1, 7549, 1, 1.0f } } },
    { "SlapbackAt4000ms", FxType::Slapback, 4000.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1e-5f,
      { { 0, 7056, 1, 1.0f }, { 1, 7549, 1, 1.0f } } },
    // Every stored sample is a multiple of 1/128, halves away from zero.
    { "LoFiDelay", FxType::LoFiDelay, 100.0f, F, 1.0f, 0.3f, 2.5f / 128.0f, 0.0f,
      { { 0, D, 0, 38.0f / 128.0f }, { 0, 2 * D, 0, 6.0f / 128.0f }, { 1, D, 0, 3.0f / 128.0f } } },
    { "LoFiDelayNegativeHalf", FxType::LoFiDelay, 100.0f, 0.0f, 1.0f, -2.5f / 128.0f, 1.5f / 128.0f, 0.0f,
      { { 0, D, 0, -3.0f / 128.0f }, { 1, D, 0, 2.0f / 128.0f } } },
    // Modulated taps at tone 0: 12 ms plus up to 0.5 ms.
    { "Chorus", FxType::Chorus, 100.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.02f,
      { { 0, 540, 13, 1.0f }, { 1, 540, 13, 1.0f } } },
    // 0.4 ms plus up to 0.2 ms.
    { "Flanger", FxType::Flanger, 100.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.02f,
      { { 0, 22, 7, 1.0f }, { 1, 22, 7, 1.0f } } },
    // Three voices of 0.45 each around 10 ms.
    { "Ensemble", FxType::Ensemble, 100.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.03f,
      { { 0, 448, 9, 1.35f }, { 1, 448, 9, 1.35f } } },
    // The left input doubles on the right at about 27 ms (and its 0.3 repeat); the left stays silent.
    { "DoublerLeftIn", FxType::Doubler, 100.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.02f,
      { { 1, 1191, 11, 1.0f }, { 1, 2382, 22, 0.3f } } },
    { "DoublerRightIn", FxType::Doubler, 100.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.02f,
      { { 0, 794, 11, 1.0f }, { 0, 1588, 22, 0.3f } } },
};

class FxImpulse : public ::testing::TestWithParam<ImpulseCase> {};

TEST_P (FxImpulse, EchoesLandWhereAndHowLoudTheyShould)
{
    const auto& tc = GetParam();
    FxUnit unit;
    unit.prepare (44100.0);
    unit.configure (fx (tc.type), tc.feedback, tc.tone, tc.timeMs);

    int length = 0;
    for (const auto& e : tc.echoes)
        length = std::max (length, e.index + e.window + 1);
    const auto out = runImpulse (unit, tc.impulseL, tc.impulseR, tc.timeMs, length + 1);

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& y = out.channel (ch);
        int firstStart = length + 1;
        for (const auto& e : tc.echoes)
            if (e.channel == ch)
                firstStart = std::min (firstStart, e.index - e.window);

        for (int n = 0; n < firstStart; ++n)
            ASSERT_EQ (y[(size_t) n], 0.0f) << "channel " << ch << " is not silent at " << n;
    }

    for (const auto& e : tc.echoes)
    {
        const auto& y = out.channel (e.channel);
        float sum = 0.0f;
        for (int n = e.index - e.window; n <= e.index + e.window; ++n)
            sum += y[(size_t) n];
        if (e.window == 0)
            EXPECT_NEAR (sum, e.amplitude, tc.tolerance * std::max (1.0f, std::abs (e.amplitude)))
                << "channel " << e.channel << " at " << e.index;
        else
            EXPECT_NEAR (sum, e.amplitude, tc.tolerance * std::abs (e.amplitude))
                << "channel " << e.channel << " around " << e.index;
    }
}

INSTANTIATE_TEST_SUITE_P (AllDelayAndModulationTypes, FxImpulse, ::testing::ValuesIn (impulseCases),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST (FxLoFiDelay, EveryOutputIsAMultipleOfAStep)
{
    FxUnit unit;
    unit.prepare (44100.0);
    // 100 ms is a whole number of samples, so the reads return stored samples unblended.
    unit.configure (fx (FxType::LoFiDelay), 0.9f, 0.7f, 100.0f);
    Noise noise;
    for (int n = 0; n < 20000; ++n)
    {
        float l = 0.0f, r = 0.0f;
        unit.process (0.8f * noise.next(), 0.8f * noise.next(), 100.0f, l, r);
        ASSERT_EQ (l * 128.0f, std::round (l * 128.0f)) << n;
        ASSERT_EQ (r * 128.0f, std::round (r * 128.0f)) << n;
    }
}

TEST (FxModulation, TimeSetsTheLfoRate)
{
    // One second of processing: the phase ends at the rate's fractional part.
    struct Case { float timeMs; double rateHz; };
    const Case cases[] = { { 1.0f, 0.05 }, { 0.2f, 0.05 }, { 300.0f, 0.05 * std::exp2 (7.0 * std::log (300.0) / std::log (2000.0)) },
                           { 2000.0f, 6.4 }, { 4000.0f, 6.4 } };
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.timeMs);
        FxUnit unit;
        unit.prepare (44100.0);
        unit.configure (fx (FxType::Chorus), 0.0f, 0.5f, tc.timeMs);
        float l = 0.0f, r = 0.0f;
        for (int n = 0; n < 44100; ++n)
            unit.process (0.0f, 0.0f, tc.timeMs, l, r);
        const double expected = tc.rateHz - std::floor (tc.rateHz);
        EXPECT_NEAR (unit.modPhase, expected, 2e-3);
    }
}

//==============================================================================
// Clearing

class FxClearing : public ::testing::Test
{
protected:
    void SetUp() override { unit.prepare (44100.0); }

    // Zero input after the type change: anything that comes out is a left-over tail.
    void expectSilence (float timeMs, int numSamples)
    {
        float l = 0.0f, r = 0.0f;
        for (int n = 0; n < numSamples; ++n)
        {
            unit.process (0.0f, 0.0f, timeMs, l, r);
            ASSERT_EQ (l, 0.0f) << n;
            ASSERT_EQ (r, 0.0f) << n;
        }
    }

    void ring (FxType type, float timeMs)
    {
        unit.configure (fx (type), 0.9f, 0.6f, timeMs);
        runNoise (unit, timeMs, 22050, noise);
    }

    FxUnit unit;
    Noise noise;
};

TEST_F (FxClearing, AChangeOfTypeStartsFromSilence)
{
    struct Change { FxType from, to; };
    const Change changes[] = {
        { FxType::StereoDelay, FxType::PingPong }, { FxType::PingPong, FxType::StereoDelay },
        { FxType::DubDelay, FxType::TapeDelay }, { FxType::Chorus, FxType::Flanger },
        { FxType::Hall, FxType::Plate }, { FxType::Cathedral, FxType::StereoDelay },
        { FxType::StereoDelay, FxType::Room },
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE (testing::Message() << fx (change.from) << " -> " << fx (change.to));
        ring (change.from, 100.0f);
        unit.configure (fx (change.to), 0.9f, 0.6f, 100.0f);
        expectSilence (100.0f, 3 * D);
    }
}

TEST_F (FxClearing, OffInBetweenClearsToo)
{
    ring (FxType::StereoDelay, 100.0f);
    unit.configure (fx (FxType::Off), 0.9f, 0.6f, 100.0f);
    // Off: the chain does not call process at all.
    unit.configure (fx (FxType::StereoDelay), 0.9f, 0.6f, 100.0f);
    expectSilence (100.0f, 3 * D);
}

TEST_F (FxClearing, TheSameTypeEveryBlockKeepsTheTail)
{
    unit.configure (fx (FxType::StereoDelay), 0.0f, 1.0f, 100.0f);
    float l = 0.0f, r = 0.0f;
    for (int n = 0; n <= D; ++n)
    {
        if (n % 64 == 0)
            unit.configure (fx (FxType::StereoDelay), 0.0f, 1.0f, 100.0f);
        unit.process (n == 0 ? 1.0f : 0.0f, n == 0 ? 1.0f : 0.0f, 100.0f, l, r);
    }
    EXPECT_EQ (l, 1.0f);
    EXPECT_EQ (r, 1.0f);
}

TEST_F (FxClearing, AMixOfZeroStillFillsTheLines)
{
    // The chain runs the unit at mix 0 and throws the output away; turning the
    // mix up half-way through plays the echo that built up meanwhile.
    unit.configure (fx (FxType::StereoDelay), 0.5f, 1.0f, 100.0f);
    float dryL = 0.0f, heard = 0.0f;
    for (int n = 0; n <= D; ++n)
    {
        const float mix = n < D / 2 ? 0.0f : 1.0f;
        const float x = n == 0 ? 1.0f : 0.0f;
        float wL = 0.0f, wR = 0.0f;
        unit.process (x, x, 100.0f, wL, wR);
        dryL = mix > 0.0f ? x + (wL - x) * mix : x;
        if (n == D)
            heard = dryL;
    }
    EXPECT_EQ (heard, 1.0f);
}

//==============================================================================
// Line sizes and the longest times

struct RateCase { double sampleRate; size_t lineLength; };
const RateCase rateCases[] = { { 44100.0, 262144 }, { 48000.0, 262144 }, { 96000.0, 524288 }, { 192000.0, 1048576 } };

TEST (FxBounds, LinesHoldMoreThanFourSeconds)
{
    for (const auto& rc : rateCases)
    {
        SCOPED_TRACE (rc.sampleRate);
        FxUnit unit;
        unit.prepare (rc.sampleRate);
        EXPECT_EQ (unit.delay[0].buffer.size(), rc.lineLength);
        EXPECT_EQ (unit.delay[1].buffer.size(), rc.lineLength);
    }
}

TEST (FxBounds, LongestTimesReachTheEchoOrTheLineEnd)
{
    // 4000 ms fits on the left; the Cross Delay's 1.5 x 4000 ms on the right does not
    // and stops at the line length minus 3.
    for (const auto& rc : rateCases)
    {
        SCOPED_TRACE (rc.sampleRate);
        FxUnit unit;
        unit.prepare (rc.sampleRate);
        unit.configure (fx (FxType::CrossDelay), 0.0f, 1.0f, 4000.0f);
        const int left = static_cast<int> (4000.0f * 0.001f * static_cast<float> (rc.sampleRate));
        const int right = static_cast<int> (rc.lineLength) - 3;
        ASSERT_LT (right, 3 * left / 2);
        const auto out = runImpulse (unit, 1.0f, 1.0f, 4000.0f, right + 2);
        EXPECT_EQ (out.left[(size_t) left], 1.0f);
        EXPECT_EQ (out.right[(size_t) right], 1.0f);
        EXPECT_EQ (out.right[(size_t) right - 1], 0.0f);
        EXPECT_EQ (out.right[(size_t) right + 1], 0.0f);
    }
}

TEST (FxBounds, EveryTypeAtTheLongestTimeStaysFinite)
{
    // Reads at the extremes of every line; the address sanitizer catches any overrun.
    const double rates[] = { 44100.0, 96000.0, 192000.0 };
    for (double sr : rates)
        for (int type = 1; type < fx (FxType::count); ++type)
        {
            SCOPED_TRACE (testing::Message() << sr << " Hz, type " << type);
            FxUnit unit;
            unit.prepare (sr);
            Noise noise;
            for (float timeMs : { 4000.0f, 1.0f })
            {
                unit.configure (type, 1.0f, 1.0f, timeMs);
                float l = 0.0f, r = 0.0f;
                bool finite = true;
                for (int n = 0; n < 4096; ++n)
                {
                    unit.process (noise.next(), noise.next(), timeMs, l, r);
                    finite = finite && std::isfinite (l) && std::isfinite (r);
                }
                EXPECT_TRUE (finite) << timeMs << " ms";
            }
        }
}

TEST (FxBounds, ANaNTimeLeavesNoTrace)
{
    // Silent input: only the time is bad. The read positions and phases must recover.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int type = 1; type < fx (FxType::count); ++type)
    {
        SCOPED_TRACE (type);
        FxUnit unit;
        unit.prepare (44100.0);
        unit.configure (type, 0.5f, 0.5f, nan);
        float l = 0.0f, r = 0.0f;
        for (int n = 0; n < 64; ++n)
            unit.process (0.0f, 0.0f, nan, l, r);
        unit.configure (type, 0.5f, 0.5f, 100.0f);
        Noise noise;
        bool finite = true;
        for (int n = 0; n < 8192; ++n)
        {
            unit.process (noise.next(), noise.next(), 100.0f, l, r);
            finite = finite && std::isfinite (l) && std::isfinite (r);
        }
        EXPECT_TRUE (finite);
        EXPECT_TRUE (std::isfinite (unit.modPhase) && std::isfinite (unit.wowPhase));
    }
}

TEST (FxBounds, OffWritesNothing)
{
    FxUnit unit;
    unit.prepare (44100.0);
    unit.configure (fx (FxType::Off), 0.5f, 0.5f, 100.0f);
    float l = 123.0f, r = -7.0f;
    unit.process (1.0f, 1.0f, 100.0f, l, r);
    EXPECT_EQ (l, 123.0f);
    EXPECT_EQ (r, -7.0f);
}
} // namespace
