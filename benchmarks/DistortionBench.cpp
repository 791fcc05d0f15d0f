// Cost per sample of the distortion unit, one figure per type, at 48 kHz with 18 dB
// of drive and noise input.
#include "DSP/DistortionUnit.h"
#include "DSP/DspTypes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr int blockSize = 512;

const char* const distortionNames[] = {
    "Bypass", "Soft Clip", "Hard Clip", "Tube", "Presence", "Wave Wrap", "Wave Shape",
    "Bit Crush", "Square Shape", "Cubic", "Compressor", "Warble",
};
// The label is looked up by type number, so a type added without a name stops the build instead of
// reading past the array. The check covers the count, not the order.
static_assert (sizeof (distortionNames) / sizeof (distortionNames[0]) == static_cast<size_t> (DistortionType::count),
               "one name a type");

void distortionPerSample (benchmark::State& state)
{
    const auto type = static_cast<int> (state.range (0));
    DistortionUnit unit;
    unit.prepare (48000.0);

    std::vector<float> input (blockSize);
    uint32_t seed = 3u;
    for (auto& x : input)
    {
        // The multiply-add wraps modulo 2^32, so the fixed seed gives the same noise on every run.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits, 0 to 16777215, map to -1 up to just under 1 and are then halved:
        // 4194304 gives 0.5 - 1 = -0.5, so x = -0.25.
        x = 0.5f * (static_cast<float> (seed >> 8) / 8388608.0f - 1.0f);
    }

    float sum = 0.0f;
    for (auto _ : state)
    {
        for (const float x : input)
            sum += unit.process (x, type, 18.0f);
        benchmark::DoNotOptimize (sum);
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    // The rate divides the samples by the elapsed time and the inversion turns that into seconds
    // per sample: 512000 samples in 5.12 ms read as 10 ns.
    state.counters["per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel (distortionNames[type]);
}
} // namespace

BENCHMARK (distortionPerSample)->DenseRange (0, static_cast<int> (DistortionType::count) - 1);
