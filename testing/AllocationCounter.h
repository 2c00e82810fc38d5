#pragma once

#include <cstdint>

namespace testkit {

// Heap allocations this program has made so far: counted by its replaced global operator new,
// or under AddressSanitizer (whose operator new must stay in place for its checks) by the
// sanitizer's malloc hook, which sees C allocations too. Only programs that link the
// allocation_counter library have it; differences between two readings are what a test or
// benchmark compares.
std::uint64_t AllocationCount();

}  // namespace testkit
