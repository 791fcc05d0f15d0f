// The phaser chain forms each stage's output one step shorter along its latency chain
// and checks it against the plain formula, falling back to the plain way where they
// differ. Both must agree to the bit everywhere: normal signals, states down in the
// subnormal range (with and without flush-to-zero), states close to overflow, and
// non-finite input.
#include <DSP/FilterState.h>
#include <DSP/Phaser.h>

#include <gtest/gtest.h>

#include "BitTestSupport.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
constexpr uint32_t noiseSeed = 8191;
} // namespace

TEST (PhaserChain, MatchesThePlainChainToTheBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Scale of the starting states and of the input.
    const float scales[] = { 0.5f, 1.0e-30f, 1.0e-37f, 1.0e-38f, 4.0e-39f, 1.0e-41f, 1.0e-45f, 1.0e37f, 3.0e38f };
    for (int t = 0; t < 3; ++t)
        for (bool flush : { false, true })
            for (float scale : scales)
            {
                const int n = 4 * (t + 1);
                SCOPED_TRACE (testing::Message() << n << " stages, scale " << scale << (flush ? ", flush to zero" : ""));
                const FloatMode mode (flush);
                TestNoise noise { noiseSeed };
                FilterState fast, plain;
                fast.prepare (48000.0);
                plain.prepare (48000.0);
                for (int i = 0; i < 12; ++i)
                    fast.allpass[i] = plain.allpass[i] = scale * noise.next();
                fast.phaserFeedback = plain.phaserFeedback = scale * noise.next();
                for (int k = 0; k < 600; ++k)
                {
                    const float g = std::tan (3.1415927f * 1200.0f * std::exp2 (2.0f * std::sin (0.03f * static_cast<float> (k))) / 48000.0f);
                    float x = k % 4 == 0 ? scale * noise.next() : 0.0f;
                    if (k == 300)
                        x = inf;
                    if (k == 450)
                        x = nan;
                    const float r = k % 100 < 50 ? 1.0f : 0.3f;
                    phaserPrepareStages (fast, g, n, t);
                    phaserPrepareStages (plain, g, n, t);
                    const float a = phaserChain (fast, x, r, n);
                    const float b = phaserChainPlain (plain, x, r, n);
                    ASSERT_EQ (bitsOf (a), bitsOf (b)) << "sample " << k;
                    ASSERT_EQ (bitsOf (fast.phaserFeedback), bitsOf (plain.phaserFeedback)) << "sample " << k;
                    for (int i = 0; i < 12; ++i)
                        ASSERT_EQ (bitsOf (fast.allpass[i]), bitsOf (plain.allpass[i])) << "sample " << k << ", stage " << i;
                    if (! std::isfinite (a)) // as the kernel's blow-up check would
                    {
                        fast.reset();
                        plain.reset();
                    }
                }
            }
}
