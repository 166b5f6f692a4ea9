#include "common/work_pool.hpp"

#if defined(__linux__)
#include <sched.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/usable_cores.hpp"

namespace dampmatch_site {
namespace {

// Every part runs once, on a thread the pool names, round after round of
// the same pool; a part that throws stops the round and its error reaches
// the caller, and the pool goes on working after it.
TEST(WorkPool, RunsEachPartOnceAndPassesOnItsError) {
    WorkPool pool(4);
    ASSERT_EQ(pool.threads(), 4u);
    for (std::size_t parts : {0, 1, 2, 3, 17, 200}) {
        for (int round = 0; round < 20; ++round) {
            std::vector<std::atomic<int>> runs(parts);
            std::atomic<bool> thread_named{true};
            pool.run(parts, [&](std::size_t index, std::size_t thread) {
                if (thread >= pool.threads()) thread_named = false;
                ++runs[index];
            });
            for (std::size_t k = 0; k < parts; ++k) ASSERT_EQ(runs[k].load(), 1) << parts << " parts, part " << k;
            EXPECT_TRUE(thread_named);
        }
    }
    EXPECT_THROW(pool.run(50, [](std::size_t index, std::size_t) {
        if (index == 7) throw std::runtime_error("part 7");
    }),
                 std::runtime_error);
    std::atomic<int> after{0};
    pool.run(10, [&](std::size_t, std::size_t) { ++after; });
    EXPECT_EQ(after.load(), 10);
}

TEST(WorkPool, ThreadsForARun) {
    const std::size_t cores = threads_for_run(1024, 1024);  // the cores this test may run on
    EXPECT_GE(cores, 1u);
    EXPECT_EQ(threads_for_run(1, 13), 1u);
    EXPECT_EQ(threads_for_run(8, 3), std::min<std::size_t>(3, cores));  // never more than the parts
    EXPECT_EQ(threads_for_run(8, 0), 1u);
    EXPECT_EQ(threads_for_run(0, 13), std::min<std::size_t>(4, cores));  // at most 4 unless asked
    EXPECT_EQ(threads_for_run(6, 13), std::min<std::size_t>(6, cores));
}

#if defined(__linux__)
// Under taskset or a container's cpuset the process may use fewer processors
// than the machine has: a run's threads and a study's count those, not the
// machine's.
TEST(UsableCores, AreThoseTheProcessMayRunOn) {
    std::size_t pinned = 0, threads = 0;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        cpu_set_t all;
        ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &all)) {
                CPU_SET(c, &one);
                break;
            }
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        pinned = usable_cores();
        threads = threads_for_run(8, 13);
    }).join();
    EXPECT_EQ(pinned, 1u);
    EXPECT_EQ(threads, 1u);
    EXPECT_GE(usable_cores(), 1u);
}
#endif

}  // namespace
}  // namespace dampmatch_site
