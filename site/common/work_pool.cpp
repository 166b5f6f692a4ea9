#include "common/work_pool.hpp"

#include <algorithm>
#include <utility>

#include "common/usable_cores.hpp"

namespace dampmatch_site {

WorkPool::WorkPool(std::size_t threads) {
    for (std::size_t t = 1; t < threads; ++t) workers_.emplace_back([this, t] { work(t); });
}

WorkPool::~WorkPool() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    started_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

// Parts are handed out one at a time under the lock: they are few (a
// sublayer or a few hundred frequencies each) and each is long.
void WorkPool::take_parts(std::size_t thread) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (next_ < parts_) {
        const std::size_t index = next_++;
        lock.unlock();
        try {
            (*part_)(index, thread);
        } catch (...) {
            lock.lock();
            if (!error_) error_ = std::current_exception();
            next_ = parts_;
            continue;
        }
        lock.lock();
    }
}

void WorkPool::work(std::size_t thread) {
    std::size_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        started_.wait(lock, [&] { return closing_ || round_ != seen; });
        if (closing_) return;
        seen = round_;
        ++busy_;
        lock.unlock();
        take_parts(thread);
        lock.lock();
        if (--busy_ == 0) finished_.notify_all();
    }
}

void WorkPool::run(std::size_t parts, const std::function<void(std::size_t, std::size_t)>& part) {
    if (workers_.empty() || parts < 2) {
        for (std::size_t index = 0; index < parts; ++index) part(index, 0);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        part_ = &part;
        parts_ = parts;
        next_ = 0;
        error_ = nullptr;
        ++round_;
    }
    started_.notify_all();
    take_parts(0);
    std::unique_lock<std::mutex> lock(mutex_);
    // A worker that wakes after the parts are gone finds none and is done.
    finished_.wait(lock, [&] { return busy_ == 0 && next_ >= parts_; });
    part_ = nullptr;
    parts_ = 0;
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

std::size_t threads_for_run(std::size_t asked, std::size_t parts, std::size_t at_most) {
    const std::size_t cores = usable_cores();
    // More threads than cores only take turns.
    const std::size_t wanted = std::min(cores, asked > 0 ? asked : at_most);
    return std::max<std::size_t>(1, std::min(wanted, parts));
}

}  // namespace dampmatch_site
