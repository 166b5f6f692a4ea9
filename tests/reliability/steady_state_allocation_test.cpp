// Once a layer runs at a steady depth, neither UserDefinedModel nor iteration
// touches the heap, and up to 64 entries a stack not even on the way there:
// every allocation of the program is counted.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "heap_counter.hpp"
#include "strain_path_shapes.hpp"
#include "test_host.hpp"

namespace {

struct Layer : testing_host::OwnedLayer {
    Layer() : OwnedLayer(60000.0) {}
};

// Loading to 1 % and then `depth` steps of a slowly decaying oscillation down
// to 0.2 %: each step opens one inner loop and none closes.
constexpr double kFirst = 0.01;
constexpr double kLast = 0.002;
std::vector<double> opening_loops(std::size_t depth) { return testing_host::decaying_oscillation(kFirst, kLast, depth); }

std::uint64_t allocations() { return heap_counter::allocation_count(); }

class SteadyState : public ::testing::Test {
protected:
    void SetUp() override {
        if (!heap_counter::available()) GTEST_SKIP() << "no replaced operator new in this build";
    }
};

// Depths around the point where a stack's top entries no longer all fit by value.
const std::size_t kDepths[] = {0, 3, 15, 16, 17, 40, 3000};

TEST_F(SteadyState, StepsAlongOneBranchAllocateNothing) {
    for (std::size_t depth : kDepths) {
        SCOPED_TRACE(depth);
        const Layer layer;
        const std::vector<double> path = opening_loops(depth);
        for (double strain : path) layer.step(strain);
        // Onwards in the last step's direction, by steps too small to reach
        // the branch's target (the strain two reversals back): no reversal,
        // no loop closed. At depth 0, onwards along the backbone.
        const double direction = depth == 0 || path.back() > 0.0 ? 1.0 : -1.0;
        const double step = depth == 0 ? 1e-5 : (kFirst - kLast) / static_cast<double>(depth) / 500.0;
        double accepted = path.back();
        const std::uint64_t before = allocations();
        for (int k = 1; k <= 200; ++k) {
            const double strain = accepted + direction * step;
            layer.trial(strain + direction * step);  // an overshoot, discarded
            layer.discard();
            layer.trial(accepted);  // no increment at all, discarded
            layer.discard();
            layer.step(strain);
            layer.accept();  // iteration between records already equal
            accepted = strain;
        }
        EXPECT_EQ(allocations() - before, 0u);
    }
}

TEST_F(SteadyState, RepeatedNestedCyclesAllocateNothingOnceWarm) {
    for (std::size_t depth : kDepths) {
        SCOPED_TRACE(depth);
        const Layer layer;
        const std::vector<double> path = opening_loops(depth);
        for (double strain : path) layer.step(strain);
        // Below the last strain, 24 reversals of a narrowing oscillation open
        // 24 more inner loops, and the step back onto the last strain closes
        // them all: each cycle takes the memory 12 entries a stack deeper and
        // back, and then reopens them.
        const double peak = path.back();
        const auto cycle = [&] {
            for (int j = 1; j <= 12; ++j) {
                layer.step(peak * (0.4 + 0.02 * j));
                layer.step(peak * (1.0 - 0.02 * j));
            }
            layer.step(peak);
        };
        for (int warm = 0; warm < 10; ++warm) cycle();
        const std::uint64_t before = allocations();
        for (int n = 0; n < 20; ++n) cycle();
        EXPECT_EQ(allocations() - before, 0u);
    }
}

// Every stack has storage for 64 entries from initialize_layer on: a path
// whose memory goes that deep allocates nothing, not even the first time it
// gets there, with trials discarded around every step as an equilibrium
// iteration makes them, its loops all closed and opened again, and the
// memory reset by a larger strain.
TEST_F(SteadyState, MemoriesUpTo64EntriesAStackAllocateNothingFromTheStart) {
    // Each step of the oscillation is a reversal: 64 reversals deep, and 124,
    // where with the loop that closing the others leaves open and a trial
    // that reverses once more a stack holds 64 entries.
    for (std::size_t reversals : {std::size_t{64}, std::size_t{124}}) {
        SCOPED_TRACE(reversals);
        // Each peak beyond the last, so each round starts with a reset; the
        // second time from just below the peak: the first step closes every
        // inner loop, and the rest open them again.
        std::vector<std::vector<double>> rounds;
        for (double peak : {0.01, 0.012, 0.015}) {
            for (double first : {peak, peak * 0.999}) {
                rounds.push_back(testing_host::decaying_oscillation(first, peak * 0.2, reversals));
            }
        }
        const Layer layer;
        const std::uint64_t before = allocations();
        double accepted = 0.0;
        for (const std::vector<double>& round : rounds) {
            for (double strain : round) {
                const double increment = strain - accepted;
                layer.trial(strain + increment * 0.3);  // overshoot
                layer.discard();
                layer.trial(accepted - increment * 0.1);  // the other way: a reversal of its own
                layer.discard();
                layer.trial(accepted);  // no increment
                layer.discard();
                layer.step(strain);
                accepted = strain;
            }
        }
        EXPECT_EQ(allocations() - before, 0u);
    }
}

}  // namespace
