#pragma once
// A few threads that share the indices 0..count-1 of one piece of work, for
// work whose items are independent and short (a nonlinear run's sublayers at
// every iteration, a spectrum's periods). The caller's thread works too.
// Each thread takes the indices of its own share, in order, so that an item
// keeps to one thread from call to call and its data to one cache; the
// caller takes a helper's share only when the helper has not begun it well
// after the caller finished its own (a helper the system has not scheduled
// then costs a short wait, not the round). Between calls the helpers wait spinning
// for a while (calls that follow each other closely find them awake), then
// asleep. Every item is done exactly once, whichever thread does it, so work
// that writes only its own item's results gives the same bits on any number
// of threads.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace dampmatch_site {

class IndexTeam {
public:
    // threads counts the caller's: 1 runs every item on the caller's thread.
    IndexTeam(std::size_t count, int threads);
    ~IndexTeam();
    IndexTeam(const IndexTeam&) = delete;
    IndexTeam& operator=(const IndexTeam&) = delete;

    int threads() const { return static_cast<int>(share_count_); }

    // work(i) for every i below count, returned from once all are done. The
    // exception of the lowest index that threw, if any, is thrown again here.
    template <class Work>
    void run(Work& work) {
        if (share_count_ == 1) {
            for (std::size_t i = 0; i < count_; ++i) work(i);
            return;
        }
        run_items(&work, [](void* context, std::size_t i) { (*static_cast<Work*>(context))(i); });
    }

private:
    using Item = void (*)(void* context, std::size_t i);
    struct alignas(64) Share {
        std::atomic<std::size_t> next{0};
        // Moved by the caller between calls (balance), read by the owner.
        std::atomic<std::size_t> begin{0}, end{0};
        std::chrono::steady_clock::time_point finished{};  // by its owner, at its last item
        double lag_ns = 0;  // the next share's finishing after this one's, summed
    };

    void run_items(void* context, Item item);
    void take_items(Share& share, bool owner);
    void balance(std::chrono::steady_clock::time_point started);
    void help(std::size_t share);

    std::size_t count_;
    std::unique_ptr<Share[]> shares_;
    std::size_t share_count_ = 1;
    std::vector<std::thread> helpers_;
    void* context_ = nullptr;
    Item item_ = nullptr;
    alignas(64) std::atomic<std::size_t> done_{0};
    alignas(64) std::atomic<unsigned long long> round_{0};
    std::atomic<int> sleeping_{0};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> caller_sleeping_{false};
    std::condition_variable all_done_;
    std::exception_ptr error_;
    std::size_t error_index_ = 0;
    double caller_ns_ = 0;
    int balanced_rounds_ = 0;
};

}  // namespace dampmatch_site
