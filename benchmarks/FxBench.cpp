// Cost per sample of the FX unit, one figure per FX type, at 48 kHz with a
// 375 ms time (the parameter's default) and noise input; for the types that read
// the time at every sample, also with a moving one.
#include "DSP/FxUnit.h"
#include "DSP/DspTypes.h"

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <cstdint>
#include <vector>


namespace
{
constexpr int blockSize = 512;

const char* const fxNames[] = {
    "Off", "Stereo Delay", "Ping-Pong", "Cross Delay", "Tape Delay", "Dub Delay", "Multi-Tap",
    "Slapback", "Lo-Fi Delay", "Chorus", "Flanger", "Ensemble", "Doubler", "Ambience",
    "Small Room", "Room", "Plate", "Hall", "Large Hall", "Cathedral",
};
static_assert (sizeof (fxNames) / sizeof (fxNames[0]) == static_cast<size_t> (FxType::count), "one name a type");

// movingTime: the time moves at every sample, as under an FX time modulation, so
// nothing worked out for one time can be kept for the next sample.
void runFx (benchmark::State& state, bool movingTime)
{
    const FlushDenormals flush;
    const auto type = static_cast<int32_t> (state.range (0));
    FxUnit unit;
    unit.prepare (48000.0);
    unit.configure (type, 0.6f, 0.6f, 375.0f);

    std::vector<float> inL (blockSize), inR (blockSize), times (blockSize);
    uint32_t seed = 1u;
    for (int n = 0; n < blockSize; ++n)
    {
        seed = seed * 1664525u + 1013904223u;
        inL[(size_t) n] = static_cast<float> (seed >> 8) / 8388608.0f - 1.0f;
        seed = seed * 1664525u + 1013904223u;
        inR[(size_t) n] = static_cast<float> (seed >> 8) / 8388608.0f - 1.0f;
        times[(size_t) n] = movingTime ? 375.0f + 0.05f * static_cast<float> (n) : 375.0f;
    }

    float sumL = 0.0f, sumR = 0.0f;
    for (auto _ : state)
    {
        unit.configure (type, 0.6f, 0.6f, 375.0f);
        for (int n = 0; n < blockSize; ++n)
        {
            float l = 0.0f, r = 0.0f;
            unit.process (inL[(size_t) n], inR[(size_t) n], times[(size_t) n], l, r);
            sumL += l;
            sumR += r;
        }
        benchmark::DoNotOptimize (sumL);
        benchmark::DoNotOptimize (sumR);
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel (fxNames[type]);
}

void fxPerSample (benchmark::State& state) { runFx (state, false); }
void fxPerSampleMovingTime (benchmark::State& state) { runFx (state, true); }
} // namespace

BENCHMARK (fxPerSample)->DenseRange (1, static_cast<int> (FxType::count) - 1);
// The delays and the modulation types read the time at every sample.
BENCHMARK (fxPerSampleMovingTime)->DenseRange (1, 12);
