#pragma once
// A counter shared between threads that still lets its record be copied.

#include <atomic>

namespace vex {

// An int that can be read and set from another thread (progress, escape)
// while still letting the record it belongs to be copied.
class SharedInt {
public:
    SharedInt(int v = 0) : v_(v) {}
    SharedInt(const SharedInt& o) : v_(o.load()) {}
    SharedInt& operator=(const SharedInt& o)
    {
        store(o.load());
        return *this;
    }
    int load() const { return v_.load(std::memory_order_relaxed); }
    void store(int v) { v_.store(v, std::memory_order_relaxed); }

private:
    std::atomic<int> v_;
};

} // namespace vex
