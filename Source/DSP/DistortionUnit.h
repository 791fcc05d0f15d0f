#pragma once

#include "DelayLine.h"

// Distortion stage of one channel: eleven shapers beside Bypass. Each type's own
// state keeps running only while that type is selected and is never cleared on a
// change of type.
struct DistortionUnit
{
    float sampleRate = 44100.0f;
    float presenceCoef = 0.3f;      // one-pole split at 2500 Hz
    float compAttackCoef = 0.9f;    // 3 ms
    float compReleaseCoef = 0.999f; // 120 ms
    float compEnvelope = 0.0f;
    float crushPhase = 1.0f;
    float crushHeld = 0.0f;
    float warblePhase = 0.0f;       // 0 to 1; not touched by prepare
    float tubePrevIn = 0.0f;
    float tubePrevOut = 0.0f;
    float presenceLow = 0.0f;
    DelayLine warbleDelay;

    // Drive amount and gain for the last driveDb: a steady drive costs no exponential.
    float driveKeyDb = -1.0f;
    float driveAmount = 0.0f;
    float driveGain = 1.0f;

    // Sets the coefficients, sizes the warble line and clears the running state. Allocates.
    void prepare (double newSampleRate);

    // Takes over another unit's drive amount and gain when they are for driveDb: the
    // two channels run on one drive. A pure function of the key, so the same values.
    void shareDriveFrom (const DistortionUnit& other, float driveDb) noexcept;

    // type is a DistortionType index; driveDb is 0 .. 48 dB.
    float process (float x, int type, float driveDb) noexcept;
};
