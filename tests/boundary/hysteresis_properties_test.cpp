#include <gtest/gtest.h>

#include <cmath>

#include "earthquake_path.hpp"
#include "split_mix64.hpp"
#include "strain_path_shapes.hpp"
#include "test_host.hpp"

using testing_host::OwnedLayer;
using testing_host::same_bits;
using testing_host::stresses_along;

namespace {

constexpr double kPi = 3.141592653589793;

struct LoopMeasure {
    double secant_ratio;  // tip stress / (gmax × amplitude)
    double damping;       // W_D / (4π W_S), a fraction
};

// Loads to +a, runs two full cycles and measures the last closed loop.
LoopMeasure measure_loop(double amplitude, double gmax, int steps_per_half) {
    const OwnedLayer layer(gmax);
    const std::vector<double> path = testing_host::symmetric_cycles(amplitude, 2, steps_per_half);
    const std::vector<double> stress = stresses_along(layer, path);
    const std::size_t last_cycle = path.size() - 2 * steps_per_half - 1;
    double area = 0.0;
    for (std::size_t i = last_cycle; i + 1 < path.size(); ++i) {
        area += 0.5 * (stress[i] + stress[i + 1]) * (path[i + 1] - path[i]);
    }
    const double tip = stress.back();
    return {tip / (gmax * amplitude), std::fabs(area) / (4.0 * kPi * (0.5 * tip * amplitude))};
}

}  // namespace

// The model's own loops reproduce the curves it was given: the loop tips lie
// on the backbone and each closed loop dissipates the table's damping.
TEST(Hysteresis, ClosedLoopsMatchTheTableAtTableStrains) {
    const std::vector<double>& curves = dampmatch::example_curve_set();
    for (int i = 0; i < 14; ++i) {
        const double amplitude = curves[i] * 0.01;
        const LoopMeasure m = measure_loop(amplitude, 60000.0, 2000);
        EXPECT_NEAR(m.secant_ratio, curves[15 + i], 1e-3 * curves[15 + i]) << "strain " << curves[i] << " %";
        const double target = curves[30 + i] * 0.01;
        EXPECT_NEAR(m.damping, target, 5e-3 * target) << "strain " << curves[i] << " %";
    }
}

TEST(Hysteresis, NoJumpAtAReversal) {
    for (double a : {0.0001, 0.001, 0.01}) {
        const OwnedLayer layer;
        const double tip = layer.step(a);
        const double h = a * 1e-6;
        const double after = layer.step(a - h);
        EXPECT_LT(after, tip);
        EXPECT_NEAR(after, tip, 2.0 * h) << "unloading from " << a;  // slope at most about Gmax
        const double inner_tip = layer.step(0.2 * a);
        const double reloaded = layer.step(0.2 * a + h);
        EXPECT_GT(reloaded, inner_tip);
        EXPECT_NEAR(reloaded, inner_tip, 2.0 * h) << "reloading at " << 0.2 * a;
    }
}

TEST(Hysteresis, UnloadingAndReloadingBranchesAreMirrorImages) {
    const double a = 0.002;
    const OwnedLayer down, up;
    down.step(a);
    up.step(-a);
    for (int k = 1; k < 40; ++k) {
        const double e = a - 2.0 * a * k / 40;
        const double unloading = down.step(e);
        const double reloading = up.step(-e);
        EXPECT_NEAR(unloading, -reloading, 1e-13) << "strain " << e;
    }
}

TEST(Hysteresis, DiscardedTrialsLeaveNoTrace) {
    const std::vector<double> path = testing_host::earthquake_like_path(7, 3000, 0.004);
    const OwnedLayer plain, tried;
    testing_host::SplitMix64 random{99};
    for (double strain : path) {
        const double expected = plain.step(strain);
        const int discards = static_cast<int>(random.next() % 3);
        for (int k = 0; k < discards; ++k) {
            tried.trial(strain + 0.003 * (random.uniform() - 0.5));
            tried.discard();
        }
        ASSERT_TRUE(same_bits(tried.step(strain), expected)) << "strain " << strain;
    }
}

// An inner loop, once closed, leaves the path exactly where it would have been.
TEST(Hysteresis, ClosingNestedLoopsReturnsToTheBranchLeft) {
    const std::vector<double> before = {0.001, 0.002, 0.003, 0.002, 0.001};
    const std::vector<double> after = {0.0005, 0.0, -0.001, -0.002, -0.0025, -0.0015, 0.0};
    const std::vector<double> excursion = {0.0012, 0.0016, 0.0013, 0.0014, 0.0011, 0.0008, 0.001};

    const OwnedLayer direct, detour;
    stresses_along(direct, before);
    const std::vector<double> expected = stresses_along(direct, after);

    stresses_along(detour, before);
    stresses_along(detour, excursion);  // two nested loops, closed by returning to 0.001
    EXPECT_TRUE(same_bits(stresses_along(detour, after), expected));
}
