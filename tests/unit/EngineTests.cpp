// What the engine publishes for the display, which a VST3 host cannot see: the level
// meters and the sequencer step.
#include "EngineTestSupport.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int blockSize = 512;

class Engine : public ::testing::Test
{
protected:
    // Filter 1 on "Bypass" (filter 2 is by default), so that DC passes untouched.
    void SetUp() override
    {
        setParameter (processor, "f1_type", 0.0f);
        processor.prepareToPlay (48000.0, blockSize);
    }

    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer midi = {})
    {
        processor.processBlock (buffer, midi);
    }

    static juce::AudioBuffer<float> dc (float left, float right, int numSamples = blockSize)
    {
        juce::AudioBuffer<float> b (2, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            b.setSample (0, i, left);
            b.setSample (1, i, right);
        }
        return b;
    }

    VindrelProcessor processor;
};
} // namespace

TEST_F (Engine, MetersReadTheLouderChannelInDecibels)
{
    struct Case { float left, right, inputDb, outputDb; };
    // The output is held within 4 (12.04 dB); below -100 dB the meters floor.
    const Case cases[] = {
        { 1.0f, 0.5f, 0.0f, 0.0f },        { 0.5f, 0.25f, -6.0206f, -6.0206f }, { 0.0f, 0.0f, -100.0f, -100.0f },
        { 10.0f, 1.0f, 20.0f, 12.0412f },  { 1e-6f, 0.0f, -100.0f, -100.0f },   { -0.25f, 0.1f, -12.0412f, -12.0412f },
        { 0.1f, -0.5f, -6.0206f, -6.0206f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.left) + " / " + juce::String (c.right));
        auto buffer = dc (c.left, c.right);
        process (buffer);
        EXPECT_NEAR (processor.getInputLevelDb(), c.inputDb, 1e-3f);
        EXPECT_NEAR (processor.getOutputLevelDb(), c.outputDb, 1e-3f);
    }
}

TEST_F (Engine, EmptyBlockReadsSilenceAndStillHandlesItsMidi)
{
    // Slot 1: "Velocity" to "Output" at -1; the velocity starts at 1, so the first block
    // is silenced while its input reads 0 dB.
    setParameter (processor, "mod1_src", 7.0f);
    setParameter (processor, "mod1_dst", 23.0f);
    setParameter (processor, "mod1_amt", -1.0f);
    processor.prepareToPlay (48000.0, blockSize);

    auto loud = dc (1.0f, 1.0f);
    process (loud);
    EXPECT_NEAR (processor.getInputLevelDb(), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ (processor.getOutputLevelDb(), -100.0f);

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 64), 0);
    process (empty, midi);
    EXPECT_FLOAT_EQ (processor.getInputLevelDb(), -100.0f);
    EXPECT_FLOAT_EQ (processor.getOutputLevelDb(), -100.0f);

    auto next = dc (0.5f, 0.5f);
    process (next);
    EXPECT_NEAR (next.getSample (0, 0), 0.5f * (1.0f - 64.0f / 127.0f), 1e-6f);
}

TEST_F (Engine, CurrentStepStaysInThePatternDuringACountIn)
{
    // Host playing at 120 BPM from before the song start; "1/16" steps of 0.25 beats.
    // The step named after each block is the one the pattern reaches there, counted on
    // from the song start backwards, and never outside 0 .. length - 1.
    struct Case { int length; double start; };
    const Case cases[] = { { 16, -2.0 }, { 16, -0.01 }, { 5, -2.0 }, { 3, -1000.3 }, { 1, -0.6 }, { 7, -64.9 } };
    FixedPlayHead playHead;
    playHead.playing = true;
    processor.setPlayHead (&playHead);
    const double beatsPerBlock = blockSize / 48000.0 * 2.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("length ") + juce::String (c.length) + " from beat " + juce::String (c.start));
        setParameter (processor, "seq_len", (float) c.length);
        processor.prepareToPlay (48000.0, blockSize);
        double ppq = c.start;
        for (int b = 0; b < 40; ++b)
        {
            playHead.ppq = ppq;
            auto buffer = dc (0.0f, 0.0f);
            process (buffer);
            ppq += beatsPerBlock;

            const int step = processor.getCurrentStep();
            ASSERT_GE (step, 0) << "block " << b;
            ASSERT_LT (step, c.length) << "block " << b;
            const double steps = std::floor (ppq / 0.25);
            const int expected = (int) (steps - c.length * std::floor (steps / c.length));
            EXPECT_EQ (step, expected) << "block " << b << " ends at beat " << ppq;
        }
    }
    processor.setPlayHead (nullptr);
}

// An LFO that no slot reads skips its shape but keeps running. Against a processor whose
// slots read both LFOs at amount 0 (which adds nothing), the output must agree to the
// bit, before and after a slot starts reading them.
TEST (EngineSkippedWork, UnreadLfosMatchTheFullPathToTheBit)
{
    VindrelProcessor full, skipping;
    for (auto* p : { &full, &skipping })
    {
        setParameter (*p, "f2_type", 12.0f); // Highpass 48 after the Moog, in series
        setParameter (*p, "lfo1_phase", 90.0f);
        setParameter (*p, "lfo2_shape", 1.0f); // Triangle
        setParameter (*p, "lfo2_rate", 7.0f);
        p->prepareToPlay (48000.0, 256);
    }
    for (int k : { 1, 2 })
    {
        const auto id = "mod" + juce::String (k);
        setParameter (full, (id + "_src").toRawUTF8(), (float) k);  // LFO 1, LFO 2
        setParameter (full, (id + "_dst").toRawUTF8(), (float) k);  // F1 Cutoff, F2 Cutoff
    }
    juce::Random noise (5);
    for (int block = 0; block < 24; ++block)
    {
        if (block == 12)
            for (auto* p : { &full, &skipping })
            {
                setParameter (*p, "mod1_src", 1.0f);
                setParameter (*p, "mod1_dst", 1.0f);
                setParameter (*p, "mod1_amt", 0.4f);
                setParameter (*p, "mod2_src", 2.0f);
                setParameter (*p, "mod2_dst", 2.0f);
                setParameter (*p, "mod2_amt", -0.3f);
            }
        juce::AudioBuffer<float> a (2, 256), b (2, 256);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                a.setSample (ch, i, noise.nextFloat() - 0.5f);
        b.makeCopyOf (a);
        juce::MidiBuffer midi;
        full.processBlock (a, midi);
        skipping.processBlock (b, midi);
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), 256 * sizeof (float)), 0)
                << "block " << block << ", channel " << ch;
        ASSERT_EQ (full.getLfo1Value(), skipping.getLfo1Value()) << "block " << block;
    }
}
