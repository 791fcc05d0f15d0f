// The running engine as a VST3 host drives it: routings, the modulation matrix, the two
// modes, the output guard, bus layouts, tempo sync and parameter smoothing.
//
// Every test states its patch; what it leaves alone stays at the build's defaults (the
// effect build: filter 1 "Moog LP 24dB" at 1200 Hz, filter 2 "Bypass", oscillator level 0).
#include "HostedPlugin.h"
#include "TestPlayHead.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// Host parameter indices, in the plug-in's order.
enum Param : int
{
    mode = 0, routing = 1, outGain = 3,
    f1Type = 5, f1Cutoff = 6, f1Reso = 7, f1Drive = 8, f1Pan = 11,
    f2Type = 13, f2Cutoff = 14, f2Reso = 15, f2Level = 18,
    oscType = 21, oscLevel = 23,
    lfo1Shape = 26, lfo1Rate = 27, lfo1Sync = 28, lfo1Div = 29, lfo1Phase = 30,
    seqStep0 = 36, seqDiv = 53,
    fxType = 86, fxTime = 87, fxFeedback = 90, fxMix = 92,
};
int modSource (int slot) { return 58 + 3 * (slot - 1); }
int modDestination (int slot) { return 59 + 3 * (slot - 1); }
int modAmount (int slot) { return 60 + 3 * (slot - 1); }

using Input = std::function<float (int channel, juce::int64 sample)>;
using Events = std::vector<std::pair<juce::int64, juce::MidiMessage>>;

struct Rendered
{
    juce::int64 first = 0; // index of the first sample since the plug-in was loaded
    int numChannels = 0;
    std::vector<float> channel[2];
};

// Bit-exact comparison, where the chain is meant to leave samples untouched.
bool same (float a, float b) { return std::equal_to<float>() (a, b); }

Input constant (float value) { return [value] (int, juce::int64) { return value; }; }

Input sine (double hz, float amplitude, double sampleRate)
{
    return [=] (int, juce::int64 n) { return amplitude * (float) std::sin (twoPi * hz * (double) n / sampleRate); };
}

float rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return (float) std::sqrt (sum / (double) (to - from));
}

float peak (const std::vector<float>& x, size_t from, size_t to)
{
    float m = 0.0f;
    for (size_t i = from; i < to; ++i)
        m = std::max (m, std::abs (x[i]));
    return m;
}

// Amplitude of one frequency in x[from, to), by correlation with a sine and a cosine.
float amplitudeAt (const std::vector<float>& x, size_t from, size_t to, double hz, double sampleRate)
{
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        const double w = twoPi * hz * (double) i / sampleRate;
        re += x[i] * std::cos (w);
        im += x[i] * std::sin (w);
    }
    return (float) (2.0 * std::hypot (re, im) / (double) (to - from));
}

// Frequency from the rising zero crossings, placed between samples by interpolation.
double zeroCrossingFrequency (const std::vector<float>& x, size_t from, size_t to, double sampleRate)
{
    double firstCrossing = -1.0, lastCrossing = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = (double) (i - 1) + x[i - 1] / (double) (x[i - 1] - x[i]);
            if (crossings == 0)
                firstCrossing = t;
            lastCrossing = t;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * sampleRate / (lastCrossing - firstCrossing);
}

double correlation (const std::vector<float>& a, const std::vector<float>& b)
{
    const double n = (double) a.size();
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        ma += a[i];
        mb += b[i];
    }
    ma /= n;
    mb /= n;
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return sab / std::sqrt (saa * sbb);
}

std::vector<float> windowedRms (const std::vector<float>& x, size_t from, size_t window)
{
    std::vector<float> out;
    for (size_t i = from; i + window <= x.size(); i += window)
        out.push_back (rms (x, i, i + window));
    return out;
}

// One loaded plug-in with its play head, driven block by block.
struct HostedEngine
{
    void load (const BuildUnderTest& build, double rate = 48000.0)
    {
        sampleRate = rate;
        samplesRendered = 0;
        plugin = loadPlugin (build, rate, blockSize);
        ASSERT_NE (plugin, nullptr) << "could not load " << build.bundlePath;
        plugin->setPlayHead (&playHead);
    }

    // Values as a host user types them, with their unit ("50 %", "-12 dB", "700 Hz").
    void set (int index, const juce::String& text)
    {
        auto* p = hostParameter (*plugin, index);
        p->setValueNotifyingHost (p->getValueForText (text));
    }

    void choose (int index, const juce::String& choiceText)
    {
        set (index, choiceText);
        EXPECT_EQ (hostParameter (*plugin, index)->getCurrentValueAsText(), choiceText) << "parameter " << index;
    }

    void bypassFilters()
    {
        choose (f1Type, "Bypass");
        choose (f2Type, "Bypass");
    }

    void prepare()
    {
        // The hosting layer skips a second prepare at the same rate unless released first.
        plugin->releaseResources();
        plugin->prepareToPlay (sampleRate, blockSize);
    }

    // Lets the values set so far reach the engine, then starts it afresh, so that nothing
    // glides and every running state starts from its beginning.
    void applyPatch()
    {
        prepare();
        render (blockSize, constant (0.0f));
        prepare();
    }

    Rendered render (int numSamples, const Input& input, const Events& events = {})
    {
        const int ins = plugin->getTotalNumInputChannels();
        const int outs = plugin->getTotalNumOutputChannels();
        juce::AudioBuffer<float> buffer (std::max (ins, outs), blockSize);

        Rendered r;
        r.first = samplesRendered;
        r.numChannels = std::min (outs, 2);
        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int n = std::min (blockSize, numSamples - start);
            buffer.setSize (buffer.getNumChannels(), n, false, false, true);
            buffer.clear();
            for (int ch = 0; ch < ins; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, input (ch, samplesRendered + i));

            juce::MidiBuffer midi;
            for (const auto& [at, message] : events)
                if (at >= r.first + start && at < r.first + start + n)
                    midi.addEvent (message, (int) (at - r.first - start));

            plugin->processBlock (buffer, midi);

            for (int ch = 0; ch < r.numChannels; ++ch)
                for (int i = 0; i < n; ++i)
                    r.channel[ch].push_back (buffer.getSample (ch, i));
            samplesRendered += n;
            playHead.advance (n, sampleRate);
        }
        return r;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    TestPlayHead playHead;
    double sampleRate = 48000.0;
    int blockSize = 512;
    juce::int64 samplesRendered = 0;
};

class EngineHost : public ::testing::Test, public HostedEngine
{
};

// How many samples of out differ from factor x the input; reports the first.
int mismatches (const Rendered& out, int ch, const Input& input, float factor)
{
    int count = 0;
    for (size_t i = 0; i < out.channel[ch].size(); ++i)
    {
        const float expected = factor * input (ch, out.first + (juce::int64) i);
        if (! same (out.channel[ch][i], expected) && count++ == 0)
            ADD_FAILURE() << "channel " << ch << " sample " << i << ": " << out.channel[ch][i] << " != " << expected;
    }
    return count;
}
} // namespace

//==============================================================================
// Routing

TEST_F (EngineHost, BypassedFiltersPassTheInputExactlyOrDoubleItInParallel)
{
    struct Case { const char* routing; float factor; };
    const Case cases[] = { { "Serial 1 > 2", 1.0f }, { "Serial 2 > 1", 1.0f }, { "Parallel", 2.0f },
                           { "Split L / R", 1.0f } };

    // Different signals left and right, so that a swapped or shared channel shows.
    const Input input = [] (int ch, juce::int64 n)
    {
        return ch == 0 ? 0.3f * (float) std::sin (twoPi * 220.0 * (double) n / 48000.0)
                       : 0.2f * (float) std::sin (twoPi * 330.0 * (double) n / 48000.0) + 0.05f;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.routing);
        load (effectBuild);
        bypassFilters();
        choose (routing, c.routing);
        applyPatch();
        const auto out = render (4096, input);
        EXPECT_EQ (mismatches (out, 0, input, c.factor), 0);
        EXPECT_EQ (mismatches (out, 1, input, c.factor), 0);
    }
}

TEST_F (EngineHost, SerialOrderDecidesWhichFilterSeesTheSignalFirst)
{
    // Filter 1 "Lowpass 6dB" wide open with 36 dB of drive (a pre-clip); filter 2 "Bypass"
    // at -36 dB. Driven first, the sine saturates and is then turned down; turned down
    // first, it reaches the clipper at about 0.5 and stays nearly as it was.
    struct Case { const char* routing; float minPeak, maxPeak; };
    const Case cases[] = { { "Serial 1 > 2", 0.0f, 0.05f }, { "Serial 2 > 1", 0.3f, 1.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.routing);
        load (effectBuild);
        choose (f1Type, "Lowpass 6dB");
        set (f1Cutoff, "20000 Hz");
        set (f1Reso, "0 %");
        set (f1Drive, "36 dB");
        set (f2Level, "-36 dB");
        choose (routing, c.routing);
        applyPatch();
        const auto out = render (9600, sine (200.0, 0.5f, sampleRate));
        for (int ch = 0; ch < 2; ++ch)
        {
            const float p = peak (out.channel[ch], 4800, 9600);
            EXPECT_GT (p, c.minPeak) << "channel " << ch;
            EXPECT_LT (p, c.maxPeak) << "channel " << ch;
        }
    }
}

TEST_F (EngineHost, SplitRunsFilterOneOnTheLeftAndFilterTwoOnTheRight)
{
    // Filter 1 "Lowpass 24dB" and filter 2 "Highpass 24dB", both at 1 kHz without
    // resonance; both inputs carry 100 Hz and 8 kHz.
    load (effectBuild);
    choose (f1Type, "Lowpass 24dB");
    set (f1Cutoff, "1000 Hz");
    set (f1Reso, "0 %");
    choose (f2Type, "Highpass 24dB");
    set (f2Cutoff, "1000 Hz");
    set (f2Reso, "0 %");
    choose (routing, "Split L / R");
    applyPatch();

    const Input input = [] (int, juce::int64 n)
    {
        const double t = (double) n / 48000.0;
        return 0.25f * (float) (std::sin (twoPi * 100.0 * t) + std::sin (twoPi * 8000.0 * t));
    };
    const auto out = render (24000, input);
    const size_t from = 12000, to = 24000;
    const auto& left = out.channel[0];
    const auto& right = out.channel[1];
    EXPECT_GT (amplitudeAt (left, from, to, 100.0, sampleRate), 0.2f);
    EXPECT_LT (amplitudeAt (left, from, to, 8000.0, sampleRate), 0.0025f);
    EXPECT_GT (amplitudeAt (right, from, to, 8000.0, sampleRate), 0.2f);
    EXPECT_LT (amplitudeAt (right, from, to, 100.0, sampleRate), 0.0025f);
}

TEST_F (EngineHost, EffectsKeepFillingWhileTheirMixIsZero)
{
    // Both filters "Bypass"; FX "Stereo Delay" at 100 ms without feedback, mix 0. A 50 ms
    // burst passes dry; raising the mix afterwards brings in its echo.
    load (effectBuild);
    bypassFilters();
    choose (fxType, "Stereo Delay");
    set (fxTime, "100 ms");
    set (fxFeedback, "0 %");
    set (fxMix, "0 %");
    applyPatch();

    const juce::int64 start = samplesRendered, burstEnd = start + 2400;
    const auto tone = sine (1000.0, 0.5f, sampleRate);
    const Input burst = [&] (int ch, juce::int64 n) { return n < burstEnd ? tone (ch, n) : 0.0f; };
    const auto dry = render (2880, burst); // 60 ms
    EXPECT_EQ (mismatches (dry, 0, burst, 1.0f), 0);
    EXPECT_EQ (mismatches (dry, 1, burst, 1.0f), 0);

    set (fxMix, "100 %");
    const auto wet = render (4800, burst); // 60 .. 160 ms: the echo is due at 100 .. 150 ms
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_GT (rms (wet.channel[ch], 2400, 4320), 0.1f) << "channel " << ch; // 110 .. 150 ms
        EXPECT_LT (peak (wet.channel[ch], 4560, 4800), 0.01f) << "channel " << ch; // after the echo
    }
}

//==============================================================================
// Modulation matrix

TEST_F (EngineHost, MatrixSlotsScaleTheOutputAsSetUp)
{
    struct Slot { int slot; const char* source; const char* destination; const char* amount; };
    struct Case { const char* name; std::vector<Slot> slots; int velocity; float gain; };
    // Both filters on Bypass, input 0.25 on both sides, one note (60) at the block start.
    const Case cases[] = {
        { "velocity 127 to Output at -1 silences", { { 1, "Velocity", "Output", "-100 %" } }, 127, 0.0f },
        { "velocity 64 to Output at -1 scales", { { 1, "Velocity", "Output", "-100 %" } }, 64, 1.0f - 64.0f / 127.0f },
        { "two slots on one destination add up",
          { { 1, "Velocity", "Output", "25 %" }, { 2, "Velocity", "Output", "25 %" } }, 127, 1.5f },
        { "opposite slots cancel",
          { { 3, "Velocity", "Output", "50 %" }, { 6, "Velocity", "Output", "-50 %" } }, 127, 1.0f },
        { "source None does nothing", { { 1, "None", "Output", "-100 %" } }, 127, 1.0f },
        { "destination None does nothing", { { 1, "Velocity", "None", "-100 %" } }, 127, 1.0f },
        { "the last slot counts", { { 8, "Velocity", "Output", "-100 %" } }, 127, 0.0f },
        { "filter level takes the sum", { { 4, "Velocity", "F1 Level", "-50 %" } }, 127, 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        load (effectBuild);
        bypassFilters();
        for (const auto& s : c.slots)
        {
            choose (modSource (s.slot), s.source);
            choose (modDestination (s.slot), s.destination);
            set (modAmount (s.slot), s.amount);
        }
        applyPatch();
        const Events notes { { samplesRendered, juce::MidiMessage::noteOn (1, 60, (juce::uint8) c.velocity) } };
        const auto out = render (2048, constant (0.25f), notes);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (out.channel[ch][1024] / 0.25f, c.gain, 1e-4f) << "channel " << ch;
            EXPECT_NEAR (out.channel[ch][2047] / 0.25f, c.gain, 1e-4f) << "channel " << ch;
        }
    }
}

TEST_F (EngineHost, LfoStereoPhaseMovesTheChannelsAsItsDestinationReadsThem)
{
    struct Case { const char* destination; const char* amount; const char* stereoPhase; bool opposite; };
    // LFO 1 "Sine" at 4 Hz into slot 1; filter 1 "Lowpass 12dB" at 700 Hz, no resonance;
    // input 1.5 kHz on both sides, so that the cutoff's movement shows as a level change.
    // A cutoff reads each channel's own sum; the output stage reads the left one for both.
    const Case cases[] = {
        { "F1 Cutoff", "40 %", "0 deg", false },
        { "F1 Cutoff", "40 %", "180 deg", true },
        { "Output", "50 %", "180 deg", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.destination) + " at " + c.stereoPhase);
        load (effectBuild);
        choose (f1Type, "Lowpass 12dB");
        set (f1Cutoff, "700 Hz");
        set (f1Reso, "0 %");
        choose (lfo1Shape, "Sine");
        set (lfo1Rate, "4 Hz");
        set (lfo1Phase, c.stereoPhase);
        choose (modSource (1), "LFO 1");
        choose (modDestination (1), c.destination);
        set (modAmount (1), c.amount);
        applyPatch();

        const auto out = render (48000, sine (1500.0, 0.25f, sampleRate));
        const auto left = windowedRms (out.channel[0], 4800, 480);
        const auto right = windowedRms (out.channel[1], 4800, 480);
        const auto [lo, hi] = std::minmax_element (left.begin(), left.end());
        ASSERT_GT (*hi, 1.5f * *lo) << "the LFO does not move the level";
        const double r = correlation (left, right);
        if (c.opposite)
            EXPECT_LT (r, -0.8);
        else
            EXPECT_GT (r, 0.95);
    }
}

//==============================================================================
// Modes

TEST_F (EngineHost, SynthModeIgnoresTheInputWhileNoNoteIsHeld)
{
    // Effect build switched to "Synth" with the oscillator at 0.8; a loud input, no MIDI.
    load (effectBuild);
    choose (mode, "Synth");
    set (oscLevel, "80 %");
    applyPatch();
    const auto out = render (12000, sine (440.0, 0.5f, sampleRate));
    EXPECT_LT (peak (out.channel[0], 0, 12000), 1e-6f);
    EXPECT_LT (peak (out.channel[1], 0, 12000), 1e-6f);
}

TEST_F (EngineHost, SynthModeStillFollowsTheInputItDoesNotPlay)
{
    // Effect build in "Synth" mode, oscillator "Sine" at 80 %, filter 1 "Bypass", note 69
    // held; slot 1 "Env Follower" to "Output" at -100 %. A loud input drives the follower
    // to full scale and so silences the note, without being heard itself.
    auto play = [this] (float inputLevel)
    {
        load (effectBuild);
        choose (mode, "Synth");
        choose (oscType, "Sine");
        set (oscLevel, "80 %");
        choose (f1Type, "Bypass");
        choose (modSource (1), "Env Follower");
        choose (modDestination (1), "Output");
        set (modAmount (1), "-100 %");
        applyPatch();
        const Events notes { { samplesRendered, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127) } };
        return render (24000, sine (1000.0, inputLevel, sampleRate), notes);
    };
    const auto quiet = play (0.0f);
    const auto loud = play (0.5f);
    const float held = rms (quiet.channel[0], 12000, 24000);
    EXPECT_GT (held, 0.3f);
    EXPECT_LT (rms (loud.channel[0], 12000, 24000), 0.05f * held);
    EXPECT_LT (amplitudeAt (loud.channel[0], 12000, 24000, 1000.0, sampleRate), 1e-3f);
}

TEST_F (EngineHost, SynthBuildPlaysNote69At440HzAndFallsSilentAfterRelease)
{
    // Synth build defaults (Synth mode, oscillator 0.8, release 0.3 s) with a "Sine" wave
    // and filter 1 on "Bypass", so that the pitch can be read from the zero crossings.
    load (synthBuild);
    choose (oscType, "Sine");
    choose (f1Type, "Bypass");
    applyPatch();

    const auto silent = render (4800, constant (0.0f));
    EXPECT_LT (peak (silent.channel[0], 0, 4800), 1e-6f) << "sound without a note";

    const juce::int64 on = samplesRendered;
    const Events notes { { on, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100) },
                         { on + 48000, juce::MidiMessage::noteOff (1, 69) } };
    const auto out = render (4 * 48000, constant (0.0f), notes);
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& y = out.channel[ch];
        EXPECT_NEAR (zeroCrossingFrequency (y, 4800, 48000, sampleRate), 440.0, 0.2);
        const float held = rms (y, 38400, 48000);
        EXPECT_GT (held, 0.1f);
        // The release falls by 1/e over its time of 0.3 s and goes on to silence.
        EXPECT_NEAR (rms (y, 48000 + 14400 - 480, 48000 + 14400 + 480) / held, std::exp (-1.0f), 0.03f);
        EXPECT_LT (peak (y, 3 * 48000, 4 * 48000), 1e-3f);
    }
}

TEST_F (EngineHost, EffectModeAddsTheOscillatorAtTheLastNoteToTheInput)
{
    // Both filters "Bypass", oscillator "Sine" at level 0.5, no MIDI: the oscillator sounds
    // without envelope at note 48 (130.81 Hz) on top of a 1 kHz input.
    load (effectBuild);
    bypassFilters();
    choose (oscType, "Sine");
    set (oscLevel, "50 %");
    applyPatch();
    const auto input = sine (1000.0, 0.25f, sampleRate);
    const auto out = render (48000, input);
    for (int ch = 0; ch < 2; ++ch)
    {
        std::vector<float> added (out.channel[ch].size());
        for (size_t i = 0; i < added.size(); ++i)
            added[i] = out.channel[ch][i] - input (ch, out.first + (juce::int64) i);
        EXPECT_NEAR (zeroCrossingFrequency (added, 0, added.size(), sampleRate), 130.81, 0.2);
        EXPECT_NEAR (peak (added, 0, added.size()), 0.5f, 0.01f);
        EXPECT_NEAR (amplitudeAt (out.channel[ch], 0, 48000, 1000.0, sampleRate), 0.25f, 0.01f);
    }
}

//==============================================================================
// Output guard and buses

TEST_F (EngineHost, OutputIsHeldWithinFour)
{
    struct Case { float in, out; };
    const Case cases[] = { { 10.0f, 4.0f }, { -7.0f, -4.0f }, { 3.5f, 3.5f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in);
        load (effectBuild);
        bypassFilters();
        applyPatch();
        const auto out = render (1024, constant (c.in));
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (out.channel[ch][0], c.out);
            EXPECT_EQ (out.channel[ch][1023], c.out);
        }
    }
}

TEST_F (EngineHost, OneBadInputSampleLeavesTheNextBlockNormal)
{
    // Default patch (filter 1 "Moog LP 24dB" at 1200 Hz). A reference instance gets the
    // same input without the bad sample.
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 1e30f };
    const auto clean = sine (220.0, 0.3f, 48000.0);
    for (float value : bad)
    {
        SCOPED_TRACE (value);
        load (effectBuild);
        applyPatch();
        const juce::int64 at = samplesRendered + blockSize + 100; // inside the second block
        const Input spoiled = [&] (int ch, juce::int64 n) { return n == at ? value : clean (ch, n); };
        const auto out = render (3 * blockSize, spoiled);

        HostedEngine reference;
        reference.load (effectBuild);
        reference.applyPatch();
        const auto ref = reference.render (3 * blockSize, clean);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& y = out.channel[ch];
            for (size_t i = 0; i < y.size(); ++i)
                ASSERT_TRUE (std::isfinite (y[i]) && std::abs (y[i]) <= 4.0f) << "sample " << i;
            const size_t third = 2 * (size_t) blockSize, end = 3 * (size_t) blockSize;
            const float level = rms (y, third, end), refLevel = rms (ref.channel[ch], third, end);
            EXPECT_NEAR (level, refLevel, 0.1f * refLevel) << "channel " << ch;
        }
    }
}

TEST_F (EngineHost, MonoBusWritesTheAverageOfBothSides)
{
    struct Case { const char* pan; float factor; };
    // Filter 1 pan moves the two sides apart before they are folded down.
    const Case cases[] = { { "0 %", 1.0f }, { "100 %", 0.5f }, { "-100 %", 0.5f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pan);
        load (effectBuild);
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        ASSERT_TRUE (plugin->setBusesLayout (mono));
        bypassFilters();
        set (f1Pan, c.pan);
        applyPatch();
        ASSERT_EQ (plugin->getTotalNumOutputChannels(), 1);
        const auto out = render (2048, constant (0.4f));
        EXPECT_FLOAT_EQ (out.channel[0][100], 0.4f * c.factor);
        EXPECT_FLOAT_EQ (out.channel[0][2047], 0.4f * c.factor);
    }
}

//==============================================================================
// Tempo, transport and smoothing

namespace
{
// Step k holds (k - 8) / 10 and routes to Output at 1, so the level of a 0.5 input names
// the step that plays: 0.5 x (1 + (k - 8) / 10).
float stepLevel (int step) { return 0.5f * (1.0f + (float) (step - 8) / 10.0f); }

std::vector<int> levelChanges (const std::vector<float>& y)
{
    std::vector<int> at;
    for (size_t i = 1; i < y.size(); ++i)
        if (std::abs (y[i] - y[i - 1]) > 0.01f)
            at.push_back ((int) i);
    return at;
}
} // namespace

TEST_F (EngineHost, SequencerFollowsTheHostTempoAndPosition)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const juce::Optional<double> none;
    struct Case
    {
        const char* name;
        juce::Optional<double> bpm, ppq;
        bool playing;
        int firstStep, firstChange, spacing; // samples at 48 kHz; firstChange -1: none
    };
    // "1/16" steps: 6000 samples at 120 BPM, 8000 at 90.
    const Case cases[] = {
        { "playing at 120 from beat 0.1", 120.0, 0.1, true, 0, 3600, 6000 },
        { "playing at 90 from beat 0", 90.0, 0.0, true, 0, 8000, 8000 },
        { "playing later in the song", 120.0, 10.1, true, 8, 3600, 6000 },
        { "count-in before the song start", 120.0, -0.6, true, 13, 2400, 6000 },
        { "playing without a position runs on", 120.0, none, true, 0, 6000, 6000 },
        { "stopped host runs at its tempo", 90.0, 5.0, false, 0, 8000, 8000 },
        { "no tempo counts as 120", none, none, false, 0, 6000, 6000 },
        { "NaN tempo counts as 120", nan, none, false, 0, 6000, 6000 },
        { "negative tempo counts as 120", -90.0, none, false, 0, 6000, 6000 },
        { "infinite tempo counts as 120", inf, none, false, 0, 6000, 6000 },
        { "NaN tempo while playing", nan, 0.1, true, 0, 3600, 6000 },
        { "tempo 0 stands still", 0.0, none, false, 0, -1, 0 },
        { "tempo 0 while playing holds the host's step", 0.0, 1.1, true, 4, -1, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        load (effectBuild);
        bypassFilters();
        for (int k = 0; k < 16; ++k)
            set (seqStep0 + k, juce::String ((k - 8) * 10) + " %");
        choose (seqDiv, "1/16");
        choose (modSource (1), "Step Seq");
        choose (modDestination (1), "Output");
        set (modAmount (1), "100 %");
        applyPatch();

        playHead.bpm = c.bpm;
        playHead.ppq = c.ppq;
        playHead.playing = c.playing;
        playHead.timeInSamples = 0;
        const auto out = render (48000, constant (0.5f));
        const auto& y = out.channel[0];
        for (size_t i = 0; i < y.size(); ++i)
            ASSERT_TRUE (std::isfinite (y[i])) << "sample " << i;
        EXPECT_EQ (out.channel[1], y);

        std::vector<int> expected;
        for (int at = c.firstChange; at >= 0 && at < 48000; at += c.spacing)
            expected.push_back (at);
        const auto changes = levelChanges (y);
        ASSERT_EQ (changes.size(), expected.size());
        for (size_t j = 0; j < changes.size(); ++j)
            EXPECT_NEAR (changes[j], expected[j], 1) << "change " << j;

        EXPECT_NEAR (y[0], stepLevel (c.firstStep), 1e-4f);
        for (size_t j = 0; j < changes.size(); ++j)
            EXPECT_NEAR (y[(size_t) changes[j] + 1], stepLevel ((c.firstStep + (int) j + 1) % 16), 1e-4f)
                << "after change " << j;
    }
}

TEST_F (EngineHost, OutputGainJumpRampsOverThirtyMilliseconds)
{
    struct Case { double rate; int steps; };
    const Case cases[] = { { 44100.0, 1323 }, { 48000.0, 1440 }, { 96000.0, 2880 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        // Both filters "Bypass", input 0.5; Output jumps from 0 dB to -12 dB.
        load (effectBuild, c.rate);
        bypassFilters();
        applyPatch();
        render (2048, constant (0.5f));
        set (outGain, "-12 dB");
        const auto out = render (2 * c.steps + 1024, constant (0.5f));
        const auto& y = out.channel[0];
        const float target = y.back();
        EXPECT_NEAR (target, 0.5f * std::pow (10.0f, -12.0f / 20.0f), 1e-5f);

        size_t reached = 0;
        while (reached < y.size() && ! same (y[reached], target))
            ++reached;
        EXPECT_EQ (reached, (size_t) c.steps - 1);
        for (size_t i = reached; i < y.size(); ++i)
            ASSERT_EQ (y[i], target) << "sample " << i;

        // Equal steps from 0.5 down to the target.
        const float step = (target - 0.5f) / (float) c.steps;
        EXPECT_NEAR (y[0], 0.5f + step, 1e-6f);
        for (size_t i = 1; i < reached; ++i)
            ASSERT_NEAR (y[i] - y[i - 1], step, 1e-6f) << "sample " << i;
    }
}

TEST_F (EngineHost, SyncedLfoFollowsTheHostTempoAndPosition)
{
    const juce::Optional<double> none;
    struct Case
    {
        const char* name;
        juce::Optional<double> bpm, ppq;
        bool playing;
        double hz;        // 0: stands still
        float startLevel; // at the first sample
    };
    // A "1/4" cycle: 2 Hz at 120 BPM, 1.5 Hz at 90.
    const Case cases[] = {
        { "playing without a position runs on", 120.0, none, true, 2.0, 0.5f },
        { "playing from beat 0.25 starts a quarter cycle in", 120.0, 0.25, true, 2.0, 0.75f },
        { "playing at 90 from beat 0.5", 90.0, 0.5, true, 1.5, 0.5f },
        { "NaN tempo counts as 120", std::numeric_limits<double>::quiet_NaN(), none, false, 2.0, 0.5f },
        { "tempo 0 stands still", 0.0, none, false, 0.0, 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both filters "Bypass"; LFO 1 "Sine", synced at "1/4", to "Output" at 50 %.
        load (effectBuild);
        bypassFilters();
        choose (lfo1Shape, "Sine");
        choose (lfo1Sync, "On");
        choose (lfo1Div, "1/4");
        choose (modSource (1), "LFO 1");
        choose (modDestination (1), "Output");
        set (modAmount (1), "50 %");
        applyPatch();

        playHead.bpm = c.bpm;
        playHead.ppq = c.ppq;
        playHead.playing = c.playing;
        const auto out = render (96000, constant (0.5f));
        auto y = out.channel[0];
        EXPECT_NEAR (y[0], c.startLevel, 0.01f);
        const auto [lo, hi] = std::minmax_element (y.begin(), y.end());
        if (c.hz == 0.0)
        {
            EXPECT_NEAR (*lo, c.startLevel, 1e-5f);
            EXPECT_NEAR (*hi, c.startLevel, 1e-5f);
            continue;
        }
        // Full swing between 0.25 and 0.75, at the tempo's rate.
        EXPECT_LT (*lo, 0.26f);
        EXPECT_GT (*hi, 0.74f);
        for (auto& v : y)
            v -= 0.5f;
        EXPECT_NEAR (zeroCrossingFrequency (y, 0, y.size(), sampleRate), c.hz, 0.01);
    }
}
