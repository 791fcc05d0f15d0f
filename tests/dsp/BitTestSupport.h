#pragma once

// What the tests that compare a fast path with a plain one bit for bit share: a
// repeatable noise, a float's bits, and the floating-point mode the engine runs in.
#include <cstdint>
#include <cstring>

#if defined(__SSE__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

// A linear congruential noise in -1 .. 1, the same on every platform.
struct TestNoise
{
    uint32_t seed;
    float next() noexcept
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float> ((seed >> 8) * (1.0 / 16777216.0)) * 2.0f - 1.0f;
    }
};

inline uint32_t bitsOf (float v) noexcept
{
    uint32_t u;
    std::memcpy (&u, &v, sizeof u);
    return u;
}

// Flush-to-zero and denormals-are-zero, as the processor runs, or the plain IEEE mode.
struct FloatMode
{
#if defined(__SSE__) || defined(_M_X64)
    unsigned int saved = _mm_getcsr();
    explicit FloatMode (bool flush) { _mm_setcsr (flush ? (saved | 0x8040u) : (saved & ~0x8040u)); }
    ~FloatMode() { _mm_setcsr (saved); }
#else
    explicit FloatMode (bool) {}
#endif
};
