#include "common/index_team.hpp"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace dampmatch_site {
namespace {

void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// How long a helper stays awake after its last work: longer than the host's
// own work between two calls, far shorter than anything a person notices.
constexpr std::chrono::microseconds awake_after_work{200};

// How long the caller waits for a helper's items before it takes them: a
// few sublayers' trials.
constexpr std::chrono::microseconds taken_after{20};

// Calls over which the shares' finishing times are averaged before a bound moves.
constexpr int rounds_to_balance = 32;

}  // namespace

IndexTeam::IndexTeam(std::size_t count, int threads) : count_(count) {
    const std::size_t wanted = static_cast<std::size_t>(std::max(1, threads));
    share_count_ = std::max<std::size_t>(1, std::min(wanted, count));
    shares_ = std::make_unique<Share[]>(share_count_);
    for (std::size_t s = 0; s < share_count_; ++s) {
        shares_[s].begin = count * s / share_count_;
        shares_[s].end = count * (s + 1) / share_count_;
        shares_[s].finished = std::chrono::steady_clock::now();
    }
    try {
        for (std::size_t s = 1; s < share_count_; ++s) helpers_.emplace_back([this, s] { help(s); });
    } catch (...) {
        // No thread to be had: the helpers made so far stop, and the rest of
        // the work is the caller's.
        stopping_ = true;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            round_.fetch_add(1);
        }
        wake_.notify_all();
        for (std::thread& helper : helpers_) helper.join();
        helpers_.clear();
        stopping_ = false;
        share_count_ = 1;
        shares_[0].begin = 0;
        shares_[0].end = count;
    }
}

IndexTeam::~IndexTeam() {
    stopping_ = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        round_.fetch_add(1);
    }
    wake_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
}

void IndexTeam::take_items(Share& share, bool owner) {
    std::size_t taken = 0;
    for (;;) {
        const std::size_t i = share.next.fetch_add(1, std::memory_order_acq_rel);
        if (i >= share.end.load(std::memory_order_relaxed)) break;
        ++taken;
        try {
            item_(context_, i);
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!error_ || i < error_index_) {
                error_ = std::current_exception();
                error_index_ = i;
            }
        }
    }
    if (taken == 0) return;
    if (owner) share.finished = std::chrono::steady_clock::now();
    // Counted once a share, not once an item: the count's line is what the
    // caller waits on.
    if (done_.fetch_add(taken) + taken == count_ && caller_sleeping_.load()) {
        { std::lock_guard<std::mutex> lock(mutex_); }
        all_done_.notify_one();
    }
}

void IndexTeam::run_items(void* context, Item item) {
    context_ = context;
    item_ = item;
    error_ = nullptr;
    done_.store(0, std::memory_order_relaxed);
    const auto started = std::chrono::steady_clock::now();
    for (std::size_t s = 0; s < share_count_; ++s) {
        shares_[s].next.store(shares_[s].begin.load(std::memory_order_relaxed), std::memory_order_release);
    }
    round_.fetch_add(1);
    if (sleeping_.load() > 0) {
        { std::lock_guard<std::mutex> lock(mutex_); }
        wake_.notify_all();
    }
    take_items(shares_[0], true);
    // A helper's items are its own while it is at work on them (taking one
    // moves that sublayer's data to another cache); one that has not begun
    // well after the caller finished is not running, and its items are taken.
    bool taken_over = false;
    for (unsigned spins = 1; done_.load(std::memory_order_acquire) < count_; ++spins) {
        pause_briefly();
        if (spins % 64 != 0) continue;
        const auto waited = std::chrono::steady_clock::now() - shares_[0].finished;
        if (waited > taken_after && !taken_over) {
            for (std::size_t s = 1; s < share_count_; ++s) take_items(shares_[s], false);
            taken_over = true;
        }
        if (waited > awake_after_work) {
            // Items that wait themselves (a file's write to the disk).
            std::unique_lock<std::mutex> lock(mutex_);
            caller_sleeping_.store(true);
            all_done_.wait(lock, [&] { return done_.load() == count_; });
            caller_sleeping_.store(false);
        }
    }
    if (!taken_over) balance(started);
    if (error_) std::rethrow_exception(error_);
}

// Items cost what they cost (a sublayer that reverses takes longer) and a
// helper starts late by what one core takes to see another's write: the
// shares' bounds move an item at a time toward finishing together, where
// the shares kept finishing apart by more than half an item over a number
// of calls.
void IndexTeam::balance(std::chrono::steady_clock::time_point started) {
    using ns = std::chrono::duration<double, std::nano>;
    caller_ns_ += ns(shares_[0].finished - started).count();
    for (std::size_t s = 0; s + 1 < share_count_; ++s) {
        shares_[s].lag_ns += ns(shares_[s + 1].finished - shares_[s].finished).count();
    }
    if (++balanced_rounds_ < rounds_to_balance) return;
    const std::size_t caller_items = shares_[0].end - shares_[0].begin;
    const double item_ns = caller_ns_ / balanced_rounds_ / static_cast<double>(caller_items);
    for (std::size_t s = 0; s + 1 < share_count_; ++s) {
        Share& here = shares_[s];
        Share& next = shares_[s + 1];
        const double lag = here.lag_ns / balanced_rounds_;
        if (lag > item_ns / 2 && next.end - next.begin > 1) {
            here.end.fetch_add(1, std::memory_order_relaxed);
            next.begin.fetch_add(1, std::memory_order_relaxed);
        } else if (lag < -item_ns / 2 && here.end - here.begin > 1) {
            here.end.fetch_sub(1, std::memory_order_relaxed);
            next.begin.fetch_sub(1, std::memory_order_relaxed);
        }
        here.lag_ns = 0;
    }
    caller_ns_ = 0;
    balanced_rounds_ = 0;
}

void IndexTeam::help(std::size_t share) {
    // The rounds are counted from 0, before any helper was made: a helper
    // that starts late still sees the calls made before it started, and the
    // end of the team.
    unsigned long long seen = 0;
    for (;;) {
        auto last_work = std::chrono::steady_clock::now();
        for (unsigned spins = 1; round_.load(std::memory_order_acquire) == seen; ++spins) {
            pause_briefly();
            if (spins % 256 == 0 && std::chrono::steady_clock::now() - last_work > awake_after_work) {
                std::unique_lock<std::mutex> lock(mutex_);
                sleeping_.fetch_add(1);
                wake_.wait(lock, [&] { return round_.load() != seen || stopping_; });
                sleeping_.fetch_sub(1);
                break;
            }
        }
        if (stopping_) return;
        seen = round_.load();
        take_items(shares_[share], true);
    }
}

}  // namespace dampmatch_site
