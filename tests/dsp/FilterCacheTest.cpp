// The filter kernel keeps the coefficients it derives from the cutoff (tangents, formant
// frequencies, phaser stage factors) between samples. These tests run every type with
// the caches in use and again with them forgotten before each sample: the outputs must
// agree to the bit.
#include <DSP/DspTypes.h>
#include <DSP/FilterState.h>

#include <gtest/gtest.h>

#include "BitTestSupport.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr uint32_t noiseSeed = 977;

struct Step
{
    float x;
    int type;
    float cutoff;
    float resonance;
    float drive;
};

enum class Scene
{
    steady,        // one cutoff throughout
    held,          // cutoff held for a while, then a new one, old values revisited
    swept,         // a new cutoff every sample
    typeSwitch,    // the type flips to its neighbour at the same cutoff
    rateChange,    // prepared again at another rate halfway through
    extremes,      // cutoffs outside the range, a NaN cutoff, infinite input
};

std::vector<Step> makeSteps (int type, Scene scene)
{
    TestNoise noise { noiseSeed };
    noise.seed += static_cast<uint32_t> (type) * 31u + static_cast<uint32_t> (scene) * 7u;
    const float held[] = { 1000.0f, 220.0f, 4100.0f, 1000.0f, 60.0f, 220.0f };
    std::vector<Step> steps;
    for (int n = 0; n < 2400; ++n)
    {
        Step s { 0.5f * noise.next(), type, 1000.0f, 0.7f, 1.0f };
        switch (scene)
        {
            case Scene::steady: break;
            case Scene::held:
                s.cutoff = held[(n / 173) % 6];
                s.resonance = (n / 400) % 2 != 0 ? 0.95f : 0.3f;
                break;
            case Scene::swept:
                s.cutoff = 800.0f * std::exp2 (2.5f * std::sin (0.013f * static_cast<float> (n)));
                s.drive = 2.0f;
                break;
            case Scene::typeSwitch:
                s.type = (n / 37) % 2 != 0 ? type : (type + 1) % numFilterTypes;
                s.cutoff = (n / 300) % 2 != 0 ? 1500.0f : 350.0f;
                break;
            case Scene::rateChange:
                s.cutoff = (n / 500) % 2 != 0 ? 9000.0f : 700.0f;
                break;
            case Scene::extremes:
                s.cutoff = (n / 200) % 3 == 0 ? 3.0f : ((n / 200) % 3 == 1 ? 40000.0f : 19000.0f);
                if (n % 300 == 17)
                    s.cutoff = std::numeric_limits<float>::quiet_NaN();
                if (n % 300 == 150)
                    s.x = std::numeric_limits<float>::infinity();
                s.resonance = 1.0f;
                break;
        }
        steps.push_back (s);
    }
    return steps;
}

std::vector<float> run (const std::vector<Step>& steps, Scene scene, double rate, bool forgetEverySample)
{
    FilterState state;
    state.prepare (rate);
    std::vector<float> out;
    out.reserve (steps.size());
    for (size_t n = 0; n < steps.size(); ++n)
    {
        if (scene == Scene::rateChange && n == steps.size() / 2)
            state.prepare (rate * 2.0);
        if (forgetEverySample)
            state.invalidateCoefficientCaches();
        const auto& s = steps[n];
        out.push_back (state.process (s.x, s.type, s.cutoff, s.resonance, s.drive));
    }
    return out;
}

// Returns the index of the first sample that differs, or -1.
int firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t n = 0; n < a.size(); ++n)
        if (bitsOf (a[n]) != bitsOf (b[n]))
            return static_cast<int> (n);
    return -1;
}

void expectCacheChangesNothing (int type)
{
    const Scene scenes[] = { Scene::steady, Scene::held, Scene::swept,
                             Scene::typeSwitch, Scene::rateChange, Scene::extremes };
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (Scene scene : scenes)
        {
            SCOPED_TRACE (testing::Message() << "type " << type << ", scene " << static_cast<int> (scene)
                                             << ", rate " << rate);
            const auto steps = makeSteps (type, scene);
            const auto cached = run (steps, scene, rate, false);
            const auto fresh = run (steps, scene, rate, true);
            const int n = firstDifference (cached, fresh);
            EXPECT_EQ (n, -1) << "cached " << (n >= 0 ? cached[(size_t) n] : 0.0f) << ", recomputed "
                              << (n >= 0 ? fresh[(size_t) n] : 0.0f);
        }
    }
}
} // namespace

// The types that keep more than the main g: formants, vocal morph, M and W shapes,
// the octave banks, the duo resonator and the phasers.
TEST (FilterCache, CachedSpecialTypesMatchRecomputedToTheBit)
{
    const int types[] = { ResonatorDuo, FormantA, FormantE, FormantI, FormantO, FormantU, VocalMorph,
                          MShape, WShape, OctavePeaks, OctaveNotches, Phaser4, Phaser8, Phaser12 };
    for (int type : types)
        expectCacheChangesNothing (type);
}

// Every other type only shares the main g, which must behave the same.
TEST (FilterCache, EveryTypeMatchesRecomputedToTheBit)
{
    for (int type = 0; type < numFilterTypes; ++type)
        expectCacheChangesNothing (type);
}

// A new state computes its coefficients on the first sample even when that sample's
// cutoff is NaN, which would match a NaN key.
TEST (FilterCache, FreshStateNeverUsesUnsetCoefficients)
{
    for (int type : { FormantA, VocalMorph, OctavePeaks, OctaveNotches, MShape, Phaser12 })
    {
        FilterState a, b;
        a.prepare (48000.0);
        b.prepare (48000.0);
        b.invalidateCoefficientCaches();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        EXPECT_EQ (bitsOf (a.process (0.25f, type, nan, 0.5f, 1.0f)), bitsOf (b.process (0.25f, type, nan, 0.5f, 1.0f)))
            << "type " << type;
        EXPECT_EQ (bitsOf (a.process (0.25f, type, 500.0f, 0.5f, 1.0f)), bitsOf (b.process (0.25f, type, 500.0f, 0.5f, 1.0f)))
            << "type " << type;
    }
}

// Switching between the phasers at one cutoff must not reuse the factors of another
// stage count.
TEST (FilterCache, PhaserFactorsFollowTheStageCount)
{
    FilterState cached, fresh;
    cached.prepare (44100.0);
    fresh.prepare (44100.0);
    TestNoise noise { noiseSeed };
    const int order[] = { Phaser4, Phaser12, Phaser8, Phaser4, Phaser8, Phaser12 };
    for (int n = 0; n < 1200; ++n)
    {
        const int type = order[(n / 50) % 6];
        const float x = noise.next();
        fresh.invalidateCoefficientCaches();
        const float a = cached.process (x, type, 900.0f, 0.8f, 1.0f);
        const float b = fresh.process (x, type, 900.0f, 0.8f, 1.0f);
        ASSERT_EQ (bitsOf (a), bitsOf (b)) << "sample " << n;
    }
}

// The engine's right channel takes over the left channel's coefficients whenever both
// run at one cutoff. Whether the left runs the same cutoff or, for stretches, another
// one and another resonance, the right channel must give what it gives on its own.
TEST (FilterCache, SharedCoefficientsMatchOwnToTheBit)
{
    for (int type = 0; type < numFilterTypes; ++type)
        for (Scene scene : { Scene::held, Scene::swept, Scene::typeSwitch, Scene::extremes })
        {
            SCOPED_TRACE (testing::Message() << "type " << type << ", scene " << static_cast<int> (scene));
            const auto steps = makeSteps (type, scene);
            FilterState left, shared, alone;
            for (auto* s : { &left, &shared, &alone })
                s->prepare (48000.0);
            TestNoise other { noiseSeed };
            for (size_t n = 0; n < steps.size(); ++n)
            {
                const auto& s = steps[n];
                const bool apart = (n / 150) % 3 == 2;
                left.process (other.next(), s.type, apart ? 1.37f * s.cutoff : s.cutoff,
                              apart ? 0.2f : s.resonance, s.drive);
                shared.shareCoefficientsFrom (left, s.type, s.cutoff);
                const float a = shared.process (s.x, s.type, s.cutoff, s.resonance, s.drive);
                const float b = alone.process (s.x, s.type, s.cutoff, s.resonance, s.drive);
                ASSERT_EQ (bitsOf (a), bitsOf (b)) << "sample " << n << ": " << a << " against " << b;
            }
        }
}
