// processFilterPair runs both channels of one filter in one go. It must give what the
// three plain calls give (left.process, right.shareCoefficientsFrom, right.process), to
// the bit, on every type, and leave both states as those calls leave them.
#include <DSP/DspTypes.h>
#include <DSP/FilterPair.h>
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
constexpr uint32_t noiseSeed = 4111;

struct Frame
{
    float x[2];
    int type;
    float cutoff[2];
    float resonance[2];
    float drive[2];
};

enum class Scene
{
    equalSwept,      // one cutoff for both, new every sample (a smoothed sweep)
    equalJumps,      // one cutoff for both, square FM of several octaves
    apartSwept,      // each channel its own sweep, resonance and drive
    apartJumps,      // random cutoffs every sample, different per channel
    meetingAndParting, // the channels agree for a while, then not, then again
    heldSteps,       // cutoffs held, revisited; resonance up to full
    extremes,        // cutoffs outside the range, NaN cutoff, resonance and drive; inf and NaN input
    typeSwitch,      // the type flips to its neighbour and back
    silence,         // a burst, then a long decay towards zero
};

constexpr Scene allScenes[] = { Scene::equalSwept, Scene::equalJumps, Scene::apartSwept, Scene::apartJumps,
                                Scene::meetingAndParting, Scene::heldSteps, Scene::extremes, Scene::typeSwitch,
                                Scene::silence };

std::vector<Frame> makeFrames (int type, Scene scene)
{
    TestNoise noise { noiseSeed };
    noise.seed += static_cast<uint32_t> (type) * 131u + static_cast<uint32_t> (scene) * 17u;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float held[] = { 1000.0f, 220.0f, 4100.0f, 1000.0f, 60.0f, 220.0f, 15000.0f };
    std::vector<Frame> frames;
    for (int n = 0; n < 3000; ++n)
    {
        const float t = static_cast<float> (n);
        Frame f { { 0.5f * noise.next(), 0.5f * noise.next() }, type, { 1000.0f, 1000.0f }, { 0.7f, 0.7f }, { 1.0f, 1.0f } };
        switch (scene)
        {
            case Scene::equalSwept:
                f.cutoff[0] = f.cutoff[1] = 900.0f * std::exp2 (3.0f * std::sin (0.011f * t));
                f.resonance[0] = f.resonance[1] = 0.9f;
                f.drive[0] = f.drive[1] = 2.5f;
                break;
            case Scene::equalJumps:
                f.cutoff[0] = f.cutoff[1] = (n / 11) % 2 != 0 ? 3200.0f : 12.5f;
                f.resonance[0] = f.resonance[1] = 1.0f;
                break;
            case Scene::apartSwept:
                f.cutoff[0] = 700.0f * std::exp2 (2.5f * std::sin (0.013f * t));
                f.cutoff[1] = 1300.0f * std::exp2 (2.0f * std::sin (0.007f * t + 1.0f));
                f.resonance[0] = 0.5f + 0.5f * std::sin (0.003f * t);
                f.resonance[1] = 0.95f;
                f.drive[0] = 1.0f;
                f.drive[1] = 4.0f;
                break;
            case Scene::apartJumps:
                f.cutoff[0] = std::exp2 (3.3f + 11.2f * (0.5f * noise.next() + 0.5f));
                f.cutoff[1] = std::exp2 (3.3f + 11.2f * (0.5f * noise.next() + 0.5f));
                f.resonance[0] = f.resonance[1] = 0.85f;
                break;
            case Scene::meetingAndParting:
            {
                const float c = 600.0f * std::exp2 (2.0f * std::sin (0.017f * t));
                f.cutoff[0] = c;
                f.cutoff[1] = (n / 200) % 2 != 0 ? 1.37f * c : c;
                f.resonance[1] = (n / 300) % 2 != 0 ? 0.2f : 0.7f;
                break;
            }
            case Scene::heldSteps:
                f.cutoff[0] = held[(n / 173) % 7];
                f.cutoff[1] = held[(n / 241) % 7];
                f.resonance[0] = f.resonance[1] = (n / 400) % 2 != 0 ? 1.0f : 0.3f;
                break;
            case Scene::extremes:
                f.cutoff[0] = (n / 200) % 3 == 0 ? 3.0f : ((n / 200) % 3 == 1 ? 40000.0f : 19000.0f);
                f.cutoff[1] = (n / 130) % 2 == 0 ? -5.0f : 1.0e9f;
                if (n % 300 == 17)
                    f.cutoff[0] = nan;
                if (n % 300 == 40)
                    f.cutoff[0] = f.cutoff[1] = nan;
                if (n % 300 == 150)
                    f.x[0] = inf;
                if (n % 300 == 151)
                    f.x[1] = -inf;
                if (n % 300 == 210)
                    f.x[0] = f.x[1] = nan;
                if (n % 300 == 250)
                    f.resonance[1] = nan;
                if (n % 300 == 260)
                    f.drive[0] = nan;
                f.resonance[0] = n % 2 != 0 ? 1.0f : 7.0f;
                f.drive[1] = 30.0f;
                break;
            case Scene::typeSwitch:
                f.type = (n / 37) % 2 != 0 ? type : (type + 1) % numFilterTypes;
                f.cutoff[0] = (n / 300) % 2 != 0 ? 1500.0f : 350.0f;
                f.cutoff[1] = (n / 450) % 2 != 0 ? 1500.0f : 5000.0f;
                break;
            case Scene::silence:
                if (n >= 64)
                    f.x[0] = f.x[1] = 0.0f;
                f.cutoff[0] = f.cutoff[1] = 2000.0f;
                f.resonance[0] = f.resonance[1] = 0.6f;
                break;
        }
        frames.push_back (f);
    }
    return frames;
}

// Every field that process reads or writes, as bits, so that two states compare exactly.
std::vector<uint32_t> stateBits (const FilterState& s)
{
    std::vector<uint32_t> b;
    auto add = [&] (const float* p, int count) { for (int i = 0; i < count; ++i) b.push_back (bitsOf (p[i])); };
    add (s.svf, 12);
    add (s.allpass, 12);
    add (s.ladder, 4);
    for (float v : { s.combDamp, s.phaserFeedback, s.phaserG, s.carrierPhase, s.holdPhase, s.heldSample,
                     s.gKeyCutoff, s.gKeyRate, s.gCached, s.coefKeyCutoff, s.coefKeyRate, s.phaserKeyG,
                     s.ladderCoef.keyG, s.ladderCoef.keyR, s.ladderCoef.fb, s.ladderCoef.W, s.ladderCoef.G,
                     s.ladderCoef.G2, s.ladderCoef.G3, s.ladderCoef.denominator })
        b.push_back (bitsOf (v));
    add (s.coef, 6);
    add (s.phaserFactor, 12);
    for (int v : { s.coefKeyType, s.coefMask, s.phaserKey, s.ladderCoef.kind })
        b.push_back (static_cast<uint32_t> (v));
    return b;
}

void expectPairMatchesPlainCalls (int type, Scene scene, double rightRate, bool flush)
{
    SCOPED_TRACE (testing::Message() << "type " << type << ", scene " << static_cast<int> (scene)
                                     << ", right rate " << rightRate << (flush ? ", flush to zero" : ""));
    const FloatMode mode (flush);
    const auto frames = makeFrames (type, scene);
    FilterState pairL, pairR, plainL, plainR;
    pairL.prepare (48000.0);
    plainL.prepare (48000.0);
    pairR.prepare (rightRate);
    plainR.prepare (rightRate);

    for (size_t n = 0; n < frames.size(); ++n)
    {
        const auto& f = frames[n];
        float xL = f.x[0], xR = f.x[1];
        processFilterPair (pairL, pairR, xL, xR, f.type, f.cutoff, f.resonance, f.drive);

        const float yL = plainL.process (f.x[0], f.type, f.cutoff[0], f.resonance[0], f.drive[0]);
        plainR.shareCoefficientsFrom (plainL, f.type, f.cutoff[1]);
        const float yR = plainR.process (f.x[1], f.type, f.cutoff[1], f.resonance[1], f.drive[1]);

        ASSERT_EQ (bitsOf (xL), bitsOf (yL)) << "left, sample " << n << ": " << xL << " against " << yL;
        ASSERT_EQ (bitsOf (xR), bitsOf (yR)) << "right, sample " << n << ": " << xR << " against " << yR;
        if (n % 97 == 0 || n + 1 == frames.size())
        {
            ASSERT_EQ (stateBits (pairL), stateBits (plainL)) << "left state, sample " << n;
            ASSERT_EQ (stateBits (pairR), stateBits (plainR)) << "right state, sample " << n;
        }
    }
}
} // namespace

TEST (FilterPair, EveryTypeMatchesThePlainCallsToTheBit)
{
    for (int type = 0; type < numFilterTypes; ++type)
        for (Scene scene : allScenes)
            for (bool flush : { true, false })
                expectPairMatchesPlainCalls (type, scene, 48000.0, flush);
}

// With the channels at different rates the share takes nothing over; each channel then
// works out its own coefficients.
TEST (FilterPair, ChannelsAtDifferentRatesMatchThePlainCalls)
{
    for (int type = 0; type < numFilterTypes; ++type)
        for (Scene scene : { Scene::equalSwept, Scene::heldSteps, Scene::extremes })
            expectPairMatchesPlainCalls (type, scene, 44100.0, true);
}

// Types outside the range pass the input through, as process does, and share as usual.
TEST (FilterPair, TypesOutsideTheRangeMatchThePlainCalls)
{
    for (int type : { -1, static_cast<int> (numFilterTypes), 1000 })
        expectPairMatchesPlainCalls (type, Scene::apartSwept, 48000.0, true);
}

// The two-lane phaser forms each stage's output in a way that agrees with the plain one
// while the values stay in the normal range, and checks it. States and input down in the
// subnormal range (and flushed to zero, as the processor runs) take the plain way, so the
// results still agree to the bit.
TEST (FilterPair, PhasersMatchThePlainCallsWithTinyStates)
{
    for (int type : { Phaser4, Phaser8, Phaser12 })
        for (bool flush : { false, true })
            for (float scale : { 1.0e-36f, 1.0e-38f, 4.0e-39f, 1.0e-40f, 1.0e-44f })
            {
                SCOPED_TRACE (testing::Message() << "type " << type << ", scale " << scale << (flush ? ", flush to zero" : ""));
                const FloatMode mode (flush);
                TestNoise noise { noiseSeed };
                FilterState pairL, pairR, plainL, plainR;
                for (auto* s : { &pairL, &pairR, &plainL, &plainR })
                    s->prepare (48000.0);
                for (int i = 0; i < 12; ++i)
                {
                    pairL.allpass[i] = plainL.allpass[i] = scale * noise.next();
                    pairR.allpass[i] = plainR.allpass[i] = scale * noise.next();
                }
                pairL.phaserFeedback = plainL.phaserFeedback = scale * noise.next();
                for (int n = 0; n < 400; ++n)
                {
                    const float c = 1500.0f * std::exp2 (2.0f * std::sin (0.05f * static_cast<float> (n)));
                    const float cutoff[2] = { c, n % 50 < 25 ? c : 0.7f * c };
                    const float resonance[2] = { 0.9f, 0.5f };
                    const float drive[2] = { 1.0f, 1.0f };
                    const float in[2] = { n % 3 == 0 ? scale * noise.next() : 0.0f, 0.0f };
                    float xL = in[0], xR = in[1];
                    processFilterPair (pairL, pairR, xL, xR, type, cutoff, resonance, drive);
                    const float yL = plainL.process (in[0], type, cutoff[0], resonance[0], drive[0]);
                    plainR.shareCoefficientsFrom (plainL, type, cutoff[1]);
                    const float yR = plainR.process (in[1], type, cutoff[1], resonance[1], drive[1]);
                    ASSERT_EQ (bitsOf (xL), bitsOf (yL)) << "left, sample " << n;
                    ASSERT_EQ (bitsOf (xR), bitsOf (yR)) << "right, sample " << n;
                    ASSERT_EQ (stateBits (pairL), stateBits (plainL)) << "left state, sample " << n;
                    ASSERT_EQ (stateBits (pairR), stateBits (plainR)) << "right state, sample " << n;
                }
            }
}
