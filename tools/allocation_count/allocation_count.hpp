#pragma once
// Counts the heap allocations of the whole program, the model library loaded
// into it included: linking counting_new.cpp replaces the global operator new
// and delete. For tests and benchmarks only.
#include <cstddef>
#include <cstdint>

namespace allocation_count {

struct Totals {
    std::uint64_t allocations;  // calls of any operator new
    std::int64_t live_bytes;    // bytes requested and not yet released
};

Totals totals();

// The `count`-th allocation from now fails with std::bad_alloc, and only that
// one; 0 disarms.
void fail_allocation(std::uint64_t count);

}  // namespace allocation_count
