// Cost per sample of the phasers when their cutoff jumps: steady (no jump), a 1 kHz
// square FM of four octaves either way (a jump every 22 samples) and a new random
// cutoff at every sample (every step a jump), at 48 kHz with noise input. Then both
// channels of one phaser under the same cutoffs (the right one an octave up for the
// random cutoffs), by the three plain calls or by processFilterPair.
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
constexpr double sr = 48000.0;

float nextNoise (uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float> (seed >> 8) / 8388608.0f - 1.0f;
}

void phaserWithJumps (benchmark::State& state)
{
    const FlushDenormals flush;
    const auto type = static_cast<int> (state.range (0));
    const auto modulation = state.range (1); // 0 steady, 1 square FM, 2 random cutoffs
    FilterState filter;
    filter.prepare (sr);

    std::vector<float> input (blockSize), cutoff (blockSize);
    uint32_t seed = 7u;
    for (int n = 0; n < blockSize; ++n)
    {
        input[(size_t) n] = 0.25f * nextNoise (seed);
        const bool high = std::fmod (n * 1000.0 / sr, 1.0) < 0.5;
        cutoff[(size_t) n] = modulation == 0 ? 200.0f
                           : modulation == 1 ? (high ? 3200.0f : 12.5f)
                                             : std::exp2 (3.3f + 11.2f * (0.5f * nextNoise (seed) + 0.5f));
    }

    float sum = 0.0f;
    for (auto _ : state)
    {
        for (int n = 0; n < blockSize; ++n)
            sum += filter.process (input[(size_t) n], type, cutoff[(size_t) n], 1.0f, 1.0f);
        benchmark::DoNotOptimize (sum);
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    static const char* const names[] = { "steady", "square FM", "random cutoffs" };
    state.SetLabel (names[modulation]);
}

void phaserPairWithJumps (benchmark::State& state)
{
    const FlushDenormals flush;
    const auto type = static_cast<int> (state.range (0));
    const auto modulation = state.range (1); // 0 steady, 1 square FM, 2 random cutoffs
    const bool pair = state.range (2) != 0;
    FilterState left, right;
    left.prepare (sr);
    right.prepare (sr);

    std::vector<float> input (2 * blockSize), cutoff (2 * blockSize);
    uint32_t seed = 7u;
    for (int n = 0; n < blockSize; ++n)
    {
        input[(size_t) (2 * n)] = 0.25f * nextNoise (seed);
        input[(size_t) (2 * n + 1)] = 0.25f * nextNoise (seed);
        const bool high = std::fmod (n * 1000.0 / sr, 1.0) < 0.5;
        const float c = modulation == 0 ? 200.0f
                      : modulation == 1 ? (high ? 3200.0f : 12.5f)
                                        : std::exp2 (3.3f + 11.2f * (0.5f * nextNoise (seed) + 0.5f));
        cutoff[(size_t) (2 * n)] = c;
        cutoff[(size_t) (2 * n + 1)] = modulation == 2 ? 2.0f * c : c;
    }

    const float resonance[2] = { 1.0f, 1.0f };
    const float drive[2] = { 1.0f, 1.0f };
    runFilterPairLoop (state, left, right, input, cutoff, type, resonance, drive, pair);
    static const char* const names[] = { "steady", "square FM", "random cutoffs" };
    state.SetLabel (std::string (names[modulation]) + (pair ? ", pair" : ", three calls"));
}
} // namespace

BENCHMARK (phaserWithJumps)->ArgsProduct ({ { Phaser4, Phaser8, Phaser12 }, { 0, 1, 2 } });
BENCHMARK (phaserPairWithJumps)->ArgsProduct ({ { Phaser4, Phaser8, Phaser12 }, { 0, 1, 2 }, { 0, 1 } });
