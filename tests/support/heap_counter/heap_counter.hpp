#pragma once
// The program's own global operator new and delete (all forms), for tests and
// benchmarks: they count allocations and live bytes and can be armed to throw
// std::bad_alloc at the Nth allocation. The model library is loaded into the
// same process and its operator new binds to these (global symbol
// interposition; the program must export them), so the counts and failures
// include the library's allocations.
#include <cstddef>
#include <cstdint>

// ThreadSanitizer links its own operator new and delete into every program
// whole, so there the replacement is left out and nothing is counted.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HEAP_COUNTER_LEFT_OUT 1
#endif
#endif

namespace heap_counter {

// Whether the replacement is in this program; when not, every test that
// needs it skips.
constexpr bool available() {
#ifdef HEAP_COUNTER_LEFT_OUT
    return false;
#else
    return true;
#endif
}

// Allocations through operator new since the program started (all threads).
std::uint64_t allocation_count();
// Bytes requested by live operator-new blocks (before the allocator rounds
// them up).
std::int64_t live_bytes();
// The most live_bytes() has been since restart_peak() (or the start).
std::int64_t peak_live_bytes();
void restart_peak();

// From now on, count allocations; the nth one (1-based) fails. Disarmed by
// the failure itself or by disarm().
void arm_failure_at(std::uint64_t nth);
void disarm();
// Whether the armed failure has happened since the last arm_failure_at.
bool failure_happened();

}  // namespace heap_counter
