#pragma once

#if defined(__SSE__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

// The processor runs its blocks with flush-to-zero and denormals-are-zero set;
// without them the decaying tails would measure the denormal slow path instead.
struct FlushDenormals
{
#if defined(__SSE__) || defined(_M_X64)
    unsigned int saved = _mm_getcsr();
    FlushDenormals() { _mm_setcsr (saved | 0x8040u); }
    ~FlushDenormals() { _mm_setcsr (saved); }
#endif
};
