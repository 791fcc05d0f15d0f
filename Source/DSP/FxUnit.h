#pragma once

#include "DelayLine.h"
#include "Reverb.h"

#include <cstdint>

// The effects stage: eight delays and four modulation effects on two lines, and
// the seven reverbs handed to the Reverb. The output is wet only.
struct FxUnit
{
    float sampleRate = 44100.0f;
    float feedback = 0.3f;
    float tone = 0.5f;
    float toneCoef = 0.5f;
    float highpassCoef = 0.01f;
    float modPhase = 0.0f;
    // The tape wobble's phases at the last sample computed ahead: they run on their own,
    // so their sines are worked out a batch at a time, off the sample's path.
    float wowPhase = 0.0f;
    float flutterPhase = 0.0f;
    static constexpr int wobbleBatch = 32;
    float wobbleSine[2][wobbleBatch] {};
    int wobbleIndex = wobbleBatch;
    // The LFO step of the modulation types for the time in rateTimeBits: the time holds
    // still over most samples, and its log and exp2 are then the last sample's.
    uint32_t rateTimeBits = 0xffffffffu;  // a NaN no time is (a NaN time is taken as 1 ms)
    float rateStep = 0.0f;
    int32_t type = 0;
    int32_t lastType = -1;   // -1 forces a clear at the next configure
    DelayLine delay[2];
    float lowState[2] {};
    float highState[2] {};
    Reverb reverb;

    // Sizes both lines for 4.2 s and the reverb (the only allocation), then clears.
    void prepare (double newSampleRate);

    // Once a block. type is the FxType index; feedback and tone 0..1; timeMs 1..4000,
    // the block's FX time (only the reverb's pre-delay uses it here).
    void configure (int32_t newType, float newFeedback, float newTone, float timeMs) noexcept;

    // Once a sample while type is not Off. timeMs is the smoothed, modulated FX time.
    void process (float inL, float inR, float timeMs, float& outL, float& outR) noexcept;

    // Types 9 to 12: Chorus, Flanger, Ensemble, Doubler.
    void processModulation (float inL, float inR, float timeMs, float& outL, float& outR) noexcept;

    // Empties the lines and filter states and the reverb; phases keep running.
    void clear() noexcept;

private:
    void computeWobbleAhead() noexcept;
};
