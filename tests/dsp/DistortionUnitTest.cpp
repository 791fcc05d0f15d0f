/*
 * Drives DistortionUnit one sample at a time and compares the output, and in places its public
 * state, with closed formulas. The memoryless shapes are judged by the first sample of a fresh
 * unit; the bit crusher, compressor, warble and presence need runs long enough to settle or to
 * complete a cycle. Sample counts and time constants therefore assume the 48 kHz rate that
 * prepared() uses by default. The last test runs three units side by side to compare a shared
 * drive conversion with a unit's own.
 */
#include "DSP/DistortionUnit.h"
#include "DSP/DspPrimitives.h"
#include "DSP/DspTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr double sr = 48000.0;

int id (DistortionType t) { return static_cast<int> (t); }

// Gives each test a unit with cleared state, so no result depends on what another test or type
// left behind.
DistortionUnit prepared (double rate = sr)
{
    DistortionUnit unit;
    unit.prepare (rate);
    return unit;
}

TEST (DistortionUnit, SilenceStaysSilentForEveryTypeAndDrive)
{
    for (int type = 0; type < id (DistortionType::count); ++type)
        for (const float drive : { 0.0f, 12.0f, 36.0f, 48.0f })
        {
            auto unit = prepared();
            for (int n = 0; n < 64; ++n)
                ASSERT_EQ (unit.process (0.0f, type, drive), 0.0f) << "type " << type << " at " << drive << " dB";
        }
}

TEST (DistortionUnit, BypassAndUnknownTypesPassTheInput)
{
    auto unit = prepared();
    EXPECT_EQ (unit.process (0.37f, id (DistortionType::Bypass), 48.0f), 0.37f);
    EXPECT_EQ (unit.process (-5.0f, 99, 48.0f), -5.0f);
    EXPECT_EQ (unit.process (-5.0f, -1, 48.0f), -5.0f);
}

struct ShapeCase
{
    DistortionType type;
    float driveDb, x, expected;
};

// First sample from a freshly prepared unit.
TEST (DistortionUnit, TransferFunctions)
{
    // The expected values spell out the curves. Tube is 1 - exp(-x) above zero and scales by 1.4
    // below it, so -0.5 gives exp(-0.7). Wave Wrap folds by 2 into -1 up to but not including 1,
    // so 1.5 becomes -0.5 and 1 becomes -1. Wave Shape is sin(pi x / 2), and Cubic is 1.5x -
    // 0.5x^3, or 0.75 - 0.0625 = 0.6875 at 0.5.
    const ShapeCase cases[] = {
        { DistortionType::SoftClip, 0.0f, 0.5f, softClip (0.5f) },
        { DistortionType::SoftClip, 20.0f, 0.05f, softClip (0.5f) },     // 20 dB is a gain of 10
        { DistortionType::HardClip, 12.0f, 0.5f, 1.0f },
        { DistortionType::HardClip, 0.0f, -0.3f, -0.3f },
        { DistortionType::HardClip, 6.0f, -0.9f, -1.0f },
        { DistortionType::Tube, 0.0f, 0.5f, 1.0f - std::exp (-0.5f) },
        { DistortionType::Tube, 0.0f, -0.5f, -(1.0f - std::exp (-0.7f)) / 1.4f },
        { DistortionType::WaveWrap, 0.0f, 1.5f, -0.5f },
        { DistortionType::WaveWrap, 0.0f, 1.0f, -1.0f },
        { DistortionType::WaveWrap, 0.0f, -1.2f, 0.8f },
        { DistortionType::WaveWrap, 0.0f, 0.3f, 0.3f },
        { DistortionType::WaveShape, 0.0f, 1.0f, 1.0f },
        { DistortionType::WaveShape, 0.0f, 3.0f, -1.0f },
        { DistortionType::WaveShape, 0.0f, 0.5f, std::sqrt (0.5f) },
        { DistortionType::WaveShape, 0.0f, 21.0f, 0.0f },                // held at 20: sin(10 pi)
        { DistortionType::Cubic, 0.0f, 0.5f, 0.6875f },
        { DistortionType::Cubic, 20.0f, 0.5f, 1.0f },
        { DistortionType::Cubic, 0.0f, -2.0f, -1.0f },
        // Square Shape is undriven: the drive only sets the exponent, 1 down to 0.1.
        { DistortionType::SquareShape, 0.0f, 0.2f, softClip (0.3f) },
        { DistortionType::SquareShape, 36.0f, 0.2f, std::pow (softClip (0.3f), 0.1f) },
        { DistortionType::SquareShape, 48.0f, -0.2f, -std::pow (softClip (0.3f), 0.1f) },
        { DistortionType::SquareShape, 18.0f, 0.2f, std::pow (softClip (0.3f), 1.0f / 5.5f) },
    };
    for (const auto& c : cases)
    {
        auto unit = prepared();
        EXPECT_NEAR (unit.process (c.x, id (c.type), c.driveDb), c.expected, 2.0e-6f)
            << "type " << id (c.type) << ", " << c.driveDb << " dB, x = " << c.x;
    }
}

TEST (DistortionUnit, PrepareSetsCoefficientsAndClearsTheRunningState)
{
    // Attack and release are exp(-1 / (time x rate)) for 3 ms and 120 ms: at 48 kHz exp(-1 / 144)
    // = 0.99308 and exp(-1 / 5760) = 0.999826. The presence figure is 1 - exp(-2 pi 2500 / rate),
    // a one-pole low-pass at 2.5 kHz.
    const struct { double rate; float presence, attack, release; size_t warbleLength; } cases[] = {
        { 44100.0, 0.299660f, 0.992470f, 0.999811f, 2048 },
        { 48000.0, 0.279096f, 0.993080f, 0.999826f, 2048 },
        { 96000.0, 0.150939f, 0.996534f, 0.999913f, 4096 },
    };
    for (const auto& c : cases)
    {
        DistortionUnit unit;
        // Every field is made dirty first, so a reset that prepare() skipped would show.
        unit.compEnvelope = 0.5f;
        unit.crushPhase = 0.2f;
        unit.crushHeld = 0.7f;
        unit.tubePrevIn = unit.tubePrevOut = unit.presenceLow = 0.3f;
        unit.warblePhase = 0.25f;
        unit.warbleDelay.write (1.0f);
        unit.prepare (c.rate);
        EXPECT_NEAR (unit.presenceCoef, c.presence, 2.0e-6f);
        EXPECT_NEAR (unit.compAttackCoef, c.attack, 2.0e-6f);
        EXPECT_NEAR (unit.compReleaseCoef, c.release, 2.0e-6f);
        EXPECT_EQ (unit.warbleDelay.buffer.size(), c.warbleLength);
        EXPECT_EQ (unit.warbleDelay.read (1.0f), 0.0f);
        EXPECT_EQ (unit.compEnvelope, 0.0f);
        // The phase starts at 1 rather than 0 so that the first sample is taken at once instead of
        // a held zero.
        EXPECT_EQ (unit.crushPhase, 1.0f);
        EXPECT_EQ (unit.crushHeld, 0.0f);
        EXPECT_EQ (unit.tubePrevIn + unit.tubePrevOut + unit.presenceLow, 0.0f);
        EXPECT_EQ (unit.warblePhase, 0.25f); // the processor sets the stereo offset itself
    }
}

TEST (DistortionUnit, TubeBlocksTheDcOfItsAsymmetry)
{
    auto unit = prepared();
    float y = 0.0f;
    // The first output would be the bare curve, 1 - exp(-0.5) = 0.39; a constant input must then
    // decay to nothing.
    for (int n = 0; n < 4000; ++n)
        y = unit.process (0.5f, id (DistortionType::Tube), 0.0f);
    EXPECT_NEAR (y, 0.0f, 1.0e-6f);
}

TEST (DistortionUnit, PresenceAddsTheDrivenHighBand)
{
    // A steady level has no high band left: only the sqrt(d)-driven clip remains.
    auto unit = prepared();
    float y = 0.0f;
    for (int n = 0; n < 2000; ++n)
        y = unit.process (0.1f, id (DistortionType::Presence), 12.0f);
    EXPECT_NEAR (y, softClip (std::sqrt (std::pow (10.0f, 0.6f)) * 0.1f), 1.0e-5f);

    // The first sample of a step is almost all high band.
    auto fresh = prepared();
    // After one sample the low band has moved only by the coefficient, to about 0.028. The other
    // 0.072 counts as high band, is driven by the full 3.98, clipped, and added at 0.6.
    const float low = 0.1f * fresh.presenceCoef;
    EXPECT_NEAR (fresh.process (0.1f, id (DistortionType::Presence), 12.0f),
                 softClip (std::sqrt (std::pow (10.0f, 0.6f)) * 0.1f) + 0.6f * softClip (std::pow (10.0f, 0.6f) * (0.1f - low)),
                 1.0e-5f);
}

//==============================================================================
TEST (BitCrush, AtZeroDecibelsTakesEverySampleOnSixteenBits)
{
    auto unit = prepared();
    const float step = 2.0f / 65536.0f;
    for (int n = 0; n < 50; ++n)
    {
        const float x = -0.9f + 0.0371f * static_cast<float> (n);
        EXPECT_FLOAT_EQ (unit.process (x, id (DistortionType::BitCrush), 0.0f), step * std::round (x / step)) << n;
    }
    // Halves round away from zero.
    EXPECT_FLOAT_EQ (unit.process (2.5f * step, id (DistortionType::BitCrush), 0.0f), 3.0f * step);
    // Rounding by adding a half and flooring would give -2 steps here, so the two signs are
    // checked separately.
    EXPECT_FLOAT_EQ (unit.process (-2.5f * step, id (DistortionType::BitCrush), 0.0f), -3.0f * step);
}

TEST (BitCrush, FromThirtySixDecibelsHoldsAboutTwentyFourSamplesInQuarterSteps)
{
    for (const float drive : { 36.0f, 48.0f })
    {
        auto unit = prepared();
        int takes = 0;
        float previous = 0.0f;
        for (int n = 0; n < 2400; ++n)
        {
            // Period 7 against a hold of 24: every new value differs from the last.
            const float x = 0.31f * static_cast<float> (n % 7) - 0.93f;
            const float y = unit.process (x, id (DistortionType::BitCrush), drive);
            // The seven inputs round to -1, -0.5, -0.25, 0, 0.25, 0.5 and 1, so two different held
            // values are at least 0.25 apart and 0.1 separates a new take from a hold.
            if (std::abs (y - previous) > 0.1f)
            {
                ++takes;
                EXPECT_EQ (y, 0.25f * std::round (x / 0.25f)) << n;
            }
            previous = y;
        }
        // 2400 samples at 24 per hold make 100 takes. 48 dB must give the same count, as the
        // effect stops growing at 36 dB.
        EXPECT_NEAR (takes, 100, 4) << drive << " dB";
    }
}

TEST (BitCrush, NanOrHugeInputNeverReachesAnIntegerConversion)
{
    // Under the sanitizer build a float-to-int conversion of these would be reported.
    auto unit = prepared();
    const float step = 2.0f / 65536.0f;
    unit.process (std::numeric_limits<float>::quiet_NaN(), id (DistortionType::BitCrush), 0.0f);
    unit.process (std::numeric_limits<float>::infinity(), id (DistortionType::BitCrush), 0.0f);
    // At this size every float is already a multiple of the step, so the value passes unchanged.
    // The ordinary sample after it shows that neither NaN nor infinity stays in the unit.
    EXPECT_EQ (unit.process (1.0e30f, id (DistortionType::BitCrush), 0.0f), 1.0e30f);
    EXPECT_FLOAT_EQ (unit.process (0.3f, id (DistortionType::BitCrush), 0.0f), step * std::round (0.3f / step));
}

//==============================================================================
TEST (Compressor, AtZeroDecibelsKeepsUnityGainBelowFullScale)
{
    auto unit = prepared();
    for (int n = 0; n < 5000; ++n)
    {
        const float x = 0.8f * std::sin (0.01f * static_cast<float> (n));
        // Compared for equality, so the gain has to be exactly 1 here, not merely close to it.
        ASSERT_EQ (unit.process (x, id (DistortionType::Compressor), 0.0f), softClip (x)) << n;
    }
}

TEST (Compressor, SteadyLevelIsReducedFourToOneWithMakeUp)
{
    const struct { float level, driveDb; } cases[] = { { 0.5f, 24.0f }, { 0.1f, 36.0f }, { 0.01f, 12.0f } };
    for (const auto& c : cases)
    {
        auto unit = prepared();
        float y = 0.0f;
        // One second is far longer than either time constant, so the envelope has settled on the
        // level.
        for (int n = 0; n < 48000; ++n)
            y = unit.process (c.level, id (DistortionType::Compressor), c.driveDb);
        // For 0.5 at 24 dB the level is 18 dB over, which costs 13.5 dB; the make-up of 0.6 x 24 =
        // 14.4 dB leaves about +0.9 dB. For 0.01 at 12 dB the level stays under the threshold and
        // only the 7.2 dB of make-up applies.
        const float over = 20.0f * std::log10 (c.level) + c.driveDb;
        const float gainDb = 0.6f * c.driveDb - (over > 0.0f ? 0.75f * over : 0.0f);
        EXPECT_NEAR (y, softClip (c.level * std::pow (10.0f, gainDb / 20.0f)), 1.0e-4f) << c.level;
    }
}

TEST (Compressor, AttacksInThreeAndReleasesInOneHundredTwentyMilliseconds)
{
    auto unit = prepared();
    for (int n = 0; n < 144; ++n) // 3 ms
        unit.process (1.0f, id (DistortionType::Compressor), 0.0f);
    EXPECT_NEAR (unit.compEnvelope, 1.0f - std::exp (-1.0f), 0.01f);
    // Brings the envelope up to about 1 first, so that after 120 ms of silence it should stand at
    // exp(-1), about 0.37.
    for (int n = 0; n < 48000; ++n)
        unit.process (1.0f, id (DistortionType::Compressor), 0.0f);
    for (int n = 0; n < 5760; ++n) // 120 ms
        unit.process (0.0f, id (DistortionType::Compressor), 0.0f);
    EXPECT_NEAR (unit.compEnvelope, std::exp (-1.0f), 0.01f);
}

//==============================================================================
// A slow ramp through the warble line: the output, undone by its gain, shows the delay.
struct WarbleSweep
{
    float minDelay = 1.0e9f, maxDelay = 0.0f;
};

// The input at sample n is slope x n, so the output is gain x slope x (n - delay), which is solved
// for the delay. The slope is tiny so that the ramp peaks near 0.0012 and the clipper stays
// practically linear; a steeper one would bend the measured delay.
WarbleSweep sweepWarble (float driveDb, float gain)
{
    auto unit = prepared();
    const float slope = 1.0e-7f;
    WarbleSweep sweep;
    for (int n = 0; n < 12000; ++n)
    {
        const float y = unit.process (slope * static_cast<float> (n), id (DistortionType::Warble), driveDb);
        // 400 samples exceed the longest delay expected, 2 + 206.4 at 36 dB. The 11600 left still
        // hold a whole cycle of 48000 / 5.3, about 9057 samples.
        if (n < 400)
            continue; // the line is still filling
        const float delay = static_cast<float> (n) - y / (gain * slope);
        sweep.minDelay = std::min (sweep.minDelay, delay);
        sweep.maxDelay = std::max (sweep.maxDelay, delay);
    }
    return sweep;
}

TEST (Warble, SweepsItsDelayOverTheDrivenDepth)
{
    // One 5.3 Hz cycle fits in the run: the delay reaches both ends of its range.
    const auto gentle = sweepWarble (0.0f, 1.0f);
    EXPECT_NEAR (gentle.minDelay, 2.0f, 0.1f);
    EXPECT_NEAR (gentle.maxDelay, 2.0f + 0.3e-3f * 48000.0f, 0.1f);

    // At 36 dB the delayed sample is tripled before the clipper.
    const auto deep = sweepWarble (36.0f, 3.0f);
    EXPECT_NEAR (deep.minDelay, 2.0f, 0.15f);
    EXPECT_NEAR (deep.maxDelay, 2.0f + 4.3e-3f * 48000.0f, 0.15f);
}

TEST (Warble, PhaseAdvancesAtFivePointThreeHertz)
{
    auto unit = prepared();
    for (int n = 0; n < 4800; ++n)
        unit.process (0.0f, id (DistortionType::Warble), 0.0f);
    // 0.1 s at 5.3 Hz is 0.53 of a cycle; another 0.1 s makes 1.06, which must wrap to 0.06.
    EXPECT_NEAR (unit.warblePhase, 0.53f, 1.0e-4f);
    for (int n = 0; n < 4800; ++n)
        unit.process (0.0f, id (DistortionType::Warble), 0.0f);
    EXPECT_NEAR (unit.warblePhase, 0.06f, 5.0e-4f); // float accumulation
}
} // namespace

// The right channel's unit takes over the left one's drive conversion when both run on
// one drive. With the left on the same drive or, for stretches, another one, the shared
// unit must give what a unit of its own gives, to the bit.
TEST (DistortionUnit, SharedDriveMatchesItsOwnToTheBit)
{
    for (int type = 1; type < static_cast<int> (DistortionType::count); ++type)
    {
        DistortionUnit left, shared, alone;
        for (auto* u : { &left, &shared, &alone })
            u->prepare (48000.0);
        for (int n = 0; n < 4000; ++n)
        {
            // Runs from 4 to 44 dB, so it also passes the 36 dB at which some types stop
            // responding.
            const float drive = 24.0f + 20.0f * std::sin (0.002f * static_cast<float> (n)); // moves every sample
            const float steady = (n / 500) % 2 == 0 ? drive : 12.0f;
            const float x = 0.6f * std::sin (0.05f * static_cast<float> (n));
            // The left unit gets the inverted signal, so only the drive conversion can be shared,
            // not signal state. From sample 600 to 899, and again every 900 samples, it runs at 30
            // dB instead, and the shared unit must then not use the left one's conversion.
            left.process (-x, type, (n / 300) % 3 == 2 ? 30.0f : steady);
            // The order matters: the left unit has processed this sample before its conversion is
            // taken over, and the takeover comes before the shared unit's own process call.
            shared.shareDriveFrom (left, steady);
            const float a = shared.process (x, type, steady);
            const float b = alone.process (x, type, steady);
            // memcmp also tells 0 from -0, which a comparison with == would accept as equal.
            ASSERT_EQ (std::memcmp (&a, &b, sizeof a), 0) << "type " << type << ", sample " << n;
        }
    }
}
