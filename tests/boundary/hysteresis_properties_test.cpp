#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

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

// Trials against one accepted state, in any order and repeated, each give
// exactly what that trial gives as the first one: whatever earlier trials
// left in the trial record (branches they solved on, a reset, the backbone)
// shows in none of them.
TEST(Hysteresis, EachTrialAgainstOneAcceptedStateIsAsIfItWereTheFirst) {
    // On the branch from 0.0025 down towards 0.001, inside the loop opened at
    // 0.001 and the first unloading branch from the largest strain, 0.004.
    const std::vector<double> history = {0.002, 0.004, 0.003, 0.001, 0.002, 0.0025, 0.002, 0.0015};
    struct Trial {
        double strain;
        const char* what;
    };
    const Trial trials[] = {
        {0.0012, "onwards on the branch"},
        {0.0018, "a reversal: a new branch towards 0.0025"},
        {0.0008, "past 0.001: back on the first unloading branch"},
        {0.003, "a reversal past 0.0025: back on the branch from 0.001"},
        {0.0045, "a reversal past the largest strain: the backbone"},
        {-0.005, "past the mirror point: the backbone on the other side"},
        {0.0015, "no increment"},
        {0.0022, "the branch of 0.0018, at another strain"},
    };
    const OwnedLayer tried;
    stresses_along(tried, history);
    // Every trial twice, in an order that keeps changing branch.
    const int order[] = {0, 1, 0, 2, 1, 3, 4, 0, 6, 5, 2, 7, 3, 1, 7, 4, 5, 6, 2, 3};
    for (int index : order) {
        const Trial& trial = trials[index];
        const OwnedLayer first;
        stresses_along(first, history);
        const dampmatch::TrialResult expected = first.trial(trial.strain);
        const dampmatch::TrialResult got = tried.trial(trial.strain);
        EXPECT_TRUE(same_bits(tried.trial_header(), first.trial_header())) << trial.what;
        EXPECT_EQ(got.branch_changed, expected.branch_changed) << trial.what;
        tried.discard();
    }
}

// A state copied onto a layer of other damping curves goes on with that
// layer's damping. Both layers share their G/Gmax curve, so the branch after
// the first reversal has the very same end points in both: only the damping
// tells them apart.
TEST(Hysteresis, AStateCopiedOntoALayerOfOtherDampingFollowsThatLayersDamping) {
    std::vector<std::string> more_damping = testing_host::example_texts();
    for (int i = 30; i < 45; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", std::stod(more_damping[i]) * 1.5);
        more_damping[i] = text;
    }
    const std::vector<double> path = {0.002, 0.004, 0.003, 0.002, 0.001};
    const OwnedLayer own(more_damping);
    const std::vector<double> expected = stresses_along(own, path);

    // The example layer walks into the branch; the other layer takes its
    // state at 0.003 and goes on from there.
    const OwnedLayer example, other(more_damping);
    const std::vector<double> example_stresses = stresses_along(example, path);
    stresses_along(example, {0.002, 0.004, 0.003});
    testing_host::library().iteration(example.layer.accepted, other.layer.accepted, 1);
    other.discard();
    for (std::size_t k = 3; k < path.size(); ++k) {
        const double stress = other.step(path[k]);
        // Its own damping, not the example's, up to where the root search
        // stops from a start stress of the other layer.
        EXPECT_NEAR(stress, expected[k], 1e-12 * std::fabs(expected[k])) << path[k];
        EXPECT_GT(std::fabs(stress - example_stresses[k]), 1e-3 * std::fabs(expected[k])) << path[k];
    }
}

// Branches with the same end strains but other end stresses are other
// branches: a path that opens two, (0.002 → 0.003) reached along different
// branches, gets on each the stress that a record which has never solved
// on a branch before gives. That record is the layer's accepted one, asked
// once as the trial against the other, which holds the same state.
TEST(Hysteresis, BranchesBetweenTheSameStrainsAtOtherStressesAreTheirOwn) {
    const std::vector<double> path = {
        0.004,  0.001,  0.003,   // reloading from 0.001
        0.002,  0.0025,          // reloading from 0.002 towards the reversal at 0.003
        0.0005,                  // both inner loops closed, back on the first unloading branch
        0.003,  0.002,  0.0025,  // 0.003 reached along another branch, then the same reversals
        0.0022, 0.0028};
    const OwnedLayer walked;
    const std::vector<double> stresses = stresses_along(walked, path);
    ASSERT_FALSE(same_bits(stresses[4], stresses[8])) << "the two branches give other stresses at 0.0025";
    for (std::size_t k = 1; k < path.size(); ++k) {
        const OwnedLayer fresh;
        stresses_along(fresh, std::vector<double>(path.begin(), path.begin() + static_cast<long>(k)));
        fresh.discard();
        dampmatch::header_of(fresh.layer.accepted).strain = path[k];
        testing_host::library().user_defined_model(fresh.layer.model, fresh.layer.trial, fresh.layer.accepted);
        EXPECT_TRUE(same_bits(fresh.accepted().stress, stresses[k])) << "step " << k << " to " << path[k];
    }
}
