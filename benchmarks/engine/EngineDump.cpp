// Writes the engine's output for a fixed set of patches, so that two builds can be
// compared bit for bit: a change meant to make the engine faster must leave this file
// the same. The patches cover every filter type and routing, the oscillator waves with
// notes and FM, every distortion and FX type, the whole modulation matrix, smoothers
// ramping across blocks, odd block sizes and non-finite input. Sources that draw random
// numbers (noise waves, random LFO shapes) are left out: their generators seed themselves.
//
// Usage: vindrel_engine_dump OUTPUT-FILE. Each case writes a line "name bytes" to
// OUTPUT-FILE.index and its samples (float, left then right per block) to OUTPUT-FILE.
#include "Processor/VindrelProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 512;
// run() picks a size by block index modulo eight, so 24 blocks make three passes of 1965 frames,
// 5895 in all. No entry may exceed maxBlock, the size the processor is prepared for.
constexpr int blockSizes[] = { 512, 37, 1, 200, 512, 64, 511, 128 };

// Takes the value in the parameter's own units and lets the parameter's range turn it into the 0
// to 1 the host side expects. An unknown id is only reported on stderr: the dump goes on with that
// setting untouched and the exit code does not show it.
void set (VindrelProcessor& p, const juce::String& id, float value)
{
    if (auto* param = p.getParameterTree().getParameter (id))
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    else
        std::fprintf (stderr, "no parameter %s\n", id.toRawUTF8());
}

struct Case
{
    using Patch = std::function<void (VindrelProcessor&)>;
    using BetweenBlocks = std::function<void (VindrelProcessor&, int)>;
    // The optional arguments are positional, so a case that wants a late one must spell out those
    // before it, as the "zeros" cases do with 24, false and an empty callback.
    Case (std::string n, Patch p, int numBlocks = 24, bool notes = false, BetweenBlocks between = {}, bool zeros = false,
          bool mono = false)
        : name (std::move (n)), patch (std::move (p)), blocks (numBlocks), synthNotes (notes),
          betweenBlocks (std::move (between)), zeroBlocks (zeros), monoInput (mono) {}

    std::string name;
    Patch patch;
    int blocks;
    // False does not mean no MIDI: run() still sends its events on blocks where b % 7 is 2. Over
    // 24 blocks that leaves one note off at block 9 and one controller value at block 16.
    bool synthNotes;
    // Called ahead of every block, the first included, with the index of the block about to be
    // processed.
    BetweenBlocks betweenBlocks; // may be empty
    bool zeroBlocks;             // every third block silent, every third of -0
    bool monoInput;              // the same noise on both channels
};

// Slots count from 0 here and from 1 in the parameter ids, so k = 0 sets mod1_src, mod1_dst and
// mod1_amt.
void slot (VindrelProcessor& p, int k, int src, int dst, float amount)
{
    const auto id = [k] (const char* s) { return "mod" + juce::String (k + 1) + "_" + s; };
    set (p, id ("src"), (float) src);
    set (p, id ("dst"), (float) dst);
    set (p, id ("amt"), amount);
}

// Builds 122 cases. run() appends their samples to one file in this order, so inserting, removing
// or reordering a case shifts the offset of all that follow, and dumps from before and after such
// a change can't be compared as whole files.
std::vector<Case> cases()
{
    std::vector<Case> c;
    c.push_back ({ "default", [] (VindrelProcessor&) {} });
    // Silent stretches and signed zeros in the input, with and without the oscillator.
    for (int w = 0; w < 4; ++w)
        c.push_back ({ "zeros " + std::to_string (w), [w] (VindrelProcessor& p)
        {
            set (p, "osc_type", (float) (w * 3));
            set (p, "osc_level", w == 3 ? 0.3f : 0.0f);
            set (p, "f1_type", w == 0 ? 0.0f : (float) (1 + w * 11));
            set (p, "f2_type", w == 2 ? 41.0f : 0.0f);
            set (p, "f2_fm", w == 1 ? 0.3f : 0.0f);
            set (p, "fx_type", w == 0 ? 0.0f : 5.0f);
        }, 24, false, {}, true });

    for (int t = 0; t < 58; ++t)
        c.push_back ({ "type " + std::to_string (t), [t] (VindrelProcessor& p)
        {
            set (p, "f1_type", (float) t);
            // 7 and 58 share no factor, so the second filter also visits each of the 58 types
            // once, in another order: t = 0 gives 3, t = 1 gives 10, t = 8 wraps to 1. No t makes
            // both filters the same type.
            set (p, "f2_type", (float) ((t * 7 + 3) % 58));
            set (p, "routing", (float) (t % 4));
            set (p, "f1_cutoff", 300.0f + 97.0f * (float) t);
            set (p, "f1_reso", 0.7f);
            set (p, "f1_drive", 12.0f * (float) (t % 3));
            set (p, "f1_mix", t % 5 == 0 ? 0.8f : 1.0f);
            set (p, "f2_reso", 0.4f);
            set (p, "f2_pan", -0.3f);
            set (p, "lfo1_rate", 3.0f);
            set (p, "lfo1_phase", 90.0f);
            // Yields shapes 0 to 4 and 7, never 5 or 6. A shape that draws random numbers must
            // stay out, or two runs of one build would differ.
            set (p, "lfo2_shape", (float) (t % 6 == 5 ? 7 : t % 5));
            set (p, "lfo2_rate", 0.7f);
            slot (p, 0, 1, 1, 0.3f);
            slot (p, 1, 2, 8, -0.25f);
            slot (p, 2, 4, 2, 0.2f);
            if (t % 3 == 0)
            {
                set (p, "osc_level", 0.3f);
                set (p, "f1_fm", 0.2f);
            }
        } });

    for (int w = 0; w < 12; ++w)
        c.push_back ({ "wave " + std::to_string (w), [w] (VindrelProcessor& p)
        {
            set (p, "mode", 1.0f);
            set (p, "osc_type", (float) w);
            set (p, "osc_level", 0.8f);
            set (p, "osc_tune", (float) (w - 6));
            set (p, "f1_type", (float) (w * 5 % 58));
            set (p, "f1_fm", 0.4f);
            set (p, "f2_type", (float) (w * 3 % 58));
            set (p, "f2_fm", -0.3f);
            slot (p, 0, 5, 22, 0.05f);
            slot (p, 1, 7, 1, 0.4f);
            slot (p, 2, 8, 8, 0.3f);
            slot (p, 3, 6, 23, -0.2f);
        }, 30, true });

    for (int d = 1; d < 12; ++d)
        for (int pos = 0; pos < 2; ++pos)
            c.push_back ({ "distortion " + std::to_string (d) + (pos == 0 ? " pre" : " post"), [d, pos] (VindrelProcessor& p)
            {
                set (p, "dist_type", (float) d);
                set (p, "dist_pos", (float) pos);
                set (p, "dist_drive", 18.0f);
                set (p, "dist_mix", 0.7f);
                set (p, "f1_type", 21.0f);
                set (p, "osc_level", 0.2f);
                slot (p, 0, 1, 16, 0.3f);
                slot (p, 1, 3, 17, -0.2f);
            } });

    for (int f = 1; f < 20; ++f)
        c.push_back ({ "fx " + std::to_string (f), [f] (VindrelProcessor& p)
        {
            set (p, "fx_type", (float) f);
            set (p, "fx_mix", 0.6f);
            set (p, "fx_fb", 0.5f);
            set (p, "fx_time", 60.0f + 20.0f * (float) f);
            set (p, "fx_sync", f % 4 == 0 ? 1.0f : 0.0f);
            set (p, "f1_type", (float) (f % 20));
            slot (p, 0, 1, 18, 0.3f);
            slot (p, 1, 2, 19, 0.5f);
        }, 40 });

    // Every destination, each read by a different source, two routes to one place.
    c.push_back ({ "matrix", [] (VindrelProcessor& p)
    {
        set (p, "f1_type", 2.0f);
        set (p, "f2_type", 30.0f);
        set (p, "routing", 2.0f);
        set (p, "dist_type", 3.0f);
        set (p, "fx_type", 9.0f);
        set (p, "osc_level", 0.3f);
        set (p, "lfo2_sync", 1.0f);
        set (p, "seq_len", 5.0f);
        // The product modulo 11 lies in 0 to 10, so the steps fall on a grid of 0.2 from -1 to 1:
        // k = 0 gives -1, k = 1 gives 4 / 5 - 1 = -0.2. All 16 steps are set although the length
        // is 5.
        for (int k = 0; k < 16; ++k)
            set (p, "seq_step" + juce::String (k), (float) ((k * 37) % 11) / 5.0f - 1.0f);
        set (p, "seq_glide", 0.3f);
        for (int k = 0; k < 8; ++k)
            slot (p, k, 1 + k, 1 + (k * 3) % 23, 0.15f * (float) (k % 3) - 0.1f);
    }, 40, true, [] (VindrelProcessor& p, int b)
    {
        // With b = 0 this repeats the patch's own routes; after that each slot moves on by one
        // source and one destination per block. Sources repeat after 8 blocks and destinations
        // after 23, so 40 blocks take every slot through all of both. The amounts are -0.1, 0.05
        // or 0.2, so no route is ever switched off by a zero.
        for (int k = 0; k < 8; ++k)
            slot (p, k, 1 + (k + b) % 8, 1 + (k * 3 + b) % 23, 0.15f * (float) ((k + b) % 3) - 0.1f);
    } });

    // Every continuous value moves between blocks, so every smoother ramps.
    c.push_back ({ "ramping", [] (VindrelProcessor& p)
    {
        set (p, "f1_type", 21.0f);
        set (p, "f2_type", 45.0f);
        set (p, "routing", 2.0f);
        set (p, "dist_type", 1.0f);
        set (p, "fx_type", 3.0f);
        set (p, "osc_level", 0.2f);
    }, 30, true, [] (VindrelProcessor& p, int b)
    {
        // Works on the normalised value, so one step suits every range. Odd blocks add 0.03 and
        // even ones take 0.02, a net rise of 0.01 per pair, with the ends held at 0 and 1.
        // Parameters of other classes keep what the patch gave them.
        for (auto* param : p.getParameters())
            if (dynamic_cast<juce::AudioParameterFloat*> (param) != nullptr)
                param->setValue (juce::jlimit (0.0f, 1.0f, param->getValue() + ((b & 1) != 0 ? 0.03f : -0.02f)));
    } });

    // Both channels alike for a while (Synth mode, a mono input), then parting: by a
    // stereo LFO, a pan, a change of routing.
    for (int k = 0; k < 3; ++k)
        c.push_back ({ "channels part " + std::to_string (k), [k] (VindrelProcessor& p)
        {
            set (p, "mode", k == 2 ? 0.0f : 1.0f);
            set (p, "osc_level", 0.7f);
            set (p, "osc_type", 2.0f);
            set (p, "f1_type", k == 1 ? 21.0f : 42.0f);
            set (p, "f1_reso", 0.6f);
            set (p, "f1_fm", 0.2f);
            set (p, "f2_type", k == 1 ? 44.0f : 40.0f);
            set (p, "f2_reso", 0.5f);
            set (p, "dist_type", 3.0f);
            slot (p, 0, 1, 1, 0.3f);
            slot (p, 1, 4, 9, 0.2f);
        }, 30, true, [k] (VindrelProcessor& p, int b)
        {
            // Case 1 goes through routings 3, 2 and 1 at blocks 8, 14 and 20; the other two change
            // the LFO phase at block 8 and the pan at block 14.
            if (b == 8)
                set (p, k == 1 ? "routing" : "lfo1_phase", k == 1 ? 3.0f : 90.0f);
            if (b == 14)
                set (p, k == 1 ? "routing" : "f1_pan", k == 1 ? 2.0f : 0.5f);
            if (b == 20 && k == 1)
                set (p, "routing", 1.0f);
        }, false, true });

    c.push_back ({ "heavy", [] (VindrelProcessor& p)
    {
        set (p, "mode", 1.0f);
        set (p, "osc_level", 0.8f);
        set (p, "f1_type", 41.0f);
        set (p, "f1_reso", 0.8f);
        set (p, "f1_fm", 0.5f);
        set (p, "f2_type", 34.0f);
        set (p, "f2_reso", 0.8f);
        set (p, "f2_fm", 0.3f);
        set (p, "routing", 2.0f);
        set (p, "dist_type", 3.0f);
        set (p, "fx_type", 19.0f);
        const int dests[] = { 1, 8, 2, 16, 18, 13, 23, 22 };
        for (int k = 0; k < 8; ++k)
            slot (p, k, 1 + k, dests[k], 0.1f);
    }, 30, true });
    return c;
}

void run (const Case& k, std::FILE* out, std::FILE* index)
{
    // A new processor for each case keeps filter, delay and smoother state from leaking into the
    // next one. The patch is applied before prepareToPlay, so preparation already sees its values.
    VindrelProcessor p;
    k.patch (p);
    p.prepareToPlay (sampleRate, maxBlock);

    // The seed is fixed and restarts with each case, so a case's input does not depend on which
    // cases ran before it.
    juce::Random rng (7);
    juce::AudioBuffer<float> buffer (2, maxBlock);
    juce::MidiBuffer midi;
    long bytes = 0;
    for (int b = 0; b < k.blocks; ++b)
    {
        const int n = blockSizes[b % (int) std::size (blockSizes)];
        // The last argument keeps the allocation made for maxBlock. The contents are not preserved
        // or cleared, so the loop below has to write every sample.
        buffer.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, k.monoInput && ch == 1 ? buffer.getSample (0, i)
                                                                : (rng.nextFloat() * 2.0f - 1.0f) * 0.3f);
        // Block 5 has 64 frames, so this is sample 32 of the left channel. The right channel was
        // filled before and stays finite, with a mono input too.
        if (b == 5)
            buffer.setSample (0, n / 2, std::numeric_limits<float>::quiet_NaN());
        // Replaces even samples on the left and odd ones on the right, with 0 in blocks 1, 4, 7
        // and -0 in blocks 2, 5, 8. In block 5 that also overwrites the NaN at sample 32.
        if (k.zeroBlocks && b % 3 != 0)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = ch; i < n; i += 2)
                    buffer.setSample (ch, i, b % 3 == 1 ? 0.0f : -0.0f);
        midi.clear();
        if (k.synthNotes || b % 7 == 2)
        {
            // Notes start at blocks 0, 6, 12 and 18 as 48, 54, 60 and 66, and the note off three
            // blocks later works out the same number from b - 3.
            if (b % 6 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + b % 24, (juce::uint8) (40 + 3 * b)), n / 3);
            if (b % 6 == 3)
                midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (b - 3) % 24), n / 2);
            if (b % 5 == 1)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 20 * (b % 6)), 0);
        }
        // Must come before processBlock, so that a change made for block b is heard in block b.
        if (k.betweenBlocks)
            k.betweenBlocks (p, b);
        p.processBlock (buffer, midi);
        // Counts what fwrite reports as written, not what was asked for. A full 24-block case is
        // 5895 frames x 2 channels x 4 bytes = 47160.
        for (int ch = 0; ch < 2; ++ch)
            bytes += (long) std::fwrite (buffer.getReadPointer (ch), sizeof (float), (size_t) n, out) * (long) sizeof (float);
    }
    // Case names contain spaces, so a reader of the index must split at the last one.
    std::fprintf (index, "%s %ld\n", k.name.c_str(), bytes);
}
} // namespace

int main (int argc, char** argv)
{
    // Has to outlive every processor that run() creates, hence its place at the top of main.
    juce::ScopedJuceInitialiser_GUI juce;
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: vindrel_engine_dump OUTPUT-FILE\n");
        return 2;
    }
    std::FILE* out = std::fopen (argv[1], "wb");
    std::FILE* index = std::fopen ((std::string (argv[1]) + ".index").c_str(), "w");
    if (out == nullptr || index == nullptr)
        return 1;
    for (const auto& k : cases())
        run (k, out, index);
    std::fclose (out);
    std::fclose (index);
    return 0;
}
