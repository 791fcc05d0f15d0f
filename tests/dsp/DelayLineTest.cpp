/*
 * Checks the length, clearing, interpolation and delay limits of DelayLine, partly by looking at
 * its public buffer, mask and write index. Most reads rely on one convention: a delay of 1 is the
 * sample written last. The fixture leaves a single 1 in a cleared line, while the later tests
 * write a ramp whose values tell which sample was read.
 */
#include "DSP/DelayLine.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST (DelayLine, DefaultHoldsEightSilentSamples)
{
    DelayLine line;
    EXPECT_EQ (line.buffer.size(), 8u);
    EXPECT_EQ (line.mask, 7);
    EXPECT_EQ (line.writeIndex, 0);
    EXPECT_EQ (line.read (1.0f), 0.0f);
}

TEST (DelayLine, SizeIsThePowerOfTwoAboveTheRequestPlusFour)
{
    // The length is the smallest power of two not below request + 4: 12 + 4 = 16 fits exactly, 13
    // + 4 = 17 needs 32.
    const struct { int32_t request; size_t length; } cases[] = {
        { 4, 8 }, { 5, 16 }, { 12, 16 }, { 13, 32 }, { 5520, 8192 }, { 6008, 8192 }, { 12008, 16384 },
    };
    for (const auto& c : cases)
    {
        DelayLine line;
        line.setSize (c.request);
        EXPECT_EQ (line.buffer.size(), c.length) << "request " << c.request;
        EXPECT_EQ (line.mask, static_cast<int32_t> (c.length) - 1);
        EXPECT_EQ (line.writeIndex, 0);
    }
}

TEST (DelayLine, SetSizeClearsOldSamples)
{
    DelayLine line;
    line.setSize (100);
    for (int n = 0; n < 50; ++n)
        line.write (1.0f);
    line.setSize (100);
    for (float d = 1.0f; d < 120.0f; d += 1.0f)
        EXPECT_EQ (line.read (d), 0.0f);
}

class DelayLineAfterOneWrite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The 0.7s are there for clear() to remove; any left behind would show up in the
        // interpolated reads.
        line.setSize (100);
        for (int n = 0; n < 30; ++n)
            line.write (0.7f);
        line.clear();
        line.write (1.0f);
    }
    DelayLine line;
};

TEST_F (DelayLineAfterOneWrite, ReadsInterpolateBetweenSteps)
{
    // Delays below 1, negative ones and NaN all have to read as a delay of 1.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct { float delay, expected; } cases[] = {
        { 1.0f, 1.0f }, { 2.0f, 0.0f }, { 1.5f, 0.5f }, { 1.25f, 0.75f },
        { 0.2f, 1.0f }, { -5.0f, 1.0f }, { 0.0f, 1.0f }, { nan, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (line.read (c.delay), c.expected) << "delay " << c.delay;
}

TEST_F (DelayLineAfterOneWrite, ClearKeepsTheLength)
{
    line.clear();
    EXPECT_EQ (line.buffer.size(), 128u);
    EXPECT_EQ (line.writeIndex, 0);
    EXPECT_EQ (line.read (1.0f), 0.0f);
}

TEST (DelayLine, LongDelaysReadAtLengthMinusThree)
{
    DelayLine line;
    line.setSize (5520);
    ASSERT_EQ (line.buffer.size(), 8192u);
    // Sample n holds n, so a read of delay d returns (written - d).
    for (int n = 0; n < 9000; ++n)
        line.write (static_cast<float> (n));
    const float newest = 8999.0f;
    EXPECT_FLOAT_EQ (line.read (8189.0f), newest + 1.0f - 8189.0f);
    for (const float d : { 8190.0f, 9000.0f, 1.0e9f, std::numeric_limits<float>::infinity() })
        EXPECT_FLOAT_EQ (line.read (d), line.read (8189.0f)) << "delay " << d;
}

TEST (DelayLine, WrapsAcrossTheBufferEnd)
{
    DelayLine line; // 8 samples
    for (int n = 0; n < 21; ++n)
        line.write (static_cast<float> (n));
    // Newest is 20; delays up to length - 3 = 5 are readable.
    EXPECT_FLOAT_EQ (line.read (1.0f), 20.0f);
    EXPECT_FLOAT_EQ (line.read (5.0f), 16.0f);
    EXPECT_FLOAT_EQ (line.read (4.5f), 16.5f);
    EXPECT_FLOAT_EQ (line.read (7.0f), 16.0f);
}
} // namespace
