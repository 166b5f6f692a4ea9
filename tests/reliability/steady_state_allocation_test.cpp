// Once a layer runs at a steady depth, neither UserDefinedModel nor iteration
// touches the heap: every allocation of the program is counted.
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

}  // namespace
