#include "heap_counter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> allocations{0};
std::atomic<std::int64_t> live{0};
std::atomic<std::int64_t> peak{0};
std::atomic<bool> armed{false};
std::atomic<bool> failed{false};
std::atomic<std::uint64_t> armed_count{0};
std::atomic<std::uint64_t> fail_at{0};

#ifndef HEAP_COUNTER_LEFT_OUT
// In front of every block: the bytes requested and the distance back to what
// malloc returned, so that release finds both whatever the alignment was.
struct BlockHeader {
    std::size_t requested;
    std::size_t offset;
};
constexpr std::size_t kHeaderBytes = alignof(std::max_align_t) > sizeof(BlockHeader) ? alignof(std::max_align_t)
                                                                                     : sizeof(BlockHeader);

BlockHeader& header_of(void* p) { return *(static_cast<BlockHeader*>(p) - 1); }

// Null when the armed failure falls on this allocation or malloc has nothing.
void* allocate(std::size_t size, std::size_t alignment) {
    if (armed.load(std::memory_order_relaxed)) {
        if (armed_count.fetch_add(1, std::memory_order_relaxed) + 1 == fail_at.load(std::memory_order_relaxed)) {
            armed.store(false, std::memory_order_relaxed);
            failed.store(true, std::memory_order_relaxed);
            return nullptr;
        }
    }
    const std::size_t offset = alignment > kHeaderBytes ? alignment : kHeaderBytes;
    void* block = alignment <= alignof(std::max_align_t)
                      ? std::malloc(offset + size)
                      : std::aligned_alloc(alignment, (offset + size + alignment - 1) / alignment * alignment);
    if (block == nullptr) return nullptr;
    void* p = static_cast<char*>(block) + offset;
    header_of(p) = {size, offset};
    allocations.fetch_add(1, std::memory_order_relaxed);
    const std::int64_t now = live.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed) +
                             static_cast<std::int64_t>(size);
    for (std::int64_t highest = peak.load(std::memory_order_relaxed);
         now > highest && !peak.compare_exchange_weak(highest, now, std::memory_order_relaxed);) {
    }
    return p;
}

void release(void* p) noexcept {
    if (p == nullptr) return;
    const BlockHeader header = header_of(p);
    live.fetch_sub(static_cast<std::int64_t>(header.requested), std::memory_order_relaxed);
    std::free(static_cast<char*>(p) - header.offset);
}

void* allocate_or_throw(std::size_t size, std::size_t alignment) {
    void* p = allocate(size, alignment);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
#endif
}  // namespace

namespace heap_counter {
std::uint64_t allocation_count() { return allocations.load(); }
std::int64_t live_bytes() { return live.load(); }
std::int64_t peak_live_bytes() { return peak.load(); }
void restart_peak() { peak.store(live.load()); }
void arm_failure_at(std::uint64_t nth) {
    failed.store(false);
    armed_count.store(0);
    fail_at.store(nth);
    armed.store(true);
}
void disarm() { armed.store(false); }
bool failure_happened() { return failed.load(); }
}  // namespace heap_counter

#ifndef HEAP_COUNTER_LEFT_OUT
// Every replaceable form, so that no sanitizer runtime's own operator new or
// delete is linked in beside these.
void* operator new(std::size_t size) { return allocate_or_throw(size, 0); }
void* operator new[](std::size_t size) { return allocate_or_throw(size, 0); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate_or_throw(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate_or_throw(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
#endif
