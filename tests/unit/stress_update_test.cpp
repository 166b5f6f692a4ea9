#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "curve_set_fixture.hpp"
#include "hysteresis/stress_update.hpp"

namespace {

using Entries = std::vector<double>;

Entries entries_of(const ReversalStack& stack) {
    ReversalStack copy;
    stack_copy(copy, stack);
    Entries top_first;
    for (; stack_size(copy) > 0; stack_pop(copy)) top_first.push_back(stack_top(copy));
    return Entries(top_first.rbegin(), top_first.rend());
}

struct State {
    LayerStateHeader header{};
    ReversalMemory memory;
    UpdateCache cache;
};

// Accepted and trial states of one layer, driven as a host does.
struct Layer {
    CurveTables tables = calibrated(example_texts());
    double gmax = 1.0;
    State accepted, trial;

    std::int32_t update(double strain) {
        trial.header.strain = strain;
        return update_stress(tables, gmax, accepted.header, accepted.memory, trial.header, trial.memory,
                             trial.cache);
    }
    void accept() {
        accepted.header = trial.header;
        copy_memory(accepted.memory, trial.memory);
    }
    double backbone(double strain) {
        Layer fresh;
        fresh.update(strain);
        return fresh.trial.header.stress;
    }
};

}  // namespace

// The call trace: strains in 1e-3.
TEST(StressUpdate, WorkedCallTrace) {
    Layer layer;
    struct Call {
        double strain;
        int direction, result;
        double max_abs;
        std::size_t origins;  // entries of origin_strains afterwards
    };
    const Call calls[] = {
        {1, -1, 0, 1, 0}, {2, -1, 0, 2, 0}, {1.5, +1, 1, 2, 1}, {2.5, -1, 1, 2.5, 2},
        {3, -1, 0, 3, 2}, {3, -1, 0, 3, 2}, {-4, +1, 1, 4, 1},
    };
    double stress_before = 0.0;
    for (std::size_t k = 0; k < std::size(calls); ++k) {
        const Call& c = calls[k];
        const std::int32_t result = layer.update(c.strain * 1e-3);
        EXPECT_EQ(result, c.result) << "call " << k + 1;
        EXPECT_EQ(layer.trial.header.branch_changed, c.result) << "call " << k + 1;
        EXPECT_EQ(layer.trial.header.reversal_direction, c.direction) << "call " << k + 1;
        EXPECT_EQ(layer.trial.header.max_abs_strain, c.max_abs * 1e-3) << "call " << k + 1;
        EXPECT_EQ(layer.trial.header.aux_output, 0u) << "call " << k + 1;
        EXPECT_EQ(stack_size(layer.trial.memory.origin_strains), c.origins) << "call " << k + 1;
        if (k == 2) {
            EXPECT_EQ(entries_of(layer.trial.memory.origin_strains), (Entries{2e-3}));
            EXPECT_EQ(entries_of(layer.trial.memory.target_stresses), (Entries{-stress_before}));
            EXPECT_LT(layer.trial.header.stress, stress_before);
        }
        if (k == 3) {
            EXPECT_EQ(entries_of(layer.trial.memory.origin_strains), (Entries{-2e-3, 1.5e-3}));
            EXPECT_EQ(entries_of(layer.trial.memory.target_strains), (Entries{2e-3}));
            EXPECT_EQ(layer.trial.header.stress, layer.backbone(2.5e-3));
        }
        if (k == 5) {
            EXPECT_EQ(std::memcmp(&layer.trial.header.stress, &stress_before, sizeof stress_before), 0);
        }
        if (k == 6) {
            EXPECT_EQ(layer.trial.header.stress, -layer.backbone(4e-3));
            EXPECT_EQ(entries_of(layer.trial.memory.origin_strains), (Entries{3e-3}));
            EXPECT_EQ(entries_of(layer.trial.memory.target_stresses), (Entries{-stress_before}));
        }
        stress_before = layer.trial.header.stress;
        layer.accept();
    }
}

TEST(StressUpdate, PlateauFromTheLastUserStrainOn) {
    Layer layer;
    const double plateau = layer.tables.stress_table[15];
    for (double strain : {0.03, 0.045, 0.06, 0.5, 1e6}) {
        Layer fresh;
        fresh.gmax = 7.0;
        fresh.update(strain);
        EXPECT_EQ(fresh.trial.header.stress, plateau * 7.0) << strain;
        Layer negative;
        negative.gmax = 7.0;
        negative.update(-strain);
        EXPECT_EQ(negative.trial.header.stress, -plateau * 7.0) << strain;
    }
}

TEST(StressUpdate, ReversalAtTheMaximumResetsJustBelowItPushes) {
    Layer at;
    at.update(2e-3);
    at.accept();
    at.update(1e-3);
    EXPECT_EQ(stack_size(at.trial.memory.origin_strains), 1u);

    // A reversal a hair inside the maximum interrupts the branch instead.
    Layer below;
    for (double e : {2e-3, 1e-3, std::nextafter(2e-3, 0.0)}) {
        below.update(e);
        below.accept();
    }
    EXPECT_EQ(below.update(1.5e-3), 1);
    EXPECT_EQ(stack_size(below.trial.memory.origin_strains), 2u);
    EXPECT_EQ(below.trial.header.max_abs_strain, 2e-3);
}

// The trial record's interval guess only saves work: whatever it holds, right,
// wrong or out of range, the update writes the same bits, and afterwards it
// holds the interval of the point, for the next update to try.
TEST(StressUpdate, IntervalGuessNeverChangesTheStress) {
    const CurveTables tables = calibrated(example_texts());
    const std::size_t intervals = tables.knots.size() - 1;
    // Points on knots, a hair below them and inside intervals, below the
    // plateau; reached from half their strain on first loading.
    std::vector<double> points;
    for (std::size_t i = 1; i + 2 < tables.knots.size(); ++i) {
        points.push_back(tables.knots[i]);
        points.push_back(std::nextafter(tables.knots[i + 1], 0.0));
        points.push_back((tables.knots[i] + tables.knots[i + 1]) * 0.5);
    }
    for (double strain : points) {
        for (double sign : {1.0, -1.0}) {
            Layer reference;
            reference.update(sign * strain * 0.5);
            reference.accept();
            reference.update(sign * strain);
            for (std::size_t guess : {std::size_t{0}, intervals - 2, intervals - 1, intervals, std::size_t{1} << 40,
                                      ~std::size_t{0}}) {
                Layer layer;
                layer.trial.cache.backbone_interval_guess = guess;
                layer.update(sign * strain * 0.5);
                layer.accept();
                layer.trial.cache.backbone_interval_guess = guess;
                layer.update(sign * strain);
                EXPECT_EQ(layer.trial.header.stress, reference.trial.header.stress) << strain << " guess " << guess;
                EXPECT_LT(layer.trial.cache.backbone_interval_guess, intervals) << strain << " guess " << guess;
                EXPECT_LE(tables.knots[layer.trial.cache.backbone_interval_guess], strain);
                EXPECT_GT(tables.knots[layer.trial.cache.backbone_interval_guess + 1], strain);
            }
        }
    }
}
