// When the two channels of a filter part after running alike, the right state takes a
// copy of the left one. The copy must carry on exactly as the original does, for every
// type, and two lines of different sizes must refuse it.
#include <DSP/DspTypes.h>
#include <DSP/FilterState.h>

#include <gtest/gtest.h>

#include "BitTestSupport.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr uint32_t noiseSeed = 4219;
} // namespace

TEST (FilterStateCopy, TheCopyCarriesOnAsTheOriginalForEveryType)
{
    for (int type = 0; type < numFilterTypes; ++type)
    {
        FilterState original, copy;
        original.prepare (48000.0);
        copy.prepare (48000.0);
        TestNoise a { noiseSeed }, b { 77 };
        // Different histories, the copy's under another type and cutoff.
        for (int n = 0; n < 700; ++n)
        {
            original.process (a.next(), type, 300.0f + 2.0f * (float) n, 0.8f, 2.0f);
            copy.process (b.next(), (type + 17) % numFilterTypes, 5000.0f, 0.3f, 1.0f);
        }
        ASSERT_TRUE (copy.copyRunningStateFrom (original));
        for (int n = 0; n < 700; ++n)
        {
            const float x = a.next();
            const float cutoff = 1700.0f + 1500.0f * x;
            const float y0 = original.process (x, type, cutoff, 0.8f, 2.0f);
            const float y1 = copy.process (x, type, cutoff, 0.8f, 2.0f);
            ASSERT_EQ (bitsOf (y0), bitsOf (y1)) << "type " << type << ", sample " << n;
        }
    }
}

TEST (FilterStateCopy, LinesOfDifferentSizesAreNotCopied)
{
    FilterState at48, at96;
    at48.prepare (48000.0);
    at96.prepare (96000.0);
    for (int n = 0; n < 100; ++n)
        at48.process (0.5f, CombPlus, 800.0f, 0.5f, 1.0f);
    EXPECT_FALSE (at96.copyRunningStateFrom (at48));
    EXPECT_FLOAT_EQ (at96.sampleRate, 96000.0f);
    EXPECT_EQ (at96.comb.buffer.size(), 16384u);
    for (const float v : at96.comb.buffer)
        ASSERT_EQ (v, 0.0f);
}
