#pragma once
// A count of the pictures, planes and buffers that could not be had, in
// every thread: past the memory cap or refused by the system. Work that
// fails compares the count from before it to tell a lack of memory from its
// other failures, and then says so.

#include <cstdint>

namespace vex {

uint64_t AllocationFailures();
void NoteAllocationFailure();

} // namespace vex
