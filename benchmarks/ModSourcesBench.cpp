// Cost per sample of the modulation sources and the oscillator at 48 kHz:
// one figure per oscillator wave and per LFO shape, and one for the sequencer.
#include "DSP/Lfo.h"
#include "DSP/Oscillator.h"
#include "DSP/StepSequencer.h"
#include "Params/Enums.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int blockSize = 512;

void oscillatorPerSample (benchmark::State& state)
{
    const auto wave = static_cast<int> (state.range (0));
    OscillatorState osc;
    // A fixed seed makes any random draws repeat from run to run.
    osc.noiseRng.setSeed (1);
    // Worked out once outside the timed loop, so the figure covers the step alone at a constant
    // pitch.
    const float dt = oscillatorIncrement (60, 0.0f, 0.0f, 48000.0f);

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int n = 0; n < blockSize; ++n)
            sum += oscillatorStep (osc, wave, dt);
        // Without this use of the sum the compiler could drop the whole inner loop as dead code.
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}

void lfoPerSample (benchmark::State& state)
{
    LfoState lfo;
    lfo.rng.setSeed (1);
    prepareLfo (lfo);
    const LfoBlockSettings settings { static_cast<int> (state.range (0)), 0.25f, false, 2.0 / 48000.0 };

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int n = 0; n < blockSize; ++n)
        {
            const auto v = lfoStep (lfo, settings, 0.1f);
            // Both channels go into the sum, so the work behind neither of them can be optimised
            // away.
            sum += v.left + v.right;
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}

void sequencerPerSample (benchmark::State& state)
{
    SequencerState seq;
    SequencerSettings settings;
    settings.length = 13;
    settings.increment = sequencerIncrement (120.0, 48000.0, 0.25);
    settings.glideCoef = sequencerGlideCoefficient (0.5f, 0.25, 120.0, 48000.0f);
    // The values cycle through -0.8, -0.4, 0, 0.4 and 0.8, so neighbouring steps always differ,
    // also where step 12 (12 % 5 = 2, about 0) wraps to step 0 at -0.8.
    for (int i = 0; i < 16; ++i)
        settings.steps[i] = static_cast<float> (i % 5) * 0.4f - 0.8f;

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int n = 0; n < blockSize; ++n)
            sum += sequencerStep (seq, settings);
        benchmark::DoNotOptimize (sum);
    }
    // One iteration is a block of 512 samples, so the items per second reported are samples per
    // second.
    state.SetItemsProcessed (state.iterations() * blockSize);
}
}

// DenseRange includes both ends, hence the count minus one.
BENCHMARK (oscillatorPerSample)->DenseRange (0, static_cast<int> (OscWave::count) - 1)->ArgName ("wave");
BENCHMARK (lfoPerSample)->DenseRange (0, static_cast<int> (LfoShape::count) - 1)->ArgName ("shape");
BENCHMARK (sequencerPerSample);
