// The display's data: the output spectrum from the analyser queue, and the cached
// response curves of the two filters.
#include "AllocationCounter.h"
#include "EngineTestSupport.h"
#include "Processor/DisplayScale.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// Checks what the display reads from the processor: a 240-point output spectrum and one response
// curve for each filter. Most spectrum tests push samples straight into the analyser queue, then
// call getSpectrum, which takes in what is waiting and moves the shown levels on by one step. The
// number and order of those calls therefore matter, since levels from earlier polls are still
// sinking. Curve tests set parameters, call getFilterResponse and use the heap bytes it takes to
// tell a recomputation from a cached answer. The last test polls both while another thread runs
// processBlock.
constexpr double sampleRate = 48000.0;
// Length of the spectrum and of each filter curve; a point index means a place on the same
// frequency grid in both.
constexpr int points = 240;

class Display : public ::testing::Test
{
protected:
    void SetUp() override { processor.prepareToPlay (sampleRate, 512); }

    // The running index carries over between calls, so two pushes at the same frequency join into
    // one unbroken sine. A click at the join would spread energy over other points.
    void pushSine (double hz, float amplitude, int count)
    {
        for (int i = 0; i < count; ++i, ++phaseIndex)
            processor.pushAnalyserSample (
                amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) phaseIndex / sampleRate));
    }

    void pushSilence (int count)
    {
        for (int i = 0; i < count; ++i)
            processor.pushAnalyserSample (0.0f);
    }

    // Returns the first of equal maxima, so a spectrum lying flat at the floor gives point 0.
    static int loudestPoint (const std::vector<float>& s)
    {
        return (int) (std::max_element (s.begin(), s.end()) - s.begin());
    }

    VindrelProcessor processor;
    juce::int64 phaseIndex = 0;
};

// Counts on the calling thread only. Scopes must not be nested, because closing the inner one
// would switch counting off for the outer one too.
std::size_t bytesAllocatedBy (const std::function<void()>& f)
{
    allocation::Counting scope;
    f();
    return scope.sofar().bytes;
}
} // namespace

//==============================================================================
// Spectrum

TEST_F (Display, WithoutNewAudioEveryPointFallsOneAndAHalfDecibelsAPoll)
{
    // Before any audio has arrived, all points rest on the floor of -120 dB.
    EXPECT_EQ (processor.getSpectrum(), std::vector<float> (points, -120.0f));

    pushSine (1000.0, 0.5f, 4096);
    auto previous = processor.getSpectrum();
    // Makes sure there is a high peak to fall from, so the loop tests more than points already on
    // the floor.
    ASSERT_GT (*std::max_element (previous.begin(), previous.end()), -10.0f);

    // 100 polls at 1.5 dB take off up to 150 dB, enough to bring a peak near 0 dB down to the
    // floor, which it reaches after 80.
    for (int poll = 0; poll < 100; ++poll)
    {
        const auto now = processor.getSpectrum();
        ASSERT_EQ (now.size(), (size_t) points);
        // A point at -3 dB must read -4.5 dB on the next poll, while one at -119 dB stops at -120
        // dB instead of going to -120.5.
        for (int i = 0; i < points; ++i)
            ASSERT_FLOAT_EQ (now[(size_t) i], std::max (previous[(size_t) i] - 1.5f, -120.0f))
                << "point " << i << ", poll " << poll;
        previous = now;
    }
    EXPECT_EQ (previous, std::vector<float> (points, -120.0f));
}

TEST_F (Display, SilenceInTheRingFallsAQuarterOfTheGapAPoll)
{
    pushSine (1000.0, 0.5f, 4096);
    auto previous = processor.getSpectrum();
    for (int poll = 0; poll < 3; ++poll)
    {
        pushSilence (4096); // fills the whole ring
        const auto now = processor.getSpectrum();
        for (int i = 0; i < points; ++i)
        {
            const float old = previous[(size_t) i];
            // With new but silent audio the fall is proportional: a point at 0 dB goes to -30,
            // then -52.5, then about -69.4 dB. This differs from the fixed 1.5 dB step used when
            // no samples arrive.
            ASSERT_NEAR (now[(size_t) i], old + (-120.0f - old) * 0.25f, 1e-3f) << "point " << i << ", poll " << poll;
        }
        previous = now;
    }
}

TEST_F (Display, ALouderPointRisesInOnePoll)
{
    // From silence at -120 dB straight to the sine's level, not part of the way.
    const double hz = displayBinFrequency (180);
    pushSine (hz, 0.5f, 4096);
    const auto first = processor.getSpectrum();
    pushSine (hz, 0.5f, 4096);
    const auto second = processor.getSpectrum();
    const int at = loudestPoint (first);
    EXPECT_EQ (at, 180);
    EXPECT_GT (first[(size_t) at], -1.6f);
    // If a rise were smoothed like a fall, the first reading would be near -90 dB and the second
    // clearly higher. Nearly equal readings show that the first poll already reached the full
    // level.
    EXPECT_NEAR (first[(size_t) at], second[(size_t) at], 0.05f);
}

TEST_F (Display, ASineReadsAtItsGridPoint)
{
    // A sine of amplitude 0.5 reads about 0 dB; between two bins it loses at most the
    // window's scalloping (about 1.4 dB). Below about 400 Hz the points lie closer than
    // the bins, and the loudest may be the neighbour nearer the stronger bin.
    struct Case { int point, slack; };
    // Slack is how many points the loudest one may lie away from the expected point; only the low
    // point 60 needs it.
    for (const auto& c : { Case { 60, 1 }, Case { 120, 0 }, Case { 160, 0 }, Case { 200, 0 }, Case { 230, 0 } })
    {
        SCOPED_TRACE (c.point);
        // A processor of its own for each case, since the peak of the previous tone would still be
        // sinking in a shared one.
        VindrelProcessor fresh;
        fresh.prepareToPlay (sampleRate, 512);
        const double hz = displayBinFrequency (c.point);
        for (int i = 0; i < 4096; ++i)
            fresh.pushAnalyserSample (0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate));
        const auto s = fresh.getSpectrum();
        EXPECT_NEAR (loudestPoint (s), c.point, c.slack);
        EXPECT_GT (s[(size_t) c.point], -1.6f);
        // The upper bound catches a scale that reads too high, which the lower bound alone would
        // let through.
        EXPECT_LT (s[(size_t) c.point], 0.1f);
    }
}

TEST_F (Display, OnlyTheNewest4096SamplesEnterTheTransform)
{
    const int early = 120, late = 200;
    // Together the two pushes are 12288 samples, fewer than the 16383 the queue can hold, so
    // nothing is dropped and the early tone is left out only because of its age.
    pushSine (displayBinFrequency (early), 0.5f, 8192);
    pushSine (displayBinFrequency (late), 0.5f, 4096);
    const auto s = processor.getSpectrum();
    EXPECT_EQ (loudestPoint (s), late);
    EXPECT_LT (s[(size_t) early], s[(size_t) late] - 60.0f);
}

TEST_F (Display, AFullQueueDropsTheNewestSamples)
{
    // Nobody polls: 16383 samples wait and what comes after them is dropped.
    const int kept = 120, dropped = 200;
    pushSine (displayBinFrequency (kept), 0.5f, 16383);
    // The first push fills the queue exactly, so this whole tone is lost. If new samples replaced
    // old ones instead, this tone would be the loudest.
    pushSine (displayBinFrequency (dropped), 0.5f, 20000);
    auto s = processor.getSpectrum();
    EXPECT_EQ (loudestPoint (s), kept);
    EXPECT_LT (s[(size_t) dropped], s[(size_t) kept] - 60.0f);

    // Once read, the queue takes samples again.
    pushSine (displayBinFrequency (dropped), 0.5f, 4096);
    // The poll above emptied the queue. The new tone rises to its level at once, while the old one
    // sinks by only part of its gap and may still be visible.
    s = processor.getSpectrum();
    EXPECT_EQ (loudestPoint (s), dropped);
}

TEST_F (Display, ProcessBlockFeedsTheAnalyserWithTheOutput)
{
    // Both filters "Bypass": the spectrum shows the input's tone.
    setParameter (processor, "f1_type", 0.0f);
    // Prepares again after the type change, so processing starts with the bypass already set.
    processor.prepareToPlay (sampleRate, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const double hz = displayBinFrequency (150);
    // Eight blocks of 512 give 4096 samples, just enough to fill the analyser's window with the
    // tone.
    for (int b = 0; b < 8; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (b * 512 + i) / sampleRate));
        processor.processBlock (buffer, midi);
    }
    const auto s = processor.getSpectrum();
    EXPECT_EQ (loudestPoint (s), 150);
    EXPECT_GT (s[150], -1.6f);
}

//==============================================================================
// Filter curves

TEST_F (Display, BypassAndZeroMixGiveAFlatCurveAtTheLevel)
{
    // Bypass must ignore the mix, and a mix of 0 must ignore the filter type, but the level
    // applies in both cases.
    struct Case { float type, level, mix; };
    // Type 0 "Bypass", 21 "Moog LP 24dB".
    const Case cases[] = { { 0, 0, 1 }, { 0, -6, 0.3f }, { 0, 12, 0 }, { 21, -18, 0 }, { 21, 0, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("type ") + juce::String (c.type) + " level " + juce::String (c.level)
                      + " mix " + juce::String (c.mix));
        setParameter (processor, "f2_type", c.type);
        setParameter (processor, "f2_level", c.level);
        setParameter (processor, "f2_mix", c.mix);
        // Filter indices count from zero here, so 1 is the filter whose parameter ids start with
        // f2.
        const auto curve = processor.getFilterResponse (1);
        ASSERT_EQ (curve.size(), (size_t) points);
        for (int i = 0; i < points; ++i)
            ASSERT_NEAR (curve[(size_t) i], c.level, 0.01f) << "point " << i;
    }
}

TEST_F (Display, LowpassCurvePassesLowAndCutsHigh)
{
    // "Lowpass 24dB" at 1 kHz without resonance, level 0 dB.
    setParameter (processor, "f1_type", 4.0f);
    setParameter (processor, "f1_cutoff", 1000.0f);
    setParameter (processor, "f1_reso", 0.0f);
    const auto curve = processor.getFilterResponse (0);
    // Turns a frequency into its point on a logarithmic grid from 20 Hz (point 0) to 20 kHz (point
    // 239). 100 Hz gives 55.7, so point 56, and 8 kHz gives 207.3, so point 207.
    auto pointNear = [] (float hz) { return (size_t) std::lround (239.0 * std::log (hz / 20.0) / std::log (1000.0)); };
    EXPECT_NEAR (curve[pointNear (100.0f)], 0.0f, 1.0f);
    // 8 kHz is three octaves above the cutoff, where a slope of 24 dB per octave gives about -72
    // dB.
    EXPECT_LT (curve[pointNear (8000.0f)], -60.0f);
    // Curves have their own floor of -100 dB, higher than the spectrum's -120 dB.
    EXPECT_GE (*std::min_element (curve.begin(), curve.end()), -100.0f);
}

TEST_F (Display, FilterIndexIsHeldToTheTwoFilters)
{
    setParameter (processor, "f1_type", 0.0f);
    setParameter (processor, "f1_level", -6.0f);
    setParameter (processor, "f2_level", 3.0f);
    // An index below the range must answer for filter 1 and one above it for filter 2. The two
    // levels differ, so the value shows which filter answered.
    EXPECT_NEAR (processor.getFilterResponse (-3)[100], -6.0f, 0.01f);
    EXPECT_NEAR (processor.getFilterResponse (7)[100], 3.0f, 0.01f);
}

TEST_F (Display, CurveIsRecomputedOnlyWhenItsSettingsChange)
{
    // Filter 1 at its default "Moog LP 24dB", 1200 Hz. A recomputation takes an 8192-float
    // work buffer; a cached answer only copies the 240 points.
    const std::size_t workBuffer = 8192 * sizeof (float);
    std::vector<float> curve;
    // Returns the bytes taken and, as a side effect, stores the new answer in curve, so a poll has
    // to come before each comparison of curves. The work buffer is 32768 bytes, while 240 floats
    // need only 960.
    auto poll = [&] { return bytesAllocatedBy ([&] { curve = processor.getFilterResponse (0); }); };

    EXPECT_GE (poll(), workBuffer) << "first call";
    const auto original = curve;
    EXPECT_LT (poll(), workBuffer) << "same settings";
    EXPECT_EQ (curve, original);

    struct Change { const char* id; float value; bool recomputes; };
    // Changes add up, as no value is put back. Drive, pan, FM, modulation and the other filter's
    // cutoff must leave filter 1's curve alone; its cutoff, resonance, mix, level and type must
    // renew it.
    const Change changes[] = {
        { "f1_drive", 24.0f, false }, { "f1_pan", -0.5f, false }, { "f1_fm", 0.8f, false },
        { "mod1_src", 1.0f, false },  { "mod1_dst", 1.0f, false }, { "mod1_amt", 1.0f, false },
        { "f2_cutoff", 500.0f, false }, { "f1_cutoff", 600.0f, true }, { "f1_reso", 0.8f, true },
        { "f1_mix", 0.5f, true },     { "f1_level", -6.0f, true }, { "f1_type", 7.0f, true },
    };
    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.id);
        const auto before = curve;
        // Set outside the measured call, so allocations made by changing the parameter do not
        // count as a recomputation.
        setParameter (processor, c.id, c.value);
        if (c.recomputes)
        {
            EXPECT_GE (poll(), workBuffer);
            EXPECT_NE (curve, before);
            EXPECT_LT (poll(), workBuffer) << "cached again";
        }
        else
        {
            EXPECT_LT (poll(), workBuffer);
            EXPECT_EQ (curve, before);
        }
    }

    // No parameter changes here, so the sample rate itself has to be among the settings the cache
    // compares.
    processor.prepareToPlay (96000.0, 512);
    EXPECT_GE (poll(), workBuffer) << "new sample rate";
}

//==============================================================================
// Threads

TEST_F (Display, PollingWhileTheAudioThreadRuns)
{
    // The audio thread plays noise through the default patch while this thread polls
    // as the page does and turns a knob now and then.
    std::atomic<bool> stop { false };
    // Counts finished blocks, so the test can show at the end that the audio thread really ran
    // alongside the polling.
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        // Buffer, MIDI and random generator belong to this thread alone; the processor and the two
        // atomics are what it shares with the polling thread.
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (3);
        while (! stop.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);
            processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
    });

    for (int poll = 0; poll < 300 && ! ::testing::Test::HasFatalFailure(); ++poll)
    {
        // Alternating between two cutoffs gives filter 1 a changed setting on each pass, so its
        // curve is recomputed while audio is being processed.
        setParameter (processor, "f1_cutoff", poll % 2 == 0 ? 800.0f : 2400.0f);
        const auto spectrum = processor.getSpectrum();
        const auto first = processor.getFilterResponse (0);
        const auto second = processor.getFilterResponse (1);
        ASSERT_EQ (spectrum.size(), (size_t) points);
        ASSERT_EQ (first.size(), (size_t) points);
        ASSERT_EQ (second.size(), (size_t) points);
        for (int i = 0; i < points; ++i)
        {
            ASSERT_TRUE (std::isfinite (spectrum[(size_t) i]) && spectrum[(size_t) i] >= -120.0f);
            ASSERT_TRUE (std::isfinite (first[(size_t) i]) && first[(size_t) i] >= -100.0f);
        }
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    // The flag is read once per block, so the thread finishes its current block before it ends.
    // Without setting it first, the join would wait for ever.
    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    // Noise reached the display.
    const auto s = processor.getSpectrum();
    EXPECT_GT (*std::max_element (s.begin(), s.end()), -100.0f);
}
