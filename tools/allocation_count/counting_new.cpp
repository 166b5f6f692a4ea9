// The replaced global operator new and delete. Every block carries its
// requested size in a header in front of it, so that delete can take the bytes
// back off the live total. Relaxed atomics: layers may run on several threads.
#include <atomic>
#include <cstdlib>
#include <new>

#include "allocation_count.hpp"

namespace {
std::atomic<std::uint64_t> allocation_calls{0};
std::atomic<std::int64_t> live{0};
std::atomic<std::uint64_t> until_failure{0};  // 0: no failure armed

constexpr std::size_t kHeader = alignof(std::max_align_t);

void* counted_allocate(std::size_t size) {
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) return nullptr;
    *static_cast<std::size_t*>(block) = size;
    allocation_calls.fetch_add(1, std::memory_order_relaxed);
    live.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed);
    return static_cast<char*>(block) + kHeader;
}

void counted_release(void* pointer) {
    if (pointer == nullptr) return;
    char* block = static_cast<char*>(pointer) - kHeader;
    live.fetch_sub(static_cast<std::int64_t>(*reinterpret_cast<std::size_t*>(block)), std::memory_order_relaxed);
    std::free(block);
}

// Whether this allocation is the one armed to fail.
bool armed_failure() {
    std::uint64_t left = until_failure.load(std::memory_order_relaxed);
    while (left != 0 && !until_failure.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
    }
    return left == 1;
}

void* allocate_or_throw(std::size_t size) {
    if (armed_failure()) throw std::bad_alloc();
    void* pointer = counted_allocate(size);
    if (pointer == nullptr) throw std::bad_alloc();
    return pointer;
}
}  // namespace

namespace allocation_count {
Totals totals() {
    return {allocation_calls.load(std::memory_order_relaxed), live.load(std::memory_order_relaxed)};
}
void fail_allocation(std::uint64_t count) { until_failure.store(count, std::memory_order_relaxed); }
}  // namespace allocation_count

void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return armed_failure() ? nullptr : counted_allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return armed_failure() ? nullptr : counted_allocate(size);
}
void operator delete(void* pointer) noexcept { counted_release(pointer); }
void operator delete[](void* pointer) noexcept { counted_release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { counted_release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { counted_release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { counted_release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { counted_release(pointer); }
