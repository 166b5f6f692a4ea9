#include "common/interruption.hpp"

#include <atomic>

namespace dampmatch_site {
namespace {

std::atomic<bool> stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only store a lock-free atomic");

}  // namespace

void request_stop() noexcept { stop.store(true, std::memory_order_relaxed); }

bool stop_requested() noexcept { return stop.load(std::memory_order_relaxed); }

void clear_stop_request() noexcept { stop.store(false, std::memory_order_relaxed); }

void stop_if_requested() {
    if (stop_requested()) throw RunInterrupted();
}

}  // namespace dampmatch_site
