/*
 * Runs one channel's filter a sample at a time: the frame limits the controls and conditions the
 * input, the type picks the kernel, and a last check guards what leaves. The kernels work on one
 * shared set of arrays, so prepare must come first to size the comb line and fill the phaser
 * ratios. Bypass returns before the frame and leaves the state as it was.
 */
#include "FilterState.h"

#include "DspPrimitives.h"
#include "DspTypes.h"
#include "FilterFrame.h"
#include "FilterLadder.h"
#include "FilterSpecialTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

void FilterState::prepare (double newSampleRate)
{
    sampleRate = static_cast<float> (newSampleRate);

    // A rate that is not a positive number must not reach the integer conversion.
    const double eighth = newSampleRate > 0.0 && newSampleRate < 8.0e6 ? newSampleRate / 8.0 : 0.0;
    // At 48 kHz this gives 6008 samples, enough for the longest comb period of 4800 at the 10 Hz
    // cutoff floor.
    comb.setSize (8 + static_cast<int32_t> (eighth));

    const int stageCounts[3] = { 4, 8, 12 };
    for (int t = 0; t < 3; ++t)
    {
        // Centring the exponent balances the ratios around 1: for four stages the powers of 1.18
        // are -1.5, -0.5, 0.5 and 1.5.
        const float centre = static_cast<float> (stageCounts[t] - 1) / 2.0f;
        for (int k = 0; k < 12; ++k)
            phaserSpread[t][k] = std::pow (1.18f, static_cast<float> (k) - centre);
    }
    // The phaser factors depend on the ratios just filled.
    invalidateCoefficientCaches();

    reset();
}

void FilterState::reset() noexcept
{
    std::fill (std::begin (svf), std::end (svf), 0.0f);
    std::fill (std::begin (allpass), std::end (allpass), 0.0f);
    std::fill (std::begin (ladder), std::end (ladder), 0.0f);
    comb.clear();
    combDamp = 0.0f;
    phaserFeedback = 0.0f;
    phaserG = 0.0f;
    carrierPhase = 0.0f;
    holdPhase = 1.0f;
    heldSample = 0.0f;
}

float FilterState::process (float x, int type, float cutoffHz, float resonance, float drive) noexcept
{
    if (type == Bypass)
        return x;

    const auto in = filterFrameInput (*this, x, cutoffHz, resonance, drive);
    x = in.x;
    const float fc = in.fc;
    const float r = in.r;
    const float g = filterMainG (*this, type, fc);

    // A type number at or past numFilterTypes goes to the main kernel too.
    const float y = type > DriveLp12 && type < numFilterTypes ? processSpecialType (*this, type, x, fc, r, g)
                                                              : filterMainKernel (*this, type, x, g, r);
    return filterCheckedOutput (*this, y);
}

bool FilterState::copyRunningStateFrom (const FilterState& other) noexcept
{
    if (comb.buffer.size() != other.comb.buffer.size())
        return false;
    *this = other; // equal sizes: the vector copies into the storage it has
    return true;
}
