/*
 * Shapes one channel a sample at a time: process picks the curve by type number and feeds it an
 * amount from 0 to 1 and a linear gain, both cached under the exact bits of driveDb. prepare must
 * run again when the sample rate changes; the drive cache does not depend on the rate and outlives
 * it.
 */
#include "DistortionUnit.h"

#include "DspPrimitives.h"
#include "DspTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

void DistortionUnit::prepare (double newSampleRate)
{
    sampleRate = static_cast<float> (newSampleRate);

    // The range test turns a NaN rate into 0 and keeps the integer conversion below 3,000,000. At
    // 48 kHz the request is 1448 samples and the line becomes 2048 long.
    const double lineLength = newSampleRate > 0.0 && newSampleRate < 1.0e8 ? 0.03 * newSampleRate : 0.0;
    warbleDelay.setSize (8 + static_cast<int32_t> (lineLength));

    presenceCoef = 1.0f - std::exp (-15707.964f / sampleRate);
    compAttackCoef = std::exp (-1.0f / (0.003f * sampleRate));
    compReleaseCoef = std::exp (-1.0f / (0.12f * sampleRate));

    tubePrevIn = 0.0f;
    tubePrevOut = 0.0f;
    presenceLow = 0.0f;
    compEnvelope = 0.0f;
    warbleDelay.clear();
    // Starting at 1 makes the first BitCrush sample reach the threshold and be captured, instead
    // of a held 0.
    crushPhase = 1.0f;
    crushHeld = 0.0f;
}

namespace
{
// Bit equality: exact for the cache key, NaN included, and free of -Wfloat-equal.
bool sameBits (float a, float b) noexcept
{
    uint32_t ua, ub;
    std::memcpy (&ua, &a, sizeof ua);
    std::memcpy (&ub, &b, sizeof ub);
    return ua == ub;
}

float limit (float v, float lo, float hi) noexcept
{
    return v < lo ? lo : std::min (v, hi);
}

// Asymmetric exponential saturation; the negative side bends harder.
float tubeCurve (float e) noexcept
{
    // Both halves have slope 1 at 0, so they join smoothly; the output tends to 1 upwards and
    // about -0.71 downwards.
    return e >= 0.0f ? 1.0f - std::exp (-e) : -(1.0f - std::exp (1.4f * e)) / 1.4f;
}
} // namespace

void DistortionUnit::shareDriveFrom (const DistortionUnit& other, float driveDb) noexcept
{
    // Saves work only after the other unit has processed this driveDb; without a match process
    // works the values out itself.
    if (! sameBits (driveDb, driveKeyDb) && sameBits (driveDb, other.driveKeyDb))
    {
        driveKeyDb = other.driveKeyDb;
        driveAmount = other.driveAmount;
        driveGain = other.driveGain;
    }
}

float DistortionUnit::process (float x, int type, float driveDb) noexcept
{
    if (type == static_cast<int> (DistortionType::Bypass))
        return x;

    if (! sameBits (driveDb, driveKeyDb))
    {
        driveKeyDb = driveDb;
        // The amount stops at 36 dB while the gain keeps growing: 20 dB gives 0.56 and a gain of
        // 10.
        driveAmount = limit (driveDb / 36.0f, 0.0f, 1.0f);
        driveGain = std::exp (driveDb * 0.115129255f);
    }
    const float c = driveAmount;
    const float d = driveGain;
    const float e = d * x;

    switch (static_cast<DistortionType> (type))
    {
        case DistortionType::SoftClip: return softClip (e);
        case DistortionType::HardClip: return limit (e, -1.0f, 1.0f);

        case DistortionType::Tube:
        {
            const float f = tubeCurve (e);
            const float y = f - tubePrevIn + 0.995f * tubePrevOut; // DC blocker for the asymmetry
            tubePrevIn = f;
            tubePrevOut = y;
            return y;
        }

        case DistortionType::Presence:
        {
            onePoleSmooth (presenceLow, x, presenceCoef);
            return softClip (std::sqrt (d) * x) + 0.6f * softClip (d * (x - presenceLow));
        }

        case DistortionType::WaveWrap:  return e - 2.0f * std::floor ((e + 1.0f) / 2.0f);
        case DistortionType::WaveShape: return std::sin (dspPi / 2.0f * limit (e, -20.0f, 20.0f));

        case DistortionType::BitCrush:
        {
            // Captures every sample at c = 0 and about one in 24 at c = 1, where the step below is
            // 0.25.
            crushPhase += 1.0f / (23.0f * c + 1.0f);
            if (crushPhase >= 1.0f)
            {
                crushPhase -= 1.0f;
                const float step = 2.0f / std::exp2 (16.0f - 13.0f * c);
                // std::round (halves away from zero) stays in float: a NaN or huge
                // input never reaches an integer conversion.
                crushHeld = step * std::round (x / step);
            }
            return crushHeld;
        }

        case DistortionType::SquareShape:
        {
            const float s = softClip (1.5f * x);
            // The root lifts small levels, 0.1 to about 0.79 at c = 1. It takes the magnitude
            // because pow of a negative base with a fractional exponent is NaN.
            const float m = std::pow (std::abs (s), 1.0f / (9.0f * c + 1.0f));
            return s < 0.0f ? -m : m;
        }

        case DistortionType::Cubic:
        {
            const float a = limit (e, -1.0f, 1.0f);
            return 1.5f * a - 0.5f * a * a * a;
        }

        case DistortionType::Compressor:
        {
            const float a = std::abs (x);
            const float coef = a > compEnvelope ? compAttackCoef : compReleaseCoef;
            compEnvelope = (1.0f - coef) * a + coef * compEnvelope;
            // The threshold is -driveDb and the small offset keeps the logarithm finite in
            // silence. At 20 dB drive a level of 1 is 20 over, loses 15 and regains 12, so the
            // gain is -3 dB.
            const float over = 20.0f * std::log10 (compEnvelope + 1e-9f) + driveDb;
            const float reduction = over > 0.0f ? 0.75f * over : 0.0f;
            return softClip (x * std::exp ((0.6f * driveDb - reduction) * 0.115129255f));
        }

        case DistortionType::Warble:
        {
            warblePhase += 5.3f / sampleRate;
            if (warblePhase >= 1.0f)
                warblePhase -= 1.0f;
            const float depth = (4.0f * c + 0.3f) * 0.001f * sampleRate;
            // The delay sweeps from 2 samples to 2 + depth, about 208 at 48 kHz and c = 1, well
            // inside the line.
            const float delayed = warbleDelay.read (2.0f + depth * (std::sin (dspTwoPi * warblePhase) + 1.0f) / 2.0f);
            warbleDelay.write (x);
            return softClip ((2.0f * c + 1.0f) * delayed);
        }

        case DistortionType::Bypass:
        case DistortionType::count:
            break;
    }
    // A type number outside the enum matches no case and also ends here.
    return x;
}
