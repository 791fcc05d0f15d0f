// Cost per sample of the filter kernel, two figures per filter type, at 48 kHz with
// resonance 0.5, 6 dB of drive and noise input: a steady cutoff of 1 kHz, and a
// cutoff that moves every sample (a smoothed or modulated cutoff, 500 Hz to 2 kHz).
// Then both channels of one filter with a cutoff modulated every sample, run by the
// three plain calls or by processFilterPair, the channels at one cutoff or apart; and
// both at a steady 1200 Hz, as in the default patch.
#include "DSP/FilterPair.h"
#include "DSP/FilterState.h"
#include "DSP/DspTypes.h"

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "FilterPairLoop.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>


namespace
{
constexpr int blockSize = 512;

const char* const filterNames[] = {
    "Bypass", "Lowpass 6dB", "Lowpass 12dB", "Lowpass 18dB", "Lowpass 24dB", "Lowpass 36dB", "Lowpass 48dB",
    "Highpass 6dB", "Highpass 12dB", "Highpass 18dB", "Highpass 24dB", "Highpass 36dB", "Highpass 48dB",
    "Bandpass 6dB", "Bandpass 12dB", "Bandpass 24dB", "Peak", "Notch 12dB", "Notch 24dB",
    "Allpass 12dB", "Allpass 24dB", "Moog LP 24dB", "Moog LP 12dB", "Moog BP", "Moog HP",
    "Diode LP 18dB", "Drive LP 12dB", "Resonator", "Resonator Duo", "Formant A", "Formant E",
    "Formant I", "Formant O", "Formant U", "Vocal Morph", "M-Shape", "W-Shape", "Octave Peaks",
    "Octave Notches", "Phaser 4", "Phaser 8", "Phaser 12", "Comb +", "Comb -", "Comb Damped",
    "EQ Peak", "EQ Low Shelf", "EQ High Shelf", "EQ Tilt", "FM Lowpass", "FM Bandpass", "Ring Mod",
    "AM Lowpass", "Resample", "Resample LP", "Elliptic LP", "Elliptic HP", "Saturated BP",
};
static_assert (sizeof (filterNames) / sizeof (filterNames[0]) == numFilterTypes, "one name a type");

void filterPerSample (benchmark::State& state)
{
    const FlushDenormals flush;
    const auto type = static_cast<int> (state.range (0));
    const bool swept = state.range (1) != 0;
    FilterState filter;
    filter.prepare (48000.0);

    std::vector<float> input (blockSize);
    uint32_t seed = 7u;
    for (auto& x : input)
    {
        seed = seed * 1664525u + 1013904223u;
        x = 0.5f * (static_cast<float> (seed >> 8) / 8388608.0f - 1.0f);
    }
    std::vector<float> cutoff (blockSize, 1000.0f);
    if (swept)
        for (int n = 0; n < blockSize; ++n)
            cutoff[(size_t) n] = 1000.0f * std::exp2 (std::sin (6.2831855f * static_cast<float> (n) / blockSize));

    const float drive = 1.9952623f; // 6 dB
    float sum = 0.0f;
    for (auto _ : state)
    {
        for (int n = 0; n < blockSize; ++n)
            sum += filter.process (input[(size_t) n], type, cutoff[(size_t) n], 0.5f, drive);
        benchmark::DoNotOptimize (sum);
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel (std::string (filterNames[type]) + (swept ? ", swept" : ", steady"));
}

void filterPairPerSample (benchmark::State& state)
{
    const FlushDenormals flush;
    const auto type = static_cast<int> (state.range (0));
    const bool pair = state.range (1) != 0;
    const bool apart = state.range (2) == 1;
    const bool steady = state.range (2) == 2;
    FilterState left, right;
    left.prepare (48000.0);
    right.prepare (48000.0);

    std::vector<float> input (2 * blockSize);
    uint32_t seed = 7u;
    for (auto& x : input)
    {
        seed = seed * 1664525u + 1013904223u;
        x = 0.5f * (static_cast<float> (seed >> 8) / 8388608.0f - 1.0f);
    }
    // Two octaves either way at 375 Hz, like an LFO or oscillator FM on the cutoff.
    std::vector<float> cutoff (2 * blockSize);
    for (int n = 0; n < blockSize; ++n)
    {
        const float c = 1000.0f * std::exp2 (2.0f * std::sin (6.2831855f * 4.0f * static_cast<float> (n) / blockSize));
        cutoff[(size_t) (2 * n)] = steady ? 1200.0f : c;
        cutoff[(size_t) (2 * n + 1)] = steady ? 1200.0f : (apart ? 1.25f * c : c);
    }

    const float drive[2] = { 1.9952623f, 1.9952623f }; // 6 dB
    const float resonance[2] = { 0.5f, 0.5f };
    runFilterPairLoop (state, left, right, input, cutoff, type, resonance, drive, pair);
    state.SetLabel (std::string (filterNames[type]) + (pair ? ", pair" : ", three calls")
                    + (steady ? ", steady" : apart ? ", cutoffs apart" : ", one cutoff"));
}
} // namespace

BENCHMARK (filterPerSample)->ArgsProduct ({ benchmark::CreateDenseRange (0, static_cast<int> (numFilterTypes) - 1, 1), { 0, 1 } });
BENCHMARK (filterPairPerSample)->ArgsProduct ({ benchmark::CreateDenseRange (0, static_cast<int> (numFilterTypes) - 1, 1), { 0, 1 }, { 0, 1, 2 } });
