#include <gtest/gtest.h>

#include <cmath>

#include "test_host.hpp"

using testing_host::library;
using testing_host::OwnedLayer;
using testing_host::same_bits;

TEST(StressUpdate, FirstStepIsOddBackboneAndSetsTheDirection) {
    for (double x : {1e-7, 0.0004, 0.0123, 0.2}) {
        const OwnedLayer up, down;
        const dampmatch::TrialResult plus = up.trial(x);
        const dampmatch::TrialResult minus = down.trial(-x);
        EXPECT_EQ(plus.branch_changed, 0);
        EXPECT_EQ(up.trial_header().reversal_direction, -1);
        EXPECT_EQ(down.trial_header().reversal_direction, +1);
        EXPECT_EQ(up.trial_header().max_abs_strain, x);
        EXPECT_EQ(down.trial_header().max_abs_strain, x);
        EXPECT_TRUE(same_bits(minus.stress, -plus.stress)) << x;
    }
}

TEST(StressUpdate, ZeroIncrementKeepsTheStressBitForBit) {
    const OwnedLayer layer;
    for (double e : {0.002, 0.001}) layer.step(e);
    const LayerStateHeader before = layer.accepted();
    for (double same : {0.001, 0.001}) {
        const dampmatch::TrialResult r = layer.trial(same);
        EXPECT_EQ(r.branch_changed, 0);
        EXPECT_TRUE(same_bits(layer.trial_header().stress, before.stress));
        EXPECT_EQ(layer.trial_header().max_abs_strain, before.max_abs_strain);
        EXPECT_EQ(layer.trial_header().reversal_direction, before.reversal_direction);
    }

    // A fresh record at strain 0 stays undirected; at a non-zero strain with
    // no increment the direction is set.
    const OwnedLayer fresh;
    fresh.trial(0.0);
    EXPECT_EQ(fresh.trial_header().reversal_direction, 0);
    fresh.accepted().strain = 0.003;
    fresh.trial(0.003);
    EXPECT_EQ(fresh.trial_header().reversal_direction, -1);
    EXPECT_EQ(fresh.trial_header().stress, 0.0);
}

// What the update writes and what it must leave alone, over a path with every
// kind of step (0.0011 and 0.0012: first loading within one knot interval).
TEST(StressUpdate, WritesOnlyItsFieldsAndNeverTheAcceptedRecord) {
    const OwnedLayer layer(60000.0);
    const std::vector<double> path = {0.001, 0.0011, 0.0012, 0.002, 0.0015, 0.0025, 0.003, 0.003, -0.004,
                                      -0.001, -0.002, 0.0, 0.0041, 0.0012, 0.0016, 0.0005};
    std::uint64_t tag = 1;
    for (double strain : path) {
        LayerStateHeader& trial = layer.trial_header();
        trial.host_prefix[0] = tag++;
        trial.host_prefix[1] = ~tag;
        trial.aux_output = 0xDEADBEEF;
        trial.branch_changed = 77;
        const LayerStateHeader accepted_before = layer.accepted();
        const LayerStateHeader trial_before = trial;
        const dampmatch::TrialResult r = layer.trial(strain);
        EXPECT_TRUE(same_bits(layer.accepted(), accepted_before)) << strain;
        EXPECT_EQ(std::memcmp(trial.host_prefix, trial_before.host_prefix, sizeof trial.host_prefix), 0);
        EXPECT_EQ(trial.strain, strain);
        EXPECT_EQ(trial.aux_output, 0u);
        EXPECT_EQ(r.branch_changed, trial.branch_changed);
        EXPECT_TRUE(r.branch_changed == 0 || r.branch_changed == 1);
        EXPECT_TRUE(trial.reversal_direction == -1 || trial.reversal_direction == 1);
        layer.accept();
    }
}

TEST(StressUpdate, ReversalPastTheMirrorPointLandsOnTheOtherBackbone) {
    const OwnedLayer layer;
    layer.step(0.003);
    const dampmatch::TrialResult r = layer.trial(-0.004);
    EXPECT_EQ(r.branch_changed, 1);
    const OwnedLayer fresh;
    EXPECT_TRUE(same_bits(r.stress, -fresh.trial(0.004).stress));
    EXPECT_EQ(layer.trial_header().max_abs_strain, 0.004);
}

TEST(StressUpdate, ClosingALoopWithoutReversingReportsAChange) {
    const OwnedLayer layer;
    for (double e : {0.004, 0.001, 0.002}) layer.step(e);  // inner loop opened at 0.001
    EXPECT_EQ(layer.trial(0.0019).branch_changed, 1) << "reversal at 0.002";
    layer.accept();
    EXPECT_EQ(layer.trial(0.0012).branch_changed, 0);
    layer.accept();
    EXPECT_EQ(layer.trial(0.0009).branch_changed, 1) << "passes 0.001, closing the inner loop";
}

TEST(StressUpdate, StrainAtTheMaximumTakesTheBackbone) {
    const OwnedLayer layer, fresh;
    for (double e : {0.002, 0.001}) layer.step(e);
    EXPECT_TRUE(same_bits(layer.step(0.002), fresh.trial(0.002).stress));
    EXPECT_TRUE(same_bits(layer.step(-0.002), -fresh.trial(0.002).stress)) << "mirror of the maximum";
}
