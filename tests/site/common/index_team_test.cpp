// A few threads sharing the indices of one piece of work: every index done
// exactly once a call, whatever the threads and however the calls follow
// each other (back to back, or apart long enough for the helpers to sleep),
// and a failure reported as the lowest index that failed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/index_team.hpp"

namespace {

using dampmatch_site::IndexTeam;

TEST(IndexTeam, DoesEveryIndexOnceACall) {
    const struct {
        std::size_t count;
        int threads;
        bool calls_apart;  // the helpers asleep between calls
    } cases[] = {{0, 4, false}, {1, 1, false}, {1, 4, false}, {5, 2, false}, {13, 3, false},
                 {99, 4, false}, {99, 8, true}, {7, 16, true}};
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.count) + " items on " + std::to_string(c.threads) + " threads";
        IndexTeam team(c.count, c.threads);
        EXPECT_LE(team.threads(), std::max<int>(1, static_cast<int>(c.count))) << name;
        std::vector<std::atomic<int>> done(c.count);
        const int calls = c.calls_apart ? 5 : 2000;
        for (int call = 1; call <= calls; ++call) {
            auto item = [&](std::size_t i) { done[i].fetch_add(1); };
            team.run(item);
            // Each call's work is finished when run returns.
            for (std::size_t i = 0; i < c.count; ++i) ASSERT_EQ(done[i].load(), call) << name << ", index " << i;
            if (c.calls_apart) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
}

TEST(IndexTeam, RethrowsTheLowestIndexThatFailedOnceAllAreDone) {
    for (int threads : {1, 3}) {
        IndexTeam team(40, threads);
        std::vector<std::atomic<int>> done(40);
        auto item = [&](std::size_t i) {
            done[i].fetch_add(1);
            if (i == 17 || i == 31) throw std::runtime_error("item " + std::to_string(i));
        };
        try {
            team.run(item);
            FAIL() << "no exception on " << threads << " threads";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "item 17") << threads << " threads";
        }
        // On one thread the work stops where it failed, as a loop does.
        const std::size_t expected = threads == 1 ? 18 : 40;
        std::size_t ran = 0;
        for (std::size_t i = 0; i < done.size(); ++i) ran += static_cast<std::size_t>(done[i].load());
        EXPECT_EQ(ran, expected) << threads << " threads";
        // And the team goes on working after a failure.
        auto count = [&](std::size_t i) { done[i].fetch_add(1); };
        team.run(count);
        EXPECT_EQ(done[39].load(), threads == 1 ? 1 : 2);
    }
}

// A helper held up (a busy machine) leaves the rest of its share to the
// caller after a short wait instead of holding the call up.
TEST(IndexTeam, CallerTakesWhatAHelperHeldUpHasNotBegun) {
    IndexTeam team(8, 2);
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::thread::id> by(8);
    std::atomic<bool> held{true};
    auto item = [&](std::size_t i) {
        by[i] = std::this_thread::get_id();
        // The helper's first item, if it gets to it, holds it until the
        // caller has done the share's last.
        if (by[i] != caller) {
            while (held.load()) std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        if (i == 7) held = false;
    };
    team.run(item);
    for (std::size_t i = 0; i < 8; ++i) {
        if (i != 4) EXPECT_EQ(by[i], caller) << i;
    }
}

}  // namespace
