// Real-time factor of the whole plug-in: seconds of audio processed per second of one
// core, at 48 kHz, stereo, blocks of 512.
//
// Absolute figures on a shared machine swing by half from run to run, so every workload
// runs in short interleaved rounds, next to a fixed reference (a cascade of plain
// biquads on the same noise). The figure to compare between runs is each workload's
// cost as a multiple of that reference, the median over the rounds.
//
// The stage breakdown times the patch with one stage taken out at a time, in the same
// rounds: a stage's cost is the full patch's time minus that variant's.
//
// Usage: vindrel_engine_bench [results-file [rounds]]. The figures go to stdout and,
// when a file is named, into it. For a profiler: vindrel_engine_bench --only NAME [rounds]
// runs that one workload ("default patch", "heavy patch", ...) and prints nothing.
#include "Processor/VindrelProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocksPerRound = 94; // about 1 s of audio
constexpr int noiseBlocks = 16;

using Clock = std::chrono::steady_clock;

void set (VindrelProcessor& p, const char* id, const juce::String& text)
{
    auto* param = p.getParameterTree().getParameter (id);
    param->setValueNotifyingHost (param->getValueForText (text));
}

using Settings = std::vector<std::pair<const char*, const char*>>;

void apply (VindrelProcessor& p, const Settings& settings)
{
    for (const auto& [id, text] : settings)
        set (p, id, text);
}

Settings heavySettings()
{
    Settings s = { { "mode", "Synth" },         { "osc_level", "80 %" },    { "f1_type", "Phaser 12" },
                   { "f1_reso", "80 %" },       { "f1_fm", "+50 %" },       { "f2_type", "Vocal Morph" },
                   { "f2_reso", "80 %" },       { "f2_fm", "+30 %" },       { "routing", "Parallel" },
                   { "dist_type", "Tube" },     { "fx_type", "Cathedral" } };
    static const char* const sources[] = { "LFO 1", "LFO 2", "Step Seq", "Env Follower", "Oscillator", "Mod Wheel", "Velocity", "Note (Key)" };
    static const char* const dests[] = { "F1 Cutoff", "F2 Cutoff", "F1 Resonance", "Dist Drive", "FX Mix", "F2 Pan", "Output", "Osc Pitch" };
    static const char* const ids[8][3] = {
        { "mod1_src", "mod1_dst", "mod1_amt" }, { "mod2_src", "mod2_dst", "mod2_amt" },
        { "mod3_src", "mod3_dst", "mod3_amt" }, { "mod4_src", "mod4_dst", "mod4_amt" },
        { "mod5_src", "mod5_dst", "mod5_amt" }, { "mod6_src", "mod6_dst", "mod6_amt" },
        { "mod7_src", "mod7_dst", "mod7_amt" }, { "mod8_src", "mod8_dst", "mod8_amt" } };
    for (int m = 0; m < 8; ++m)
    {
        s.push_back ({ ids[m][0], sources[m] });
        s.push_back ({ ids[m][1], dests[m] });
        s.push_back ({ ids[m][2], "+10 %" });
    }
    return s;
}

Settings noMatrix()
{
    Settings s;
    static const char* const ids[] = { "mod1_src", "mod2_src", "mod3_src", "mod4_src",
                                       "mod5_src", "mod6_src", "mod7_src", "mod8_src" };
    for (auto* id : ids)
        s.push_back ({ id, "None" });
    return s;
}

// The same white noise for every workload, made once.
struct Noise
{
    std::vector<float> samples;
    Noise() : samples ((size_t) (2 * blockSize * noiseBlocks))
    {
        juce::Random rng (1);
        for (auto& x : samples)
            x = (rng.nextFloat() * 2.0f - 1.0f) * 0.25f;
    }
    void fill (juce::AudioBuffer<float>& buffer, int block) const
    {
        const float* src = samples.data() + (size_t) (2 * blockSize * (block % noiseBlocks));
        buffer.copyFrom (0, 0, src, blockSize);
        buffer.copyFrom (1, 0, src + blockSize, blockSize);
    }
};

// Anything that runs a round and says how long its processing took.
struct Workload
{
    std::string name;
    virtual ~Workload() = default;
    virtual double runRound (const Noise& noise) = 0; // seconds of processing
};

// One processor on a patch, kept running across the rounds like a plug-in in a host.
struct PatchWorkload : Workload
{
    std::unique_ptr<VindrelProcessor> processor = std::make_unique<VindrelProcessor>();
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    bool noteOn;
    bool rampEveryBlock;
    int blockCount = 0;

    PatchWorkload (std::string n, const Settings& patch, const Settings& variant, bool playNote, bool ramp = false)
        : noteOn (playNote), rampEveryBlock (ramp)
    {
        name = std::move (n);
        apply (*processor, patch);
        apply (*processor, variant);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    double runRound (const Noise& noise) override
    {
        double seconds = 0.0;
        for (int b = 0; b < blocksPerRound; ++b, ++blockCount)
        {
            noise.fill (buffer, blockCount);
            midi.clear();
            if (noteOn && blockCount == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
            if (rampEveryBlock)
            {
                // Every continuous value moves by a little each block, so every smoother ramps.
                for (auto* param : processor->getParameters())
                    if (dynamic_cast<juce::AudioParameterFloat*> (param) != nullptr)
                        param->setValue (param->getValue() + ((blockCount & 1) != 0 ? 0.002f : -0.002f));
            }
            const auto start = Clock::now();
            processor->processBlock (buffer, midi);
            seconds += std::chrono::duration<double> (Clock::now() - start).count();
        }
        return seconds;
    }
};

// Feeding the display analysis while the editor reads it: pushes of 64 samples into a
// queue that is drained outside the timing between blocks.
struct AnalyserWorkload : Workload
{
    VindrelProcessor processor;
    float run[64] {};
    AnalyserWorkload() { name = "analyser feed"; processor.prepareToPlay (sampleRate, blockSize); }
    double runRound (const Noise& noise) override
    {
        double seconds = 0.0;
        for (int b = 0; b < blocksPerRound; ++b)
        {
            const float* src = noise.samples.data() + (size_t) (2 * blockSize * (b % noiseBlocks));
            const auto start = Clock::now();
            for (int i = 0; i < blockSize; i += 64)
            {
                std::copy (src + i, src + i + 64, run);
                processor.pushAnalyserSamples (run, 64);
            }
            seconds += std::chrono::duration<double> (Clock::now() - start).count();
            if (b % 8 == 7)
                processor.getSpectrum(); // drains the queue, as the editor's frame requests do
        }
        return seconds;
    }
};

// The yardstick: eight plain biquad lowpass sections in series on both channels.
struct ReferenceWorkload : Workload
{
    struct Section { float b0, b1, b2, a1, a2, z1[2], z2[2]; };
    Section sections[8];
    juce::AudioBuffer<float> buffer { 2, blockSize };
    int blockCount = 0;

    ReferenceWorkload()
    {
        name = "reference";
        for (int i = 0; i < 8; ++i)
        {
            const double w = 2.0 * juce::MathConstants<double>::pi * (300.0 + 400.0 * i) / sampleRate;
            const double alpha = std::sin (w) / (2.0 * 0.7071);
            const double a0 = 1.0 + alpha;
            auto& s = sections[i];
            s.b0 = (float) ((1.0 - std::cos (w)) / 2.0 / a0);
            s.b1 = (float) ((1.0 - std::cos (w)) / a0);
            s.b2 = s.b0;
            s.a1 = (float) (-2.0 * std::cos (w) / a0);
            s.a2 = (float) ((1.0 - alpha) / a0);
            s.z1[0] = s.z1[1] = s.z2[0] = s.z2[1] = 0.0f;
        }
    }

    double runRound (const Noise& noise) override
    {
        double seconds = 0.0;
        for (int b = 0; b < blocksPerRound; ++b, ++blockCount)
        {
            noise.fill (buffer, blockCount);
            const auto start = Clock::now();
            for (int ch = 0; ch < 2; ++ch)
            {
                float* x = buffer.getWritePointer (ch);
                for (int n = 0; n < blockSize; ++n)
                {
                    float v = x[n];
                    for (auto& s : sections) // transposed direct form II
                    {
                        const float y = s.b0 * v + s.z1[ch];
                        s.z1[ch] = s.b1 * v - s.a1 * y + s.z2[ch];
                        s.z2[ch] = s.b2 * v - s.a2 * y;
                        v = y;
                    }
                    x[n] = v;
                }
            }
            seconds += std::chrono::duration<double> (Clock::now() - start).count();
        }
        return seconds;
    }
};

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 != 0 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

struct Figures
{
    double rtMedian, rtLow, rtHigh; // real-time factor: median, lowest and highest round
    double multiple;                // median over rounds of time / reference time
};

Figures figuresOf (const std::vector<double>& seconds, const std::vector<double>& reference)
{
    const double audio = blocksPerRound * blockSize / sampleRate;
    std::vector<double> rt, ratio;
    for (size_t r = 0; r < seconds.size(); ++r)
    {
        rt.push_back (audio / seconds[r]);
        ratio.push_back (seconds[r] / reference[r]);
    }
    return { median (rt), *std::min_element (rt.begin(), rt.end()), *std::max_element (rt.begin(), rt.end()),
             median (ratio) };
}

// Median over rounds of (full - variant) / reference: the stage's cost in reference units.
double stageCost (const std::vector<double>& full, const std::vector<double>& variant, const std::vector<double>& reference)
{
    std::vector<double> d;
    for (size_t r = 0; r < full.size(); ++r)
        d.push_back ((full[r] - variant[r]) / reference[r]);
    return median (d);
}

void appendf (std::string& out, const char* format, ...)
{
    char line[256];
    va_list args;
    va_start (args, format);
    std::vsnprintf (line, sizeof (line), format, args);
    va_end (args);
    out += line;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const bool onlyOne = argc > 2 && std::string (argv[1]) == "--only";
    const char* outPath = argc > 1 && ! onlyOne ? argv[1] : nullptr;
    const int roundsArg = onlyOne ? 3 : 2;
    const int rounds = argc > roundsArg ? std::max (1, std::atoi (argv[roundsArg])) : 15;

    const Settings none;
    const Settings heavy = heavySettings();
    const Settings noFilters = { { "f1_type", "Bypass" }, { "f2_type", "Bypass" } };
    const Settings noOscillator = { { "osc_level", "0 %" }, { "f1_fm", "0 %" }, { "f2_fm", "0 %" }, { "mod5_src", "None" } };

    // Index 0 is the reference, 1 the default patch, 2 the heavy patch; then the variants.
    std::vector<std::unique_ptr<Workload>> w;
    w.push_back (std::make_unique<ReferenceWorkload>());
    w.push_back (std::make_unique<PatchWorkload> ("default patch", none, none, false));
    w.push_back (std::make_unique<PatchWorkload> ("heavy patch", heavy, none, true));

    struct Stage { const char* name; int patch; size_t index; };
    std::vector<Stage> stages;
    auto variant = [&] (const char* stage, int patch, const Settings& settings, bool ramp = false)
    {
        const Settings& base = patch == 1 ? none : heavy;
        stages.push_back ({ stage, patch, w.size() });
        w.push_back (std::make_unique<PatchWorkload> (stage, base, settings, patch == 2, ramp));
    };
    variant ("filters", 1, noFilters);
    variant ("filters", 2, noFilters);
    variant ("modulation sources and matrix", 2, noMatrix());
    variant ("oscillator (level, FM, source)", 2, noOscillator);
    variant ("distortion", 2, { { "dist_type", "Bypass" } });
    variant ("FX (reverb Cathedral)", 2, { { "fx_type", "Off" } });
    // Ramping is extra work, so this one reads as a negative cost: it is reported turned round.
    variant ("smoothing, every smoother ramping", 1, none, true);
    variant ("smoothing, every smoother ramping", 2, none, true);
    const size_t analyser = w.size();
    w.push_back (std::make_unique<AnalyserWorkload>());

    const Noise noise;
    if (onlyOne)
    {
        for (auto& workload : w)
            if (workload->name == argv[2])
                for (int r = 0; r < rounds; ++r)
                    workload->runRound (noise);
        return 0;
    }
    for (auto& workload : w) // warm-up round: caches, first allocations, the note's onset
        workload->runRound (noise);

    std::vector<std::vector<double>> seconds (w.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < w.size(); ++i)
        {
            // Rotate the order so that no workload always follows the same one.
            const size_t k = (i + (size_t) r) % w.size();
            seconds[k].push_back (w[k]->runRound (noise));
        }

    const auto& ref = seconds[0];
    std::string out;
    appendf (out, "Engine benchmark: 48 kHz, stereo, blocks of 512, one core; %d interleaved rounds of %.2f s of audio\n",
             rounds, blocksPerRound * blockSize / sampleRate);
    appendf (out, "Reference: 8 biquad sections in series on both channels, the same noise, the same rounds\n\n");
    appendf (out, "%-16s %10s %22s %14s\n", "workload", "median", "spread (lowest-highest)", "x reference");
    for (size_t i = 0; i < 3; ++i)
    {
        const auto f = figuresOf (seconds[i], ref);
        appendf (out, "%-16s %9.1fx %10.1fx - %7.1fx %13.2f\n", w[i]->name.c_str(), f.rtMedian, f.rtLow, f.rtHigh, f.multiple);
    }
    appendf (out, "(default patch: Moog LP 24dB at 1200 Hz, nothing else on. heavy patch: Synth mode, oscillator at 80 %%,\n"
                  " Phaser 12 and Vocal Morph in parallel with resonance 80 %% and FM, Tube distortion, reverb Cathedral,\n"
                  " 8 matrix slots active, a note playing.)\n\n");

    appendf (out, "Stage breakdown, cost in reference units (full patch minus the patch without that stage):\n");
    for (int patch = 1; patch <= 2; ++patch)
    {
        appendf (out, "  %s (total %.2f)\n", patch == 1 ? "default patch" : "heavy patch", figuresOf (seconds[(size_t) patch], ref).multiple);
        for (const auto& s : stages)
            if (s.patch == patch)
            {
                const double cost = stageCost (seconds[(size_t) patch], seconds[s.index], ref);
                const bool ramp = std::string (s.name).rfind ("smoothing", 0) == 0;
                appendf (out, "    %-36s %6.2f\n", s.name, ramp ? -cost : cost);
            }
    }
    appendf (out, "  analyser feed (512 samples a block, queue drained)  %6.3f\n",
             figuresOf (seconds[analyser], ref).multiple);

    std::fputs (out.c_str(), stdout);
    if (outPath != nullptr)
        if (auto* f = std::fopen (outPath, "w"))
        {
            std::fputs (out.c_str(), f);
            std::fclose (f);
        }
    return 0;
}
