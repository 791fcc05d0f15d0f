#include "FilterPair.h"

#include "FilterState.h"

void processFilterPair (FilterState& left, FilterState& right, float& xL, float& xR, int type,
                        const float (&cutoffHz)[2], const float (&resonance)[2], const float (&drive)[2]) noexcept
{
    xL = left.process (xL, type, cutoffHz[0], resonance[0], drive[0]);
    right.shareCoefficientsFrom (left, type, cutoffHz[1]);
    xR = right.process (xR, type, cutoffHz[1], resonance[1], drive[1]);
}
