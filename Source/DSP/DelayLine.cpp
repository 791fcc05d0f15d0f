#include "DelayLine.h"

void DelayLine::setSize (int32_t n)
{
    // Counted in 64 bits so a huge request cannot overflow; held below 2^30 samples.
    const int64_t wanted = static_cast<int64_t> (n) + 4;
    int64_t length = 1;
    while (length < wanted && length < (int64_t { 1 } << 30))
        length *= 2;

    buffer.assign (static_cast<size_t> (length), 0.0f);
    mask = static_cast<int32_t> (length - 1);
    writeIndex = 0;
}

void DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}
