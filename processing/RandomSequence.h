#pragma once
// The random numbers of the noise operations, the same on every run.

#include <cstdint>

namespace vex::proc {

// The C runtime's linear congruential generator, started at 1 for every
// operation so results never depend on the thread or on earlier calls.
class RandomSequence {
public:
    int Next()
    {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

private:
    uint32_t state_ = 1;
};

} // namespace vex::proc
