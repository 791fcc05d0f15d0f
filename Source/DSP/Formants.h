#pragma once

struct FilterState;

// Three formants per vowel, index 0 to 4 = A, E, I, O, U.
inline constexpr float vowelFormantHz[5][3] = {
    { 800.0f, 1150.0f, 2900.0f },
    { 400.0f, 1700.0f, 2600.0f },
    { 270.0f, 2140.0f, 2950.0f },
    { 450.0f, 800.0f, 2830.0f },
    { 325.0f, 700.0f, 2530.0f },
};

inline constexpr float vowelFormantGain[5][3] = {
    { 1.0f, 0.5f, 0.2f },
    { 1.0f, 0.35f, 0.2f },
    { 1.0f, 0.25f, 0.2f },
    { 1.0f, 0.35f, 0.1f },
    { 1.0f, 0.25f, 0.1f },
};

// Three parallel formant bandpasses on svf stages 0 to 2: vowel v (0 to 4) moved by
// m (0 to 1) towards vowel v + 1, every formant frequency scaled by s. Split in two so
// that a steady cutoff costs no tangent: formantCoefficients writes the g of each
// formant to coef[0 .. 2] and its weight to coef[3 .. 5], formantBank runs the bank.
void formantCoefficients (float* coef, float sampleRate, int v, float m, float s) noexcept;
float formantBank (FilterState& state, float x, const float* coef, float r) noexcept;
