#include "FilterPair.h"

#include "DspTypes.h"
#include "FilterFrame.h"
#include "FilterState.h"
#include "Formants.h"
#include "Phaser.h"

// Each path below takes the steps of processFilterPairPlain in an order that gives the
// same results: the share reads only the left state's cache entries, so it may come as
// soon as the left channel has brought them up to date, and each kernel after that
// touches its own channel alone.
namespace
{
// Types 1 to 26. The type is a constant here, so both kernels are straight code side by
// side and the two latency chains overlap.
template <int type>
VINDREL_FILTER_NOINLINE void mainTypePair (FilterState& left, FilterState& right, float& xL, float& xR,
                   const float (&cutoffHz)[2], const float (&resonance)[2], const float (&drive)[2]) noexcept
{
    const auto inL = filterFrameInput (left, xL, cutoffHz[0], resonance[0], drive[0]);
    const float gL = filterMainG (left, type, inL.fc);
    right.shareCoefficientsFrom (left, type, cutoffHz[1]);
    const auto inR = filterFrameInput (right, xR, cutoffHz[1], resonance[1], drive[1]);
    const float gR = filterMainG (right, type, inR.fc);

    const float yL = filterMainKernel (left, type, inL.x, gL, inL.r);
    const float yR = filterMainKernel (right, type, inR.x, gR, inR.r);
    xL = filterCheckedOutput (left, yL);
    xR = filterCheckedOutput (right, yR);
}

// The stage factors are the phaser's cache entry: the left channel's are current
// before the share, then both chains run as two lanes.
VINDREL_FILTER_NOINLINE void phaserPair (FilterState& left, FilterState& right, float& xL, float& xR, int type,
                 const float (&cutoffHz)[2], const float (&resonance)[2], const float (&drive)[2]) noexcept
{
    const int t = type - Phaser4;
    const int n = 4 * (t + 1);
    const auto inL = filterFrameInput (left, xL, cutoffHz[0], resonance[0], drive[0]);
    phaserPrepareStages (left, filterMainG (left, type, inL.fc), n, t);
    right.shareCoefficientsFrom (left, type, cutoffHz[1]);
    const auto inR = filterFrameInput (right, xR, cutoffHz[1], resonance[1], drive[1]);
    phaserPrepareStages (right, filterMainG (right, type, inR.fc), n, t);

    float yL = inL.x, yR = inR.x;
    phaserChainPair (left, right, yL, yR, inL.r, inR.r, n);
    xL = filterCheckedOutput (left, yL);
    xR = filterCheckedOutput (right, yR);
}

VINDREL_FILTER_NOINLINE void formantPair (FilterState& left, FilterState& right, float& xL, float& xR, int type,
                  const float (&cutoffHz)[2], const float (&resonance)[2], const float (&drive)[2]) noexcept
{
    const auto inL = filterFrameInput (left, xL, cutoffHz[0], resonance[0], drive[0]);
    filterMainG (left, type, inL.fc);
    if (! left.coefficientsCurrent (type, inL.fc))
        formantTypeCoefficients (left.coef, left.sampleRate, type, inL.fc);
    right.shareCoefficientsFrom (left, type, cutoffHz[1]);
    const auto inR = filterFrameInput (right, xR, cutoffHz[1], resonance[1], drive[1]);
    filterMainG (right, type, inR.fc);
    if (! right.coefficientsCurrent (type, inR.fc))
        formantTypeCoefficients (right.coef, right.sampleRate, type, inR.fc);

    const float yL = formantBank (left, inL.x, left.coef, inL.r);
    const float yR = formantBank (right, inR.x, right.coef, inR.r);
    xL = filterCheckedOutput (left, yL);
    xR = filterCheckedOutput (right, yR);
}
} // namespace

void processFilterPairOwnPath (FilterState& left, FilterState& right, float& xL, float& xR, int type,
                               const float (&cutoffHz)[2], const float (&resonance)[2], const float (&drive)[2]) noexcept
{
    switch (type)
    {
#define VINDREL_MAIN_TYPE_PAIR(T) \
        case T: mainTypePair<T> (left, right, xL, xR, cutoffHz, resonance, drive); return;
        VINDREL_MAIN_TYPE_PAIR (Lowpass6)   VINDREL_MAIN_TYPE_PAIR (Lowpass12)  VINDREL_MAIN_TYPE_PAIR (Lowpass18)
        VINDREL_MAIN_TYPE_PAIR (Lowpass24)  VINDREL_MAIN_TYPE_PAIR (Lowpass36)  VINDREL_MAIN_TYPE_PAIR (Lowpass48)
        VINDREL_MAIN_TYPE_PAIR (Highpass6)  VINDREL_MAIN_TYPE_PAIR (Highpass12) VINDREL_MAIN_TYPE_PAIR (Highpass18)
        VINDREL_MAIN_TYPE_PAIR (Highpass24) VINDREL_MAIN_TYPE_PAIR (Highpass36) VINDREL_MAIN_TYPE_PAIR (Highpass48)
        VINDREL_MAIN_TYPE_PAIR (Bandpass6)  VINDREL_MAIN_TYPE_PAIR (Bandpass12) VINDREL_MAIN_TYPE_PAIR (Bandpass24)
        VINDREL_MAIN_TYPE_PAIR (Peak)       VINDREL_MAIN_TYPE_PAIR (Notch12)    VINDREL_MAIN_TYPE_PAIR (Notch24)
        VINDREL_MAIN_TYPE_PAIR (Allpass12)  VINDREL_MAIN_TYPE_PAIR (Allpass24)  VINDREL_MAIN_TYPE_PAIR (MoogLp24)
        VINDREL_MAIN_TYPE_PAIR (MoogLp12)   VINDREL_MAIN_TYPE_PAIR (MoogBp)     VINDREL_MAIN_TYPE_PAIR (MoogHp)
        VINDREL_MAIN_TYPE_PAIR (DiodeLp18)  VINDREL_MAIN_TYPE_PAIR (DriveLp12)
#undef VINDREL_MAIN_TYPE_PAIR

        case Phaser4:
        case Phaser8:
        case Phaser12:
            phaserPair (left, right, xL, xR, type, cutoffHz, resonance, drive);
            return;

        case FormantA:
        case FormantE:
        case FormantI:
        case FormantO:
        case FormantU:
        case VocalMorph:
            formantPair (left, right, xL, xR, type, cutoffHz, resonance, drive);
            return;

        default:
            // Not reached: filterPairHasOwnPath holds for the type.
            processFilterPairPlain (left, right, xL, xR, type, cutoffHz, resonance, drive);
            return;
    }
}
