#pragma once

#include "DspTypes.h"
#include "FilterState.h"

// The types with a two-channel path of their own: 1 to 26 (SVF, ladder and drive types),
// the formants with Vocal Morph, and the phasers.
inline bool filterPairHasOwnPath (int type) noexcept
{
    return (type > Bypass && type <= DriveLp12) || (type >= FormantA && type <= VocalMorph)
        || (type >= Phaser4 && type <= Phaser12);
}

// The three plain calls that a pair of channels stands for.
inline void processFilterPairPlain (FilterState& left, FilterState& right, float& xL, float& xR, int type,
                                    const float (&cutoffHz)[2], const float (&resonance)[2], const float (&drive)[2]) noexcept
{
    xL = left.process (xL, type, cutoffHz[0], resonance[0], drive[0]);
    right.shareCoefficientsFrom (left, type, cutoffHz[1]);
    xR = right.process (xR, type, cutoffHz[1], resonance[1], drive[1]);
}

// Those types' two-channel paths (the type must be one of them).
void processFilterPairOwnPath (FilterState& left, FilterState& right, float& xL, float& xR, int type,
                               const float (&cutoffHz)[2], const float (&resonance)[2], const float (&drive)[2]) noexcept;

// The two channels of one filter, one sample each, on one type: the results of
// processFilterPairPlain, bit for bit. The two channels
// are independent chains, so running them side by side lets them overlap. Inline so
// that the other types cost just the plain calls.
inline void processFilterPair (FilterState& left, FilterState& right, float& xL, float& xR, int type,
                               const float (&cutoffHz)[2], const float (&resonance)[2], const float (&drive)[2]) noexcept
{
    if (filterPairHasOwnPath (type))
    {
        processFilterPairOwnPath (left, right, xL, xR, type, cutoffHz, resonance, drive);
        return;
    }
    if (type == Bypass)
    {
        // Both inputs pass; the share still takes place, as after the plain calls.
        right.shareCoefficientsFrom (left, type, cutoffHz[1]);
        return;
    }
    processFilterPairPlain (left, right, xL, xR, type, cutoffHz, resonance, drive);
}
