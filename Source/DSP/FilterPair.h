#pragma once

struct FilterState;

// The two channels of one filter, one sample each, on one type. The same as
// left.process (xL, ...), then right.shareCoefficientsFrom (left, type, cutoffHz[1])
// and right.process (xR, ...): the results are those, bit for bit. The two channels
// are independent chains, so running them side by side lets them overlap.
void processFilterPair (FilterState& left, FilterState& right, float& xL, float& xR, int type,
                        const float (&cutoffHz)[2], const float (&resonance)[2], const float (&drive)[2]) noexcept;
