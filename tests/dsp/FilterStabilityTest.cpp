// Stability of every filter type under fixed settings, per-sample cutoff jumps and
// audio-rate FM, driven through FilterState::process as the signal chain drives it.
#include <DSP/DspTypes.h>
#include <DSP/FilterState.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr double sr = 44100.0;
constexpr int samples = 4096;
constexpr float maxDrive = 251.18864f; // 48 dB

struct Noise
{
    uint32_t seed;
    float next() noexcept
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float> ((seed >> 8) * (1.0 / 16777216.0)) * 2.0f - 1.0f;
    }
};

// The chain's cutoff law: log2 of the cutoff held within 3.3 .. 14.5.
float chainCutoff (float log2Cutoff)
{
    return std::exp2 (std::clamp (log2Cutoff, 3.3f, 14.5f));
}

// A reset leaves every running value at its cleared state; a type rarely gets there
// on its own while it is fed noise, so an exact 0 out of a cleared state that was not
// cleared before marks the guard.
bool looksCleared (const FilterState& s)
{
    for (const float v : s.svf)     if (v != 0.0f) return false;
    for (const float v : s.allpass) if (v != 0.0f) return false;
    for (const float v : s.ladder)  if (v != 0.0f) return false;
    return s.comb.writeIndex == 0 && s.combDamp == 0.0f && s.phaserFeedback == 0.0f
        && s.carrierPhase == 0.0f && s.holdPhase == 1.0f && s.heldSample == 0.0f;
}

bool combIsSilent (const FilterState& s)
{
    return std::all_of (s.comb.buffer.begin(), s.comb.buffer.end(), [] (float v) { return v == 0.0f; });
}

struct Run
{
    float peak = 0.0f;
    int guardResets = 0;
    int nonFinite = 0;
};

enum class Cutoff { fixed, jumps, squareFm };

// Noise at 0.25 through one type. squareFm is the chain with FM 1 and the oscillator
// on a 1 kHz square: the cutoff jumps between cutoff * 2^4 and cutoff / 2^4.
Run runType (int type, float cutoff, float resonance, float drive, Cutoff mode)
{
    FilterState state;
    state.prepare (sr);
    Noise input { 7 }, jumps { 99 };
    double squarePhase = 0.0;
    bool wasCleared = true;
    Run run;
    for (int n = 0; n < samples; ++n)
    {
        const float x = 0.25f * input.next();
        float c = cutoff;
        if (mode == Cutoff::jumps)
            c = chainCutoff (3.3f + 11.2f * (0.5f * jumps.next() + 0.5f));
        else if (mode == Cutoff::squareFm)
        {
            squarePhase += 1000.0 / sr;
            squarePhase -= std::floor (squarePhase);
            c = chainCutoff (std::log2 (cutoff) + (squarePhase < 0.5 ? 4.0f : -4.0f));
        }

        const float y = state.process (x, type, c, resonance, drive);
        if (! std::isfinite (y))
            ++run.nonFinite;
        const bool cleared = looksCleared (state);
        if (y == 0.0f && x != 0.0f && cleared && ! wasCleared && combIsSilent (state))
            ++run.guardResets;
        wasCleared = cleared;
        run.peak = std::max (run.peak, std::abs (y));
    }
    return run;
}

class FilterStability : public ::testing::TestWithParam<int> {};

TEST_P (FilterStability, FixedJumpingAndFrequencyModulatedSettings)
{
    const int type = GetParam();
    for (const float resonance : { 0.0f, 0.5f, 1.0f })
        for (const float cutoff : { 10.0f, 1000.0f, static_cast<float> (0.45 * sr) })
            for (const float drive : { 1.0f, maxDrive })
            {
                SCOPED_TRACE (::testing::Message() << "type " << type << ", resonance " << resonance
                                                   << ", cutoff " << cutoff << ", drive " << drive);
                const auto fixed = runType (type, cutoff, resonance, drive, Cutoff::fixed);
                EXPECT_EQ (fixed.nonFinite, 0);
                EXPECT_EQ (fixed.guardResets, 0);

                const auto jumping = runType (type, cutoff, resonance, drive, Cutoff::jumps);
                EXPECT_EQ (jumping.nonFinite, 0);
                EXPECT_EQ (jumping.guardResets, 0);

                const auto fm = runType (type, cutoff, resonance, drive, Cutoff::squareFm);
                EXPECT_EQ (fm.nonFinite, 0);
                EXPECT_EQ (fm.guardResets, 0);
            }
}

// The patch that made the phasers run away: cutoff 200 Hz, FM 1 from a 1 kHz square.
// FM that lifts a lowpass from 200 Hz to 3200 Hz lets sixteen times the noise band
// through, so the reference is the type's largest peak with FM at 0 anywhere on the
// way (200 Hz, 12.5 Hz and 3200 Hz). A loop that runs away overshoots it by orders
// of magnitude.
TEST_P (FilterStability, SquareFmPatchStaysNearTheUnmodulatedLevel)
{
    const int type = GetParam();
    const float cutoff = 200.0f;
    for (const float resonance : { 0.0f, 0.5f, 1.0f })
        for (const float drive : { 1.0f, maxDrive })
        {
            SCOPED_TRACE (::testing::Message() << "type " << type << ", resonance " << resonance << ", drive " << drive);
            float unmodulated = 0.0f;
            for (const float c : { cutoff, cutoff / 16.0f, cutoff * 16.0f })
                unmodulated = std::max (unmodulated, runType (type, c, resonance, drive, Cutoff::fixed).peak);

            const auto fm = runType (type, cutoff, resonance, drive, Cutoff::squareFm);
            EXPECT_EQ (fm.guardResets, 0);
            EXPECT_LE (fm.peak, 4.0f * unmodulated);
        }
}

INSTANTIATE_TEST_SUITE_P (AllTypes, FilterStability, ::testing::Range (0, static_cast<int> (numFilterTypes)));
} // namespace
