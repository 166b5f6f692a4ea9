#pragma once
// A few threads kept for the independent parts of one run (a sublayer's
// history, a range of frequencies), so that starting them is paid once a run
// rather than at every solution. Each part runs whole on one thread with the
// arithmetic it has on its own: the results do not depend on the threads.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dampmatch_site {

class WorkPool {
public:
    // `threads` in all, the caller's among them: threads - 1 are started.
    explicit WorkPool(std::size_t threads);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    std::size_t threads() const { return workers_.size() + 1; }

    // part(index, thread) for every index below `parts`, on this thread and
    // the pool's; `thread` (below threads()) names the one it runs on, for
    // each thread's own buffers. Returns when all are done; the first
    // exception a part threw is thrown again here.
    void run(std::size_t parts, const std::function<void(std::size_t index, std::size_t thread)>& part);

private:
    void work(std::size_t thread);
    void take_parts(std::size_t thread);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable started_, finished_;
    const std::function<void(std::size_t, std::size_t)>* part_ = nullptr;
    std::size_t parts_ = 0, next_ = 0, busy_ = 0, round_ = 0;
    bool closing_ = false;
    std::exception_ptr error_;
};

// Threads for one run as asked (0: `at_most`), never more than the cores
// the process may run on nor than there are parts to share.
std::size_t threads_for_run(std::size_t asked, std::size_t parts, std::size_t at_most = 4);

}  // namespace dampmatch_site
