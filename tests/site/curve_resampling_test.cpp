// Resampling a lab table into a curve set is linear in log strain: exact on
// curves that are straight lines in log strain, exact at the table's strains.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "curve_sets/curve_resampling.hpp"

namespace {

using dampmatch_site::CurveRow;

// G/Gmax = 0.5 - 0.1 ln(strain), damping = 5 + 2 ln(strain): straight lines
// in log strain, which linear interpolation in log strain reproduces.
CurveRow straight_in_log_strain(double strain_percent) {
    const double l = std::log(strain_percent);
    return {strain_percent, 0.5 - 0.1 * l, 5 + 2 * l, 0, 0, 0};
}

TEST(CurveResampling, ReproducesCurvesStraightInLogStrain) {
    std::vector<CurveRow> table;
    for (double strain : {0.001, 0.004, 0.01, 0.05, 0.2, 1.0, 2.0}) table.push_back(straight_in_log_strain(strain));
    const std::vector<double> strains = dampmatch_site::log_spaced_strains(0.001, 2.0, 15);
    const std::vector<CurveRow> rows = dampmatch_site::resample_curves(table, strains);
    ASSERT_EQ(rows.size(), 15u);
    for (const CurveRow& row : rows) {
        const CurveRow exact = straight_in_log_strain(row.strain_percent);
        EXPECT_NEAR(row.ratio, exact.ratio, 1e-14) << row.strain_percent;
        EXPECT_NEAR(row.damping_percent, exact.damping_percent, 1e-13) << row.strain_percent;
    }
}

TEST(CurveResampling, GivesTheTableValuesAtTheTableStrainsAndEndsExactly) {
    const std::vector<CurveRow> table = {{0.0001, 1, 0.6, 0, 0, 0}, {0.1, 0.6, 6.1, 0, 0, 0}, {3, 0.065, 20.6, 0, 0, 0}};
    const std::vector<CurveRow> rows = dampmatch_site::resample_curves(table, {0.0001, 0.1, 3});
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(rows[i].ratio, table[i].ratio);
        EXPECT_EQ(rows[i].damping_percent, table[i].damping_percent);
    }
    const std::vector<double> strains = dampmatch_site::log_spaced_strains(0.0001, 3, 15);
    EXPECT_EQ(strains.front(), 0.0001);
    EXPECT_EQ(strains.back(), 3);
    // Evenly spaced in log strain: the middle one is the geometric mean.
    EXPECT_NEAR(strains[7], std::sqrt(0.0001 * 3), 1e-15);
}

}  // namespace
