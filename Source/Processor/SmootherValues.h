#pragma once

#include "EngineMath.h"
#include "VindrelProcessor.h"

// The linear smoothers and the parameter value each one follows, in their order.
// The FX time is not among them: its block target is the tempo-synced time.
template <typename Fn>
void VindrelProcessor::forEachSmootherValue (Fn&& fn)
{
    for (int f = 0; f < 2; ++f)
    {
        const auto& p = filterParams[f];
        auto& s = filterSmoothers[f];
        fn (s.cutoff, std::log2 (p.cutoff->load()));
        fn (s.reso, p.reso->load());
        fn (s.drive, p.drive->load());
        fn (s.mix, p.mix->load());
        fn (s.level, dbToGain (p.level->load()));
        fn (s.pan, p.pan->load());
        fn (s.fm, p.fm->load());
    }
    fn (inGainSmooth, dbToGain (inGainParam->load()));
    fn (outGainSmooth, dbToGain (outGainParam->load()));
    fn (mixSmooth, mixParam->load());
    fn (oscLevelSmooth, oscLevelParam->load());
    fn (oscTuneSmooth, oscTuneParam->load());
    fn (distDriveSmooth, distDriveParam->load());
    fn (distMixSmooth, distMixParam->load());
    fn (fxMixSmooth, fxMixParam->load());
    for (int i = 0; i < 8; ++i)
        fn (modAmtSmooth[i], modAmtParam[i]->load());
}
