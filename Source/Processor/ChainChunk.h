#pragma once

// The chain runs a block in runs of up to chainChunkLength samples, stage by stage:
// first the modulation (sources, matrix, smoothers, MIDI, oscillator) sample by sample,
// then each audio stage over the whole run. Every stage reads per-sample values from
// here, so each sample sees exactly what it would if the chain ran one sample at a time.
inline constexpr int chainChunkLength = 64;

// Every smoothed value of one sample.
struct SmoothedFrame
{
    float cutoff[2], reso[2], drive[2], wet[2], level[2], pan[2], fm[2];
    float inGain, outGain, masterMix, oscLevel, oscTune, distDrive, distMix, fxMix, fxTime;
    float amount[8];
};

struct ChainChunk
{
    static constexpr int numRows = 24; // modulation destinations, None included

    float left[chainChunkLength], right[chainChunkLength];         // the chain's signal
    float dryLeft[chainChunkLength], dryRight[chainChunkLength];   // the input after its gain
    float mono[chainChunkLength];                                  // the analyser's mix of the output
    float wave[chainChunkLength];                                  // the oscillator's wave
    float sumLeft[numRows][chainChunkLength], sumRight[numRows][chainChunkLength];
    float zeros[chainChunkLength] {};                              // the rows that no slot targets
    SmoothedFrame frames[chainChunkLength];                        // while the smoothers ramp
};

// What the audio stages read of a run: the frame of sample i and the modulation sums.
struct ChainView
{
    const SmoothedFrame* frames = nullptr; // one frame per sample while ramping, else one
    bool ramping = false;
    const float* sumLeft[ChainChunk::numRows] {};
    const float* sumRight[ChainChunk::numRows] {};
    const float* wave = nullptr;
    bool targeted[ChainChunk::numRows] {}; // rows that a slot routes to

    const SmoothedFrame& frame (int i) const noexcept { return frames[ramping ? i : 0]; }
};

// One channel's filter settings for one sample, after modulation and conversion.
struct FilterChannelSettings
{
    float cutoffHz, resonance, driveGain, wet;
};

// One filter over a run. Settings that no modulation, FM or ramp moves are the same at
// every sample; they are worked out once then, with the same result.
struct FilterRun
{
    int n = 0, type = 0;
    bool steadySettings = false, steadyLevelPan = false;
    FilterChannelSettings left {}, right {};
    float gainLeft = 1.0f, gainRight = 1.0f;
};
