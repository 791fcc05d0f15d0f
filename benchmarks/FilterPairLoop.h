#pragma once

#include "DSP/FilterPair.h"
#include "DSP/FilterState.h"

#include <benchmark/benchmark.h>

#include <vector>

// Both channels of one filter over a block of interleaved inputs and cutoffs, by the
// filter pair or by the three plain calls, as long as the benchmark runs; the cost is
// counted per stereo sample.
inline void runFilterPairLoop (benchmark::State& state, FilterState& left, FilterState& right,
                               const std::vector<float>& input, const std::vector<float>& cutoff, int type,
                               const float (&resonance)[2], const float (&drive)[2], bool pair)
{
    const auto blockSize = static_cast<int> (input.size() / 2);
    float sum = 0.0f;
    for (auto _ : state)
    {
        for (int n = 0; n < blockSize; ++n)
        {
            float xL = input[(size_t) (2 * n)], xR = input[(size_t) (2 * n + 1)];
            const float cutoffHz[2] = { cutoff[(size_t) (2 * n)], cutoff[(size_t) (2 * n + 1)] };
            if (pair)
                processFilterPair (left, right, xL, xR, type, cutoffHz, resonance, drive);
            else
                processFilterPairPlain (left, right, xL, xR, type, cutoffHz, resonance, drive);
            sum += xL + xR;
        }
        benchmark::DoNotOptimize (sum);
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
