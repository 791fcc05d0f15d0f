/*
 * Turns a stereo input into the wet output of one effect, a sample per call, with delay,
 * modulation and reverb types chosen by range. The delay and modulation types share two delay
 * lines: each call reads the old echoes, then writes the input plus feedback, so an output never
 * holds the input of the same call. prepare must come first, then configure, which sets the type
 * and the filter coefficients that process relies on. With the effect off, process leaves the
 * outputs as the caller set them.
 */
#include "FxUnit.h"

#include "DspPrimitives.h"
#include "DspTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Plain integers let the types serve as case labels and be compared by range, so the order of the
// enum matters.
constexpr int32_t id (FxType t) noexcept { return static_cast<int32_t> (t); }

// Steps of 1/128, halves away from zero.
inline float quantise (float v) noexcept
{
    // For example 0.3 becomes 38.4 steps, rounds to 38 and comes back as 0.296875.
    return std::round (v * 128.0f) * (1.0f / 128.0f);
}

// One subtraction is enough as long as the increment stays below 1: 0.9 plus 0.2 wraps to 0.1.
inline void advancePhase (float& phase, float increment) noexcept
{
    phase += increment;
    if (phase >= 1.0f)
        phase -= 1.0f;
}

// A delay that a sine sweeps from base up to base + depth samples.
inline float sweptDelay (float base, float depth, float phase) noexcept
{
    return base + depth * (std::sin (dspTwoPi * phase) + 1.0f) * 0.5f;
}
} // namespace

void FxUnit::prepare (double newSampleRate)
{
    sampleRate = static_cast<float> (newSampleRate);

    // 4.2 s: the longest FX time (4 s) plus the tape wobble and the right tape line's 0.3 %.
    const auto lineSize = 8 + static_cast<int> (4.2 * newSampleRate);
    for (auto& line : delay)
        line.setSize (lineSize);

    reverb.prepare (newSampleRate);
    rateTimeBits = 0xffffffffu; // the step depends on the rate

    clear();
    // No real type matches this, so the next configure counts as a type change.
    lastType = -1;
    wowPhase = 0.0f;
    flutterPhase = 0.0f;
    // An index at the end marks the batch as used up: the first tape sample then computes fresh
    // sines from the zeroed phases.
    wobbleIndex = wobbleBatch;
    modPhase = 0.0f;
}

// Fills a whole batch of tape sines at once. The two phases therefore run ahead of the sound by
// the part of the batch not yet played, and must not be read as the current position.
void FxUnit::computeWobbleAhead() noexcept
{
    const float sr = sampleRate;
    for (int k = 0; k < wobbleBatch; ++k)
    {
        advancePhase (wowPhase, 0.55f / sr);
        advancePhase (flutterPhase, 6.3f / sr);
        wobbleSine[0][k] = std::sin (dspTwoPi * wowPhase);
        wobbleSine[1][k] = std::sin (dspTwoPi * flutterPhase);
    }
    wobbleIndex = 0;
}

// Silences everything that could sound on: lines, filter states and reverb. The LFO and tape
// phases keep their place, as do the coefficients.
void FxUnit::clear() noexcept
{
    for (auto& line : delay)
        line.clear();
    lowState[0] = lowState[1] = 0.0f;
    highState[0] = highState[1] = 0.0f;
    reverb.reset();
}

void FxUnit::configure (int32_t newType, float newFeedback, float newTone, float timeMs) noexcept
{
    // A new type never inherits the old one's tail.
    if (newType != lastType)
    {
        clear();
        lastType = newType;
    }

    type = newType;
    feedback = newFeedback;
    tone = newTone;

    const float sr = sampleRate;
    // Tone 0 gives 400 Hz and tone 1 about 19.4 kHz; the cap takes over at low rates, such as 14.4
    // kHz at a rate of 32 kHz.
    const float toneHz = std::min (400.0f * std::exp2 (5.6f * tone), 0.45f * sr);
    // The share of the gap to the input that a one-pole closes per sample: about 0.051 for 400 Hz
    // at 48 kHz. A smaller value means a darker sound.
    toneCoef = 1.0f - std::exp (-dspTwoPi * toneHz / sr);
    highpassCoef = 1.0f - std::exp (-753.98224f / sr);

    if (type >= id (FxType::Ambience))
    {
        // Types count up from Ambience along the preset rows; a type past the last row gets the
        // last preset instead of reading beyond the table.
        const int row = std::min (type - id (FxType::Ambience), numReverbPresets - 1);
        reverb.configure (reverbPresets[row], feedback, tone, timeMs);
    }
}

void FxUnit::process (float inL, float inR, float timeMs, float& outL, float& outR) noexcept
{
    if (type <= id (FxType::Off))
        return;

    // The reverb types lie above the modulation types, so this test has to come before the one for
    // Chorus. The reverb took its time in configure and needs none here.
    if (type >= id (FxType::Ambience))
    {
        reverb.process (inL, inR, outL, outR);
        return;
    }

    if (type >= id (FxType::Chorus))
    {
        processModulation (inL, inR, timeMs, outL, outR);
        return;
    }

    // A NaN time would poison the read positions and the tape phases for good.
    if (std::isnan (timeMs))
        timeMs = 1.0f;

    const float sr = sampleRate;
    // 250 ms at 48 kHz is 12000 samples; times shorter than one sample, negative ones included,
    // are raised to one.
    const float d = std::max (timeMs * 0.001f * sr, 1.0f);
    const float fb = feedback;
    auto& left = delay[0];
    auto& right = delay[1];

    // Lowpass in the feedback path, with s naming the line that was read. Each call moves the
    // state on, so a line's echo goes through it once per sample.
    auto toned = [this] (float v, int s) noexcept { return onePoleSmooth (lowState[s], v, toneCoef); };

    switch (type)
    {
        case id (FxType::StereoDelay):
        {
            const float rL = left.read (d);
            const float rR = right.read (d);
            left.write (inL + fb * toned (rL, 0));
            right.write (inR + fb * toned (rR, 1));
            outL = rL;
            outR = rR;
            break;
        }

        case id (FxType::PingPong):
        {
            // Only the left line takes the input; the echoes then alternate sides.
            const float rL = left.read (d);
            const float rR = right.read (d);
            // Tone filtering aside, a pulse of 1 on both inputs comes out left at d with level 1,
            // right at 2d with fb, and left again at 3d with fb squared.
            left.write ((inL + inR) * 0.5f + fb * toned (rR, 1));
            right.write (fb * toned (rL, 0));
            outL = rL;
            outR = rR;
            break;
        }

        case id (FxType::CrossDelay):
        {
            const float rL = left.read (d);
            const float rR = right.read (1.5f * d);
            // Both echoes are filtered before either write because each feeds both lines. The
            // shares 0.7 and 0.3 add up to 1, so equal echoes on both sides come back at just fb.
            const float lowL = toned (rL, 0);
            const float lowR = toned (rR, 1);
            left.write (inL + fb * (0.7f * lowL + 0.3f * lowR));
            right.write (inR + fb * (0.3f * lowL + 0.7f * lowR));
            outL = rL;
            outR = rR;
            break;
        }

        case id (FxType::TapeDelay):
        {
            // The batch is refilled only when the tape type needs it, so the wobble stands still
            // while another type runs.
            if (wobbleIndex == wobbleBatch)
                computeWobbleAhead();
            const float wow = wobbleSine[0][wobbleIndex];
            const float flutter = wobbleSine[1][wobbleIndex];
            ++wobbleIndex;
            // Wow scales with the delay while flutter is a fixed 0.2 ms: 500 ms at 48 kHz is 24000
            // samples, moved by up to 84 for wow and 9.6 for flutter.
            const float t = d * (1.0f + 0.0035f * wow) + 0.0002f * sr * flutter;
            const float rL = left.read (t);
            const float rR = right.read (1.003f * t);
            // A touch above unity gain: the clipper, not the feedback, bounds the repeats.
            left.write (softClip (inL + 1.02f * fb * toned (rL, 0)));
            right.write (softClip (inR + 1.02f * fb * toned (rR, 1)));
            outL = rL;
            outR = rR;
            break;
        }

        case id (FxType::DubDelay):
        {
            const float rL = left.read (d);
            const float rR = right.read (d);
            // Half the coefficient darkens the repeats more than the tone setting alone. The
            // output takes the raw echo, so this filtering is first heard one repeat later.
            const float lowL = onePoleSmooth (lowState[0], rL, 0.5f * toneCoef);
            const float lowR = onePoleSmooth (lowState[1], rR, 0.5f * toneCoef);
            // Taking out the part below 120 Hz keeps the repeats from booming.
            const float highL = onePoleSmooth (highState[0], lowL, highpassCoef);
            const float highR = onePoleSmooth (highState[1], lowR, highpassCoef);
            // Subtracting the slow lowpass leaves the band above it. With fb near 1 the factor 1.1
            // lifts the loop past unity, and the clipper then holds the level.
            left.write (softClip (inL + 1.1f * fb * (lowL - highL)));
            right.write (softClip (inR + 1.1f * fb * (lowR - highR)));
            outL = rL;
            outR = rR;
            break;
        }

        case id (FxType::MultiTap):
        {
            // For d = 12000 the taps fall at 4000, 8000 and 12000 samples, with levels 0.45, 0.7
            // and 1 on the left and 0.7, 0.45 and 1 on the right.
            const float third = d / 3.0f;
            const float twoThirds = (2.0f * d) / 3.0f;
            const float rL = left.read (d);
            const float rR = right.read (d);
            // Mirrored taps; only the main taps feed back.
            outL = rL + 0.7f * left.read (twoThirds) + 0.45f * left.read (third);
            outR = rR + 0.7f * right.read (third) + 0.45f * right.read (twoThirds);
            left.write (inL + fb * toned (rL, 0));
            right.write (inR + fb * toned (rR, 1));
            break;
        }

        case id (FxType::Slapback):
        {
            // The time knob spans 40 to 160 ms over its first 2 s.
            const float c = std::clamp (timeMs / 2000.0f, 0.0f, 1.0f);
            // A time of 500 ms gives c = 0.25 and a 70 ms echo, with the right side 7 % later at
            // 74.9 ms.
            const float s = (40.0f + 120.0f * c) * 0.001f * sr;
            const float rL = left.read (s);
            const float rR = right.read (1.07f * s);
            left.write (inL + 0.4f * fb * toned (rL, 0));
            right.write (inR + 0.4f * fb * toned (rR, 1));
            outL = rL;
            outR = rR;
            break;
        }

        case id (FxType::LoFiDelay):
        {
            const float rL = left.read (d);
            const float rR = right.read (d);
            const float lowL = onePoleSmooth (lowState[0], rL, 0.35f * toneCoef);
            const float lowR = onePoleSmooth (lowState[1], rR, 0.35f * toneCoef);
            // Rounding what enters the line means each repeat is rounded again, and once the sum
            // falls below 1/256 it becomes 0, so the tail ends in true silence.
            left.write (quantise (inL + fb * lowL));
            right.write (quantise (inR + fb * lowR));
            outL = rL;
            outR = rR;
            break;
        }

        default:
            break;
    }
}

void FxUnit::processModulation (float inL, float inR, float timeMs, float& outL, float& outR) noexcept
{
    if (std::isnan (timeMs)) // would stick in the LFO phase
        timeMs = 1.0f;

    const float sr = sampleRate;

    // The logarithm and power run only when the time changes. The key set by prepare is a NaN
    // pattern, which cannot match here because NaN was replaced above.
    uint32_t timeBits;
    std::memcpy (&timeBits, &timeMs, sizeof timeBits);
    if (timeBits != rateTimeBits)
    {
        // The time knob sets the LFO rate: 0.05 Hz at 1 ms up to 6.4 Hz at 2 s.
        const float u = std::clamp (std::log (std::max (timeMs, 1.0f)) / std::log (2000.0f), 0.0f, 1.0f);
        // The scale is exponential: about 44.7 ms, the square root of 2000, gives u = 0.5 and a
        // rate near 0.57 Hz.
        const float rate = 0.05f * std::exp2 (7.0f * u);
        rateStep = rate / sr;
        rateTimeBits = timeBits;
    }
    advancePhase (modPhase, rateStep);

    const float p = modPhase;
    const float ms = 0.001f * sr;
    const float fb = feedback;
    auto& left = delay[0];
    auto& right = delay[1];

    switch (type)
    {
        case id (FxType::Chorus):
        {
            // At tone 1 the delay sweeps from 12 to 17.5 ms. The right side runs a quarter cycle
            // ahead for width; its phase may pass 1 because the sine repeats.
            const float depth = (5.0f * tone + 0.5f) * ms;
            const float rL = left.read (sweptDelay (12.0f * ms, depth, p));
            const float rR = right.read (sweptDelay (12.0f * ms, depth, p + 0.25f));
            left.write (inL + 0.7f * fb * rL);
            right.write (inR + 0.7f * fb * rR);
            outL = rL;
            outR = rR;
            break;
        }

        case id (FxType::Flanger):
        {
            // At tone 1 the sweep covers 0.4 to 4.1 ms. The factor 0.92 below keeps the loop under
            // unity for feedback up to 1.
            const float depth = (3.5f * tone + 0.2f) * ms;
            const float rL = left.read (sweptDelay (0.4f * ms, depth, p));
            const float rR = right.read (sweptDelay (0.4f * ms, depth, p + 0.15f));
            left.write (inL + 0.92f * fb * rL);
            right.write (inR + 0.92f * fb * rR);
            outL = rL;
            outR = rR;
            break;
        }

        case id (FxType::Ensemble):
        {
            const float depth = (2.5f * tone + 0.3f) * ms;
            float sumL = 0.0f;
            float sumR = 0.0f;
            for (int i = 0; i < 3; ++i)
            {
                // Three voices a third of a cycle apart; the right side's extra sixth places its
                // voices midway between the left ones.
                const float offset = static_cast<float> (i) / 3.0f;
                sumL += left.read (sweptDelay (10.0f * ms, depth, p + offset));
                sumR += right.read (sweptDelay (10.0f * ms, depth, p + offset + 1.0f / 6.0f));
            }
            outL = 0.45f * sumL;
            outR = 0.45f * sumR;
            // The scaled mix is fed back, not the raw sum: three voices in step give 1.35 times
            // the signal, so the loop gain peaks at 0.675 fb.
            left.write (inL + 0.5f * fb * outL);
            right.write (inR + 0.5f * fb * outR);
            break;
        }

        case id (FxType::Doubler):
        {
            // Each side's double comes from the other side's input.
            const float depth = (0.8f * tone + 0.2f) * ms;
            // Here the sine swings both ways around the base, so at tone 1 the left delay spans 17
            // to 19 ms and the right 26 to 28 ms, a quarter cycle apart.
            const float rL = left.read (18.0f * ms + depth * std::sin (dspTwoPi * p));
            const float rR = right.read (27.0f * ms + depth * std::cos (dspTwoPi * p));
            left.write (inR + 0.3f * fb * rL);
            right.write (inL + 0.3f * fb * rR);
            outL = rL;
            outR = rR;
            break;
        }

        default:
            break;
    }
}
