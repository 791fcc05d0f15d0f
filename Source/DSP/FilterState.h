#pragma once

#include "DelayLine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

// State of one filter on one channel. Every type shares these arrays: changing the
// type resets nothing, so a type that takes over a stage starts from what the last
// one left there.
struct FilterState
{
    float sampleRate = 44100.0f;
    float svf[12] {};          // six SVF stages, stage n at 2n and 2n + 1
    float allpass[12] {};      // phaser stages; 0 and 1 are also the one-pole states
    float ladder[4] {};        // ladder poles; the diode type uses the first three
    DelayLine comb;            // comb types
    float combDamp = 0.0f;
    float phaserFeedback = 0.0f;
    float phaserG = 0.0f;      // g of the last phaser step, 0 before the first
    float carrierPhase = 0.0f; // 0 to 1
    float holdPhase = 1.0f;    // 1 so the first resample call takes a sample at once
    float heldSample = 0.0f;
    float phaserSpread[3][12] {}; // stage frequency ratios for 4, 8 and 12 stages

    // g = tan(pi fc / sampleRate) for the last limited cutoff and rate: a steady cutoff
    // costs no tangent per sample. A pure function of its key, so reset keeps it.
    float gKeyCutoff = -1.0f;
    float gKeyRate = 0.0f;
    float gCached = 0.0f;

    // Sets the rate, sizes the comb line, fills the phaser ratios and resets. Allocates.
    void prepare (double newSampleRate);

    // Clears every running state; the rate, comb length and phaser ratios stay.
    void reset() noexcept;

    // Becomes a copy of other, caches included. The comb lines of two states prepared at
    // one rate have one size, so the copy reuses this state's storage and allocates
    // nothing; with lines of different sizes nothing is copied and false comes back.
    bool copyRunningStateFrom (const FilterState& other) noexcept;

    // One sample through the given type. Non-finite or runaway output resets the
    // state and yields 0 for that sample.
    float process (float x, int type, float cutoffHz, float resonance, float drive) noexcept;

    // Coefficients of the special types that cost a tangent or a logarithm each (the
    // formant, octave, M, W and duo types), for the last type, limited cutoff and rate.
    // A pure function of the key like gCached; a key type of -1 means none yet, since a
    // NaN cutoff would match a NaN key.
    int coefKeyType = -1;
    float coefKeyCutoff = std::numeric_limits<float>::quiet_NaN();
    float coefKeyRate = std::numeric_limits<float>::quiet_NaN();
    int coefMask = 0;   // bands in use, for the types that skip bands above the top
    float coef[6] {};

    // Phaser stage factors gi / (1 + gi) for the last g, spread row t and stage count n
    // (key 16 t + n, -1: none).
    int phaserKey = -1;
    float phaserKeyG = std::numeric_limits<float>::quiet_NaN();
    float phaserFactor[12] {};

    // The ladder and diode types' loop coefficients for the last g and limited
    // resonance (kind 0 ladder, 1 diode, -1 none): a steady cutoff costs no square root
    // and no division for them.
    struct LadderCoefficients
    {
        int kind = -1;
        float keyG = 0.0f, keyR = 0.0f;
        float fb = 0.0f, W = 0.0f, G = 0.0f, G2 = 0.0f, G3 = 0.0f, denominator = 1.0f;
    };
    LadderCoefficients ladderCoef;

    // Bit equality: exact for the cache keys, NaN included, and free of -Wfloat-equal.
    static bool sameBits (float a, float b) noexcept
    {
        uint32_t ua, ub;
        std::memcpy (&ua, &a, sizeof ua);
        std::memcpy (&ub, &b, sizeof ub);
        return ua == ub;
    }

    // True when coef holds the values for this type and limited cutoff at the current
    // rate. Otherwise takes the new key and returns false: the caller fills coef.
    bool coefficientsCurrent (int type, float fc) noexcept
    {
        if (type == coefKeyType && sameBits (fc, coefKeyCutoff) && sameBits (sampleRate, coefKeyRate))
            return true;
        coefKeyType = type;
        coefKeyCutoff = fc;
        coefKeyRate = sampleRate;
        return false;
    }

    // The cutoff held within 10 Hz .. 0.45 * sampleRate, as process uses it.
    float limitedCutoff (float cutoffHz) const noexcept
    {
        return cutoffHz < 10.0f ? 10.0f : std::min (cutoffHz, 0.45f * sampleRate);
    }

    // Takes over the cached coefficients of another state that already ran this sample
    // on the same type and cutoff, as the two channels of a filter mostly do. Each entry
    // is a pure function of its key (same rate, same phaser ratios), so an entry copied
    // with its key gives exactly what computing it here would.
    inline void shareCoefficientsFrom (const FilterState& other, int type, float cutoffHz) noexcept;

    // Forgets every cached coefficient, the main g included, so that the next sample
    // computes them afresh. Results do not change: the tests use it to prove that.
    void invalidateCoefficientCaches() noexcept
    {
        gKeyCutoff = -1.0f;
        coefKeyType = -1;
        coefKeyCutoff = std::numeric_limits<float>::quiet_NaN();
        phaserKey = -1;
        phaserKeyG = std::numeric_limits<float>::quiet_NaN();
        ladderCoef.kind = -1;
    }
};

inline void FilterState::shareCoefficientsFrom (const FilterState& other, int type, float cutoffHz) noexcept
{
    if (! sameBits (sampleRate, other.sampleRate))
        return;
    const float fc = limitedCutoff (cutoffHz);
    if (! sameBits (fc, gKeyCutoff) && sameBits (fc, other.gKeyCutoff) && sameBits (sampleRate, other.gKeyRate))
    {
        gKeyCutoff = other.gKeyCutoff;
        gKeyRate = other.gKeyRate;
        gCached = other.gCached;
    }
    if (! (type == coefKeyType && sameBits (fc, coefKeyCutoff) && sameBits (sampleRate, coefKeyRate))
        && type == other.coefKeyType && sameBits (fc, other.coefKeyCutoff) && sameBits (sampleRate, other.coefKeyRate))
    {
        coefKeyType = other.coefKeyType;
        coefKeyCutoff = other.coefKeyCutoff;
        coefKeyRate = other.coefKeyRate;
        coefMask = other.coefMask;
        std::copy (std::begin (other.coef), std::end (other.coef), std::begin (coef));
    }
    // The phaser factors are keyed on g itself, which the other state has just used.
    // The ratios are compared last: they cost the most and nearly always agree.
    if (other.phaserKey >= 0 && sameBits (other.phaserKeyG, gCached)
        && ! (phaserKey == other.phaserKey && sameBits (phaserKeyG, other.phaserKeyG))
        && std::memcmp (phaserSpread, other.phaserSpread, sizeof (phaserSpread)) == 0)
    {
        phaserKey = other.phaserKey;
        phaserKeyG = other.phaserKeyG;
        std::copy (std::begin (other.phaserFactor), std::end (other.phaserFactor), std::begin (phaserFactor));
    }
}
