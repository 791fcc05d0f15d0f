#pragma once

// Counts the heap allocations that the calling thread makes while a scope is open.
// The replacement operators new and delete behind it live in AllocationTests.cpp.
#include <cstddef>

namespace allocation
{
struct Tally
{
    long count = 0;
    std::size_t bytes = 0;
};

// Starts counting on this thread; the tally holds what was allocated until destruction.
class Counting
{
public:
    Counting();
    ~Counting();
    Tally sofar() const;

    Counting (const Counting&) = delete;
    Counting& operator= (const Counting&) = delete;

private:
    Tally start;
};
} // namespace allocation
